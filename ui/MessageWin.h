// CMessageWin: the message toast at the bottom right of the screen. It shows
// one message at a time (a reminder, a test reminder or a public message);
// producers on any thread queue messages, and the toast shows them one after
// another as the user closes each.
//
// Threading: AddMessage runs on any thread; everything else on the main
// frame's thread, which owns the window. m_csMessage guards the queue and
// the two flags; it is never held while a page function runs, so the page
// may add messages itself. At most one "show next" is waiting while the
// toast is idle (m_bShowNextPending), so two producers do not make it skip
// a message.
#pragma once

#include "ui/SciterWindow.h"

#include <deque>
#include <mutex>

class CMessageWin : public CSciterWindow {
public:
    CMessageWin();

    // Queues a copy of the message (a list holding one map with "alertType",
    // "alertID", "message"...). When the toast is idle, posts the show-next
    // command.
    void AddMessage(const CScriptValue& message);
    void PostShowNext();
    // Shows the next queued message, or hides the toast when none is left.
    void ShowNextMessage();
    size_t GetQueueSize();

    void Init() override;
    LRESULT OnCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    // Handles the document-complete event and the close click only, so the
    // page's own buttons keep working.
    bool OnBehaviorEvent(HELEMENT he, HELEMENT heTarget, UINT nCode, UINT_PTR nReason) override;
    LRESULT OnNcHitTest(int x, int y) override;
    // Places the toast at the bottom right, above a task bar at the bottom.
    void BeforeShow() override;

private:
    std::mutex m_csMessage;
    std::deque<CScriptValue> m_queue;
    bool m_bShowNextPending = false;
    bool m_bShowing = false;

    HELEMENT m_heRoot;
    HELEMENT m_heBody;
    HELEMENT m_heCaption;
    HELEMENT m_heClose;
};

extern CMessageWin* g_pMessageWin;
