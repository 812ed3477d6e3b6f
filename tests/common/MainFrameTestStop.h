// StopTestMainFrame: the end of a test that ran the main frame on its own
// thread. The frame shuts down on its thread (as the program's exit does),
// the test waits for the thread to end, and the globals that point at the
// frame and its windows are cleared; the objects themselves stay, as in the
// program, since their windows ended with the thread. The floating bar's
// note panel runs on a thread of its own, which the frame's end does not
// reach (the program's exit ends the whole process): it is ended here, or
// every test would leave a live panel page behind for the tests after it.
// The ended threads leave the program's UI thread table.
#pragma once

#include "core/WindowThreadCall.h"
#include "tests/common/UIThreadTable.h"
#include "tests/common/WaitFor.h"
#include "ui/AlertExpiredWin.h"
#include "ui/AlertMessageWin.h"
#include "ui/FloatBarWin.h"
#include "ui/MainFrame.h"
#include "ui/MessageWin.h"
#include "ui/PopWin.h"
#include "ui/TrayIcon.h"

#include <gtest/gtest.h>

inline void StopTestMainFrame(CMainFrame* pFrame) {
    if (pFrame && pFrame->m_hWnd)
        CWindowThreadCall::Run(
            pFrame->m_hWnd, [pFrame] { pFrame->Shutdown(); }, 5000);
    if (pFrame) {
        EXPECT_TRUE(WaitFor([pFrame] { return pFrame->IsThreadEnded(); }));
    }
    CSciterWindow* pNote = g_pFloatBarWin ? g_pFloatBarWin->m_pNoteWin : nullptr;
    if (pNote && pNote->m_hWnd)
        SendMessageTimeoutW(pNote->m_hWnd, WM_QUIT, 0, 0, SMTO_NORMAL, 5000, nullptr);
    if (pNote) {
        EXPECT_TRUE(WaitFor([pNote] { return pNote->IsThreadEnded(); })) << "the note panel's thread";
    }
    g_pMainFrame = nullptr;
    g_pFloatBarWin = nullptr;
    g_pAlertMessageWin = nullptr;
    g_pMessageWin = nullptr;
    g_pAlertExpiredWin = nullptr;
    g_pTrayIcon = nullptr;
    ForgetEndedUIThreads();
}
