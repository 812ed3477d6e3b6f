// The main frame started as the program starts it: on its own UI thread
// with the installed page set. Its initialisation makes the child windows,
// the timers and the tray icon, tells the pages to fill themselves, and the
// window shows its page (a screenshot is kept in the test folder); real
// clicks on its close and minimise boxes.
#include "core/Config.h"
#include "core/Halvora.h"
#include "core/WindowThreadCall.h"
#include "ui/AlertExpiredWin.h"
#include "ui/AlertMessageWin.h"
#include "server/Communication.h"
#include "server/SocketThread.h"
#include "tests/common/MainFrameTestStop.h"
#include "tests/common/InstalledContentCopy.h"
#include "tests/common/ScreenInput.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WaitFor.h"
#include "tests/shell/ShellFixture.h"
#include "tools/testserver/TestServer.h"
#include "ui/CommandIds.h"
#include "ui/ContentLoader.h"
#include "ui/FloatBarWin.h"
#include "ui/MainFrame.h"
#include "ui/MessageWin.h"
#include "ui/PopWin.h"
#include "ui/ShellServices.h"
#include "ui/TrayIcon.h"
#include "ui/UIThreadList.h"
#include "ui/share.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

namespace {

class MainFrameStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_content.Start(m_folder));
        m_pFrame = new CMainFrame();
        m_pFrame->m_bVisible = true;
        Configure();
        g_pMainFrame = m_pFrame;
        ASSERT_EQ(m_pFrame->StartWin(), 0);
        ASSERT_TRUE(WaitFor([this] { return m_pFrame->GetWinState() == 2 || m_pFrame->IsThreadEnded(); }));
        ASSERT_EQ(m_pFrame->GetWinState(), 2);
    }
    void TearDown() override {
        StopTestMainFrame(m_pFrame);
        g_Config.m_bAutoRunWithWindows = false;
        g_Config.m_bAutoLoginWhenRun = false;
        m_content.End();
    }
    // Changes the frame or the settings before the start.
    virtual void Configure() {}
    // Runs fn on the main frame's thread.
    void OnFrameThread(const std::function<void()>& fn) {
        ASSERT_TRUE(CWindowThreadCall::Run(m_pFrame->m_hWnd, fn, 5000));
    }
    // The names of the page calls a target's document recorded, in order.
    std::wstring PageCalls(int nTarget) {
        CScriptValue calls = CSciterWindow::CallScriptFunction(m_pFrame->GetTarget(nTarget), "GetPageCalls");
        std::wstring names;
        for (int i = 0; i < calls.Length(); ++i)
            names += calls.GetItem(i).GetItem(L"name").GetString() + L" ";
        return names;
    }

    CMainFrame* m_pFrame = nullptr;
    CTempFolder m_folder;
    CInstalledContentCopy m_content;
};

TEST_F(MainFrameStartTest, InitMakesChildWindowsTimersAndTrayIconAndShowsThePage) {
    HWND hWnd = m_pFrame->m_hWnd;
    wchar_t title[32] = {0};
    GetWindowTextW(hWnd, title, 32);
    EXPECT_STREQ(title, L"Halvora");
    EXPECT_TRUE(GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_MINIMIZEBOX);
    EXPECT_TRUE(IsWindowVisible(hWnd));

    // The child windows, made on the main frame's thread with their pages.
    CSciterWindow* children[] = {g_pFloatBarWin, g_pAlertMessageWin, g_pMessageWin, g_pAlertExpiredWin};
    for (CSciterWindow* child : children) {
        ASSERT_NE(child, nullptr);
        ASSERT_NE(child->m_hWnd, nullptr) << child->m_strWinName;
        EXPECT_EQ(GetWindowThreadProcessId(child->m_hWnd, nullptr), m_pFrame->GetThreadId())
            << child->m_strWinName;
        EXPECT_EQ(child->GetWinState(), 2) << child->m_strWinName;
        bool bHasPage = false;
        OnFrameThread([&] { bHasPage = child->GetRootElement() != nullptr; });
        EXPECT_TRUE(bHasPage) << child->m_strWinName;
    }
    EXPECT_TRUE(IsWindowVisible(g_pFloatBarWin->m_hWnd));
    EXPECT_FALSE(IsWindowVisible(g_pMessageWin->m_hWnd));

    ASSERT_NE(g_pTrayIcon, nullptr);
    EXPECT_FALSE(g_pTrayIcon->GetFlicker());
    EXPECT_EQ(g_pTrayIcon->GetCurrentIndex(), TRAY_PICTURE_ONLINE);

    // Every timer of the table is armed: killing it succeeds (then it is
    // re-armed); the tray's animation timer only while the icon flickers.
    std::vector<UINT_PTR> armed;
    OnFrameThread([&] {
        for (UINT_PTR nId : {1, 30, 50, 60, 61, 62, 63, 64, 65})
            if (KillTimer(hWnd, nId))
                armed.push_back(nId);
        m_pFrame->ResetBandTipsTimers();
        SetTimer(hWnd, MAIN_TIMER_HEARTBEAT, MAIN_HEARTBEAT_MS, nullptr);
        m_pFrame->SetUserOpTimer();
    });
    std::vector<UINT_PTR> expected = {30, 50, 60, 61, 62, 63, 64, 65};
    EXPECT_EQ(armed, expected);

    // Every frame document was found, and the posted page updates arrived in order.
    for (int n = 0; n < TARGET_COUNT; ++n)
        EXPECT_NE(m_pFrame->GetTarget(n), nullptr) << n;
    ASSERT_TRUE(WaitFor(
        [this] { return PageCalls(TARGET_HOMEPAGE).find(L"HomePageArticleToday") != std::wstring::npos; }));
    EXPECT_EQ(PageCalls(TARGET_ROOT), L"HalvoraBottomUserInfo ");
    EXPECT_EQ(PageCalls(TARGET_HOMEPAGE),
              L"ShowNavigationTip HomePageLastAssess HomePageUserInfo HomePageRealWeather HomePageLifeIndex "
              L"HomePageUserEnv HomePageUserOpData LoadApptypeFlash HomePageAlertToday HomePageArticleToday ");

    // The page is on the screen: the caption bar's colour at its place.
    RECT rect;
    ASSERT_TRUE(GetWindowRect(hWnd, &rect));
    // The display shows the window only once it mapped it, which can come
    // after the window reports itself shown.
    COLORREF caption = 0;
    WaitFor([&] {
        OnFrameThread(
            [&] { RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN); });
        HDC screen = GetDC(nullptr);
        caption = GetPixel(screen, rect.left + 300, rect.top + 15);
        ReleaseDC(nullptr, screen);
        return caption == RGB(0x20, 0x60, 0xa0);
    });
    EXPECT_EQ(caption, RGB(0x20, 0x60, 0xa0));
    EXPECT_TRUE(SaveScreenshot(WindowsPathOf(HALVORA_DIST_DIR) + L"\\..\\tests\\mainframe-screenshot.bmp"));
}

TEST_F(MainFrameStartTest, RemoteCallReachesTheMonitorPageThroughTheManagerId) {
    CSciterWindow::CallScriptFunctionArg(m_pFrame->GetTarget(TARGET_MONITOR), "SetPageAnswer",
                                         CScriptValue(L"PageInit"));
    EXPECT_EQ(m_pFrame->RemoteCall(L"halvora_frame_manager", L"PageInit", true, L"x"), 0);
    EXPECT_NE(PageCalls(TARGET_MONITOR).find(L"PageInit"), std::wstring::npos);
    EXPECT_EQ(m_pFrame->RemoteCall(L"halvora_frame_nowhere", L"PageInit", false, L""), -1);
}

TEST_F(MainFrameStartTest, CloseButtonHidesAndTheTrayShowsAgain) {
    int nFired = -1;
    OnFrameThread([&] {
        HELEMENT close = SciterSelectElement(m_pFrame->GetRootElement(), L"#halvora_div_close");
        nFired = SciterFireEvent(close, NIMBO_BUTTON_CLICK, L"click");
    });
    ASSERT_EQ(nFired, NIMBO_OK);
    ASSERT_TRUE(WaitFor([this] { return !IsWindowVisible(m_pFrame->m_hWnd); }));
    EXPECT_NE(m_pFrame->GetThreadId(), 0u);
    PostMessageW(m_pFrame->m_hWnd, WM_TRAYICON_NOTIFY, 1, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(WaitFor([this] { return IsWindowVisible(m_pFrame->m_hWnd) != FALSE; }));
}

// A real click on one of the caption's boxes (by element id).
void ClickBox(CMainFrame* pFrame, const wchar_t* szId) {
    RECT box{};
    ASSERT_TRUE(CWindowThreadCall::Run(
        pFrame->m_hWnd,
        [&] {
            SetWindowPos(pFrame->m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            SciterGetElementLocation(SciterSelectElement(pFrame->GetRootElement(), szId), &box);
        },
        5000));
    POINT pt = ClientToScreenPoint(pFrame->m_hWnd, (box.left + box.right) / 2, (box.top + box.bottom) / 2);
    ASSERT_TRUE(WaitFor([&] { return WindowOwnsPoint(pFrame->m_hWnd, pt); }, 20000)) << szId;
    // The display delivers the pointer to the window once it mapped it.
    ASSERT_TRUE(MovePointerUntil(pt, [&] {
        UINT state = 0;
        CWindowThreadCall::Run(
            pFrame->m_hWnd,
            [&] { state = SciterGetElementState(SciterSelectElement(pFrame->GetRootElement(), szId)); },
            5000);
        return (state & NIMBO_STATE_HOVER) != 0;
    })) << szId;
    ClickAt(pt);
}

TEST_F(MainFrameStartTest, RealClicksOnTheCloseAndMinimiseBoxesDoWhatTheySay) {
    ClickBox(m_pFrame, L"#halvora_div_close");
    ASSERT_TRUE(WaitFor([this] { return !IsWindowVisible(m_pFrame->m_hWnd); }));
    PostMessageW(m_pFrame->m_hWnd, WM_TRAYICON_NOTIFY, 1, WM_LBUTTONDBLCLK);
    ASSERT_TRUE(WaitFor([this] { return IsWindowVisible(m_pFrame->m_hWnd) != FALSE; }));
    ClickBox(m_pFrame, L"#halvora_div_minsize");
    EXPECT_TRUE(WaitFor([this] { return IsIconic(m_pFrame->m_hWnd) != FALSE; }));
}

TEST_F(MainFrameStartTest, RemoteCallReachesTheFloatingBarPage) {
    OnFrameThread([&] { CSciterWindow::CallScriptFunction(g_pFloatBarWin->GetRootElement(), "ClearPageCalls"); });
    EXPECT_EQ(RouteRemoteCall(L"popWin", L"ShowNavigationTip", 0, L""), 0);
    int nCalls = -1;
    OnFrameThread([&] {
        nCalls = CSciterWindow::CallScriptFunction(g_pFloatBarWin->GetRootElement(), "GetPageCalls").Length();
    });
    EXPECT_EQ(nCalls, 1);
    ASSERT_TRUE(WaitFor([] { return g_pFloatBarWin->m_pNoteWin && g_pFloatBarWin->m_pNoteWin->GetRoot(); }));
    EXPECT_EQ(RouteRemoteCall(L"popWin_note", L"ShowNavigationTip", 0, L""), 0) << "the note panel's own thread";
    EXPECT_EQ(RouteRemoteCall(L"popWin_other", L"ShowNavigationTip", 0, L""), -1);
}

TEST_F(MainFrameStartTest, CaptionAndBottomBarsDragTheWindowButNotTheButtons) {
    RECT rect;
    ASSERT_TRUE(GetWindowRect(m_pFrame->m_hWnd, &rect));
    auto hit = [&](int x, int y) {
        return SendMessageW(m_pFrame->m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(rect.left + x, rect.top + y));
    };
    EXPECT_EQ(hit(300, 15), HTCAPTION) << "caption bar";
    EXPECT_EQ(hit(740, 15), HTCLIENT) << "minimise button";
    EXPECT_EQ(hit(770, 15), HTCLIENT) << "close button";
    EXPECT_EQ(hit(300, 585), HTCAPTION) << "bottom bar";
    EXPECT_EQ(hit(300, 300), HTCLIENT) << "frame";
}

TEST_F(MainFrameStartTest, BandTipAnswerSetsTheTimerAndScriptCallsRunOnTheFrameThread) {
    HWND hWnd = m_pFrame->m_hWnd;
    HELEMENT home = m_pFrame->GetTarget(TARGET_HOMEPAGE);
    auto answer = [&](int n) {
        std::wstring script = L"SetPageAnswer('HomePageBandTips', " + std::to_wstring(n) + L")";
        OnFrameThread([&] { SciterEvalScript(home, script.c_str(), nullptr); });
    };
    answer(30);
    PostMessageW(hWnd, WM_COMMAND, ID_BANDTIPS_HOMEPAGE, 0);
    ASSERT_TRUE(WaitFor([] { return ShellGetShowTipSeconds(0) == 30; }));
    answer(0);
    PostMessageW(hWnd, WM_COMMAND, ID_BANDTIPS_HOMEPAGE, 0);
    ASSERT_TRUE(WaitFor([] { return ShellGetShowTipSeconds(0) == 0; }));
    bool bArmed = true;
    OnFrameThread([&] { bArmed = KillTimer(hWnd, MAIN_TIMER_BANDTIPS) != FALSE; });
    EXPECT_FALSE(bArmed) << "a band tip answering 0 stops its timer";
    ShellSetShowTipSeconds(0, 1);

    // A script call posted from this thread runs on the frame's thread.
    EXPECT_EQ(m_pFrame->PostScriptCall(m_pFrame->GetTarget(TARGET_ASSISTANT), "AssistantAlertToday"), 0);
    EXPECT_TRUE(WaitFor(
        [this] { return PageCalls(TARGET_ASSISTANT).find(L"AssistantAlertToday") != std::wstring::npos; }));
    EXPECT_EQ(m_pFrame->PostScriptCallW(m_pFrame->GetTarget(TARGET_ARCHIVES), L"BandUserInfo"), 0);
    EXPECT_TRUE(
        WaitFor([this] { return PageCalls(TARGET_ARCHIVES).find(L"BandUserInfo") != std::wstring::npos; }));
}

TEST_F(MainFrameStartTest, MinimiseButtonMinimises) {
    OnFrameThread([&] {
        HELEMENT button = SciterSelectElement(m_pFrame->GetRootElement(), L"#halvora_div_minsize");
        SciterFireEvent(button, NIMBO_BUTTON_CLICK, L"click");
    });
    EXPECT_TRUE(WaitFor([this] { return IsIconic(m_pFrame->m_hWnd) != FALSE; }));
}

// Started with "autoRun": only the tray icon shows; a double click opens the window.
class MainFrameAutoRunTest : public MainFrameStartTest {
protected:
    void Configure() override { m_pFrame->m_bVisible = false; }
};

TEST_F(MainFrameAutoRunTest, StartsHiddenAndTheTrayOpensIt) {
    // Init shows the window and the window base then hides it by m_bVisible.
    EXPECT_TRUE(WaitFor([this] { return !IsWindowVisible(m_pFrame->m_hWnd); }));
    ASSERT_NE(g_pTrayIcon, nullptr);
    ASSERT_TRUE(WaitFor(
        [this] { return PageCalls(TARGET_HOMEPAGE).find(L"HomePageArticleToday") != std::wstring::npos; }));
    EXPECT_EQ(PageCalls(TARGET_HOMEPAGE).find(L"ShowNavigationTip"), std::wstring::npos)
        << "no tip while hidden";
    EXPECT_EQ(m_pFrame->RemoteCall(L"halvora_frame_homepage", L"ShowNavigationTip", false, L""), -1);
    PostMessageW(m_pFrame->m_hWnd, WM_TRAYICON_NOTIFY, 1, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(WaitFor([this] { return IsWindowVisible(m_pFrame->m_hWnd) != FALSE; }));
}

// Starting with Windows and logging in automatically sends the window to the tray.
class MainFrameAutoLoginTest : public MainFrameStartTest {
protected:
    void Configure() override {
        g_Config.m_bAutoRunWithWindows = true;
        g_Config.m_bAutoLoginWhenRun = true;
    }
};

TEST_F(MainFrameAutoLoginTest, HidesItselfAfterLoading) {
    EXPECT_TRUE(WaitFor([this] { return !IsWindowVisible(m_pFrame->m_hWnd); }));
    EXPECT_FALSE(m_pFrame->IsThreadEnded());
}

// Leaving from the tray while another UI thread runs (the hidden login
// window, a note window): the main thread's wait ends with the main frame's
// thread, without waiting for the other thread's next message.
TEST_F(MainFrameStartTest, TrayExitEndsTheMainWaitWhileAnotherUIThreadRuns) {
    CSciterWindow other;
    other.m_bOwnThread = true;
    other.m_strWinName = L"Note";
    other.m_strPagePath = m_folder.File(L"content\\float-h-note\\default.htm");
    ASSERT_EQ(other.StartWin(), 0);
    ASSERT_TRUE(WaitFor([&] { return other.GetWinState() == 2 || other.IsThreadEnded(); }));
    ASSERT_EQ(other.GetWinState(), 2);

    CScopedSystemActions actions;
    actions->m_nMessageBoxAnswer = IDOK;
    std::atomic<bool> bWaitReturned{false};
    std::thread wait([&] {
        g_UIThreadList.WaitAllThreads();
        bWaitReturned = true;
    });
    PostMessageW(m_pFrame->m_hWnd, WM_COMMAND, ID_TRAY_EXIT, 0);
    EXPECT_TRUE(WaitFor([&] { return bWaitReturned.load(); }, 8000));
    EXPECT_TRUE(m_pFrame->IsThreadEnded());
    EXPECT_FALSE(other.IsThreadEnded()) << "the other window got no message yet";
    // The other window's loop ends at its next message (run state 4).
    PostMessageW(other.m_hWnd, WM_NULL, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return other.IsThreadEnded(); }));
    wait.join();
    g_nRunState = RUN_STATE_RUNNING;
}

// A logout that takes longer than the shutdown hand-over may wait (both
// servers answer late) is cut short: when ShutdownApp returns the main
// frame's window, and with it the tray icon, are gone.
TEST_F(MainFrameStartTest, ASlowLogoutNeverOutlastsTheShutdownHandOver) {
    CTestServerData data;
    std::string strFixture = HALVORA_TESTSERVER_FIXTURE;
    ASSERT_TRUE(data.Open(L":memory:", L"Z:" + std::wstring(strFixture.begin(), strFixture.end())));
    CTestServer primary(&data), backup(&data);
    ASSERT_TRUE(primary.Start(0));
    ASSERT_TRUE(backup.Start(0));
    struServerStep late;
    late.eFault = FAULT_DELAY;
    late.nDelayMs = 4000;
    primary.SetStandingStep(late);
    backup.SetStandingStep(late);
    // Like the program's, the link outlives the logout still running on it.
    CCommunication& link = *new CCommunication();
    link.CreateSocketThread(1);
    link.SetServerAddr(L"127.0.0.1", primary.PortText(), 1, 3000);
    link.SetServerAddrBak(L"127.0.0.1", backup.PortText(), 1, 3000);
    link.m_nLoginRetUserNo = 10001;
    link.m_strVersion = L"1.0.3.7";
    g_pCommunication = &link;
    HWND hWnd = m_pFrame->m_hWnd;
    ULONGLONG nStart = GetTickCount64();
    ShutdownApp();
    ULONGLONG nTook = GetTickCount64() - nStart;
    // The window goes last, after the tray icon.
    EXPECT_FALSE(IsWindow(hWnd)) << "the frame's shutdown ran to its end within the hand-over";
    EXPECT_LT(nTook, 6000u + 1000u);
    EXPECT_TRUE(primary.WaitForRequests(1, 1000)) << "the logout was sent";
    g_pCommunication = nullptr;
    g_nRunState = RUN_STATE_RUNNING;
    EXPECT_TRUE(WaitFor([&] { return link.GetThread(0)->IsIdle(); }, 10000)) << "the logout gave up";
    link.StopSocketThreads(5000);
    primary.Stop();
    backup.Stop();
}

} // namespace
