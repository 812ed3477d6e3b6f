// CQueueWin: a small window at the bottom right of the screen that shows one
// queued item at a time (the alert pop-up, CAlertMessageWin, and the message
// toast, CMessageWin). Producers on any thread queue items; the window shows
// the first at once when it is idle, and each close or answer brings the
// next one, until none is left and the window hides.
//
// Threading: AddItem runs on any thread; everything else on the thread that
// owns the window. m_csQueue guards the queue and the two flags; it is never
// held while a page function runs, so the page may queue items itself. At
// most one show-next waits while the window is idle (m_bShowNextPending), so
// items queued together are shown one after another, none skipped.
#pragma once

#include "ui/SciterWindow.h"

#include <deque>
#include <mutex>

class CQueueWin : public CSciterWindow {
public:
    // Posts the window's show-next command to it.
    void PostShowNext();
    size_t GetQueueSize();

    // Places the window at the bottom right and looks up its elements.
    void Init() override;
    LRESULT OnCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    // The document-complete event and the click on "window-close" only, so
    // the page's own buttons keep working.
    bool OnBehaviorEvent(HELEMENT he, HELEMENT heTarget, UINT nCode, UINT_PTR nReason) override;
    // "caption" drags the window; the close box on it takes clicks.
    LRESULT OnNcHitTest(int x, int y) override;
    void BeforeShow() override;

protected:
    // nShowNextId: the command that shows the next item; szShowFunction: the
    // page function that shows one item; szEmptyFunction: the page function
    // told once the queue ran empty and the window hid, or null.
    CQueueWin(UINT nShowNextId, const char* szShowFunction, const char* szEmptyFunction);

    // Queues a copy of the item; when the window is idle (nothing shown, or
    // hidden) and no show-next waits, posts one.
    void AddItem(const CScriptValue& item);
    // Shows the next queued item, or hides the window when none is left.
    void ShowNextItem();

    HELEMENT m_heRoot = HELEMENT();
    HELEMENT m_heCaption = HELEMENT();
    HELEMENT m_heClose = HELEMENT();

private:
    const UINT m_nShowNextId;
    const char* const m_szShowFunction;
    const char* const m_szEmptyFunction;

    std::mutex m_csQueue;
    std::deque<CScriptValue> m_queue;
    bool m_bShowNextPending = false;
    bool m_bShowing = false;
};
