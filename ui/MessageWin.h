// CMessageWin: the message toast at the bottom right of the screen. It shows
// one message at a time (a reminder, a test reminder or a public message)
// from a queue (CQueueWin); producers on any thread queue messages, and the
// toast shows them one after another as the user closes each. With none
// left it hides and tells its page ("CloseWinAfterProc").
//
// Threading: AddMessage runs on any thread; everything else on the main
// frame's thread, which owns the window (see CQueueWin for the queue's lock
// and its one waiting show-next).
#pragma once

#include "ui/QueueWin.h"

class CMessageWin : public CQueueWin {
public:
    CMessageWin();

    // Queues a copy of the message (a list holding one map with "alertType",
    // "alertID", "message"...). When the toast is idle, posts the show-next
    // command.
    void AddMessage(const CScriptValue& message);
    // Shows the next queued message, or hides the toast when none is left.
    void ShowNextMessage();

    // Also looks up the page's body.
    void Init() override;

private:
    HELEMENT m_heBody = HELEMENT();
};

extern CMessageWin* g_pMessageWin;
