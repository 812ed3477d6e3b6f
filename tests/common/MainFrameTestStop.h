// StopTestMainFrame: the end of a test that ran the main frame on its own
// thread. The frame shuts down on its thread (as the program's exit does),
// the test waits for the thread to end, and the globals that point at the
// frame and its windows are cleared; the objects themselves stay, as in the
// program, since their windows ended with the thread. The ended threads
// leave the program's UI thread table.
#pragma once

#include "core/WindowThreadCall.h"
#include "tests/common/UIThreadTable.h"
#include "tests/common/WaitFor.h"
#include "ui/AlertExpiredWin.h"
#include "ui/AlertMessageWin.h"
#include "ui/FloatBarWin.h"
#include "ui/MainFrame.h"
#include "ui/MessageWin.h"
#include "ui/TrayIcon.h"

#include <gtest/gtest.h>

inline void StopTestMainFrame(CMainFrame* pFrame) {
    if (pFrame && pFrame->m_hWnd)
        CWindowThreadCall::Run(
            pFrame->m_hWnd, [pFrame] { pFrame->Shutdown(); }, 5000);
    if (pFrame) {
        EXPECT_TRUE(WaitFor([pFrame] { return pFrame->IsThreadEnded(); }));
    }
    g_pMainFrame = nullptr;
    g_pFloatBarWin = nullptr;
    g_pAlertMessageWin = nullptr;
    g_pMessageWin = nullptr;
    g_pAlertExpiredWin = nullptr;
    g_pTrayIcon = nullptr;
    ForgetEndedUIThreads();
}
