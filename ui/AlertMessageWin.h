// CAlertMessageWin: the alert pop-up at the bottom right of the screen. It
// shows one firing alert at a time from a queue (CQueueWin); its page offers
// the answers (snooze, acknowledge, dismiss) through the script class
// "alert", each of which moves the pop-up on to the next queued alert.
//
// Threading: AddAlertInfo runs on the alert thread; everything else on the
// main frame's thread, which owns the window (see CQueueWin for the queue's
// lock and its one waiting show-next).
#pragma once

#include "ui/QueueWin.h"

class CAlertMessageWin : public CQueueWin {
public:
    CAlertMessageWin();

    // Queues a pop-up info (a list holding one map); when the window is
    // idle and no show-next waits, posts one.
    void AddAlertInfo(const CScriptValue& info);
    // Shows the next queued alert, or hides the window when none is left.
    void ShowNextAlert();

    // Command 18 (destroy) besides the show-next command.
    LRESULT OnCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
};

extern CAlertMessageWin* g_pAlertMessageWin;
