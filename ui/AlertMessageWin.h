// CAlertMessageWin: the alert pop-up at the bottom right of the screen. It
// shows one firing alert at a time from a queue; its page offers the answers
// (snooze, acknowledge, dismiss) through the script class "alert", each of
// which moves the pop-up on to the next queued alert.
//
// Threading: AddAlertInfo runs on the alert thread; everything else on the
// main frame's thread, which owns the window. m_csQueue guards the queue and
// the pending flag and is never held while a page function runs. While the
// window is hidden at most one show-next waits (m_bShowNextPending), so
// alerts queued together are shown one after another, none skipped.
#pragma once

#include "ui/SciterWindow.h"

#include <deque>
#include <mutex>

class CAlertMessageWin : public CSciterWindow {
public:
    CAlertMessageWin();

    // Queues a pop-up info (a list holding one map); when the window is
    // hidden and no show-next waits, posts one.
    void AddAlertInfo(const CScriptValue& info);
    // Posts ID_ALERTMSG_SHOWNEXT to the window.
    void PostShowNext();
    // Shows the next queued alert, or hides the window when none is left.
    void ShowNextAlert();
    size_t GetQueueSize();

    // Places the window at the bottom right and looks up its elements.
    void Init() override;
    LRESULT OnCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    // The document-complete event and the click on "window-close" only, so
    // the page's own buttons keep working.
    bool OnBehaviorEvent(HELEMENT he, HELEMENT heTarget, UINT nCode, UINT_PTR nReason) override;
    // "caption" drags the window.
    LRESULT OnNcHitTest(int x, int y) override;
    void BeforeShow() override;

private:
    std::mutex m_csQueue;
    std::deque<CScriptValue> m_queue;
    bool m_bShowNextPending = false;

    HELEMENT m_heRoot;
    HELEMENT m_heCaption;
    HELEMENT m_heClose;
};

extern CAlertMessageWin* g_pAlertMessageWin;
