// The main frame's command table, tray-menu commands, timers, "RemoteCall"
// targets and device-change parsing.
#include "core/Halvora.h"
#include "tests/common/VirtualClock.h"
#include "tests/shell/ShellFixture.h"
#include "ui/CommandIds.h"
#include "ui/FloatBarWin.h"
#include "ui/PopWin.h"
#include "ui/ShellServices.h"
#include "ui/TrayIcon.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(m_frame.m_hWnd, nullptr); }
    void TearDown() override {
        g_pFloatBarWin = nullptr;
        g_pTrayIcon = nullptr;
        g_nRunState = RUN_STATE_RUNNING;
    }
    LRESULT Command(UINT nId, LPARAM lParam = 0) {
        BOOL handled = FALSE;
        return m_frame.OnCommand(WM_COMMAND, nId, lParam, handled);
    }
    LRESULT Timer(UINT_PTR nId) {
        BOOL handled = FALSE;
        return m_frame.OnTimer(WM_TIMER, nId, 0, handled);
    }
    CRecordingMainFrame m_frame;
};

TEST_F(MainFrameTest, PageCommandsCallTheirFunctionOnTheirTarget) {
    const struct {
        UINT nId;
        const char* szFunc;
        int nTarget;
    } cases[] = {
        {32801, "HomePageLastAssess", TARGET_HOMEPAGE},
        {32802, "HomePageUserInfo", TARGET_HOMEPAGE},
        {32803, "HomePageRealWeather", TARGET_HOMEPAGE},
        {32804, "HomePageLifeIndex", TARGET_HOMEPAGE},
        {32805, "HomePageUserEnv", TARGET_HOMEPAGE},
        {32806, "HomePageUserOpData", TARGET_HOMEPAGE},
        {32807, "HomePageAlertToday", TARGET_HOMEPAGE},
        {32808, "HomePageArticleToday", TARGET_HOMEPAGE},
        {32809, "BandArticleNavigation", TARGET_ARTICLE},
        {32811, "AssessRecentAssess", TARGET_ASSESS},
        {32815, "PageInit", TARGET_MONITOR},
        {32820, "HalvoraBottomUserInfo", TARGET_ROOT},
        {32821, "HalvoraBottomNetState", TARGET_ROOT},
        {32824, "AssistantAlertToday", TARGET_ASSISTANT},
        {32826, "AssistantAlertConfigList", TARGET_ASSISTANT},
        {32832, "BandUserInfo", TARGET_ARCHIVES},
        {32881, "ShowNavigationTip", TARGET_HOMEPAGE},
        {32882, "ShowNavigationTip", TARGET_ASSESS},
        {32883, "ShowNavigationTip", TARGET_MONITOR},
        {32884, "ShowNavigationTip", TARGET_ARCHIVES},
        {32885, "ShowNavigationTip", TARGET_ARTICLE},
        {32886, "ShowNavigationTip", TARGET_ASSISTANT},
        {32890, "LoadFlashTrend", TARGET_HOMEPAGE},
        {32893, "LoadApptypeFlash", TARGET_HOMEPAGE},
    };
    for (const auto& c : cases) {
        m_frame.m_vecCalls.clear();
        EXPECT_EQ(Command(c.nId), 0);
        ASSERT_EQ(m_frame.m_vecCalls.size(), 1u) << c.nId;
        EXPECT_EQ(m_frame.m_vecCalls[0].strFunc, c.szFunc) << c.nId;
        EXPECT_EQ(m_frame.m_vecCalls[0].nTarget, c.nTarget) << c.nId;
        EXPECT_FALSE(m_frame.m_vecCalls[0].bHasArg) << c.nId;
    }
}

TEST_F(MainFrameTest, UnknownCommandsCallNothingAndAnswerZero) {
    for (UINT nId : {0u, 1u, 32810u, 32899u, 40000u})
        EXPECT_EQ(Command(nId), 0);
    EXPECT_TRUE(m_frame.m_vecCalls.empty());
}

TEST_F(MainFrameTest, ListCommandsWithNothingQueuedCallNothing) {
    for (UINT nId :
         {ID_MODULE_ELEMENTLIST_DATA, ID_MODULE_HISTLIST_DATA, ID_MONITOR_FLASHTREND, ID_ALERT_RELOAD})
        EXPECT_EQ(Command(nId), 0);
    EXPECT_TRUE(m_frame.m_vecCalls.empty());
}

TEST_F(MainFrameTest, PayloadsArePostedAndTakenBackWhenNoWindowTakesThem) {
    TakePostedCommands(m_frame.m_hWnd);
    EXPECT_EQ(m_frame.PostElementValue(L"E1", 5, true, false), 0);
    auto posted = TakePostedCommands(m_frame.m_hWnd);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].first, static_cast<UINT>(ID_MODULE_ELEMENTVALUE));
    const CScriptValue* pValue = reinterpret_cast<const CScriptValue*>(posted[0].second);
    EXPECT_EQ(pValue->GetItem(L"elementID").GetString(), L"E1");
    EXPECT_EQ(pValue->GetItem(L"valueNo").GetInt(), 5);
    EXPECT_FALSE(pValue->GetItem(L"bRefashDisp").GetBool(true));
    Command(posted[0].first, posted[0].second); // the receiver releases it

    HWND hWnd = m_frame.m_hWnd;
    m_frame.OpenPosts();
    m_frame.m_hWnd = nullptr; // the window has gone: the post fails and the payload is released
    EXPECT_EQ(m_frame.PostElementValue(L"E1", 5, true, true), -1);
    EXPECT_EQ(m_frame.PostScriptCall(HELEMENT(), "PageInit"), -1);
    m_frame.m_hWnd = hWnd;
}

// The first heartbeat's replies come in while the user's data loads, before
// the main window exists: their posts are kept, each command once and each
// element's latest value, and posted when Init opens the posts; later posts
// go straight to the window.
TEST_F(MainFrameTest, PostsBeforeTheWindowAreKeptUntilItOpensThem) {
    HWND hWnd = m_frame.m_hWnd;
    TakePostedCommands(hWnd);
    m_frame.m_hWnd = nullptr;
    m_frame.PostHomePageUserInfo();
    m_frame.PostBottomUserInfo();
    m_frame.PostHomePageUserInfo();
    EXPECT_EQ(m_frame.PostElementValue(L"sex", 1, true, true), 0);
    EXPECT_EQ(m_frame.PostElementValue(L"age", 19800615, true, true), 0);
    EXPECT_EQ(m_frame.PostElementValue(L"sex", 0, false, true), 0);
    m_frame.m_hWnd = hWnd;
    EXPECT_TRUE(TakePostedCommands(hWnd).empty()) << "kept while there was no window";

    m_frame.OpenPosts();
    std::vector<std::wstring> posted;
    for (auto& command : TakePostedCommands(hWnd)) {
        std::wstring text = std::to_wstring(command.first);
        if (command.first == ID_MODULE_ELEMENTVALUE) {
            std::unique_ptr<CScriptValue> pValue(reinterpret_cast<CScriptValue*>(command.second));
            text += L" " + pValue->GetItem(L"elementID").GetString() + L"=" +
                    std::to_wstring(pValue->GetItem(L"valueNo").GetInt()) +
                    (pValue->GetItem(L"bRecordData").GetBool(true) ? L" recorded" : L"");
        }
        posted.push_back(text);
    }
    const std::vector<std::wstring> expected = {L"32802", L"32820", L"32814 age=19800615 recorded",
                                                L"32814 sex=0"};
    EXPECT_EQ(posted, expected);

    m_frame.PostHomePageUserInfo();
    auto later = TakePostedCommands(hWnd);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].first, static_cast<UINT>(ID_HOMEPAGE_USERINFO));
}

TEST_F(MainFrameTest, BandTipResultBecomesTheTimerPeriod) {
    const char* functions[BAND_COUNT] = {"HomePageBandTips", "AssessBandTips",  "HemBandTips",
                                         "ArchivesBandTips", "ArticleBandTips", "AssistantBandTips"};
    const int targets[BAND_COUNT] = {TARGET_HOMEPAGE, TARGET_ASSESS,  TARGET_MONITOR,
                                     TARGET_ARCHIVES, TARGET_ARTICLE, TARGET_ASSISTANT};
    for (int n = 0; n < BAND_COUNT; ++n) {
        for (int nResult : {30, 0, -5}) {
            m_frame.m_vecCalls.clear();
            m_frame.m_mapResults[functions[n]] = nResult;
            Command(32860 + n);
            ASSERT_EQ(m_frame.m_vecCalls.size(), 1u);
            EXPECT_EQ(m_frame.m_vecCalls[0].strFunc, functions[n]);
            EXPECT_EQ(m_frame.m_vecCalls[0].nTarget, targets[n]);
            EXPECT_EQ(ShellGetShowTipSeconds(n), nResult) << n;
        }
        ShellSetShowTipSeconds(n, 1);
    }
}

TEST(MainFrameBandTipTest, TimerPeriodIsClampedToTheTimersRange) {
    const struct {
        int nSeconds;
        UINT nMs;
    } cases[] = {
        {1, 1000},
        {30, 30000},
        {2147483, 2147483000u},
        {2147484, USER_TIMER_MAXIMUM},
        {4294968, USER_TIMER_MAXIMUM}, // 4294968000 ms would wrap to 704 ms
        {INT_MAX, USER_TIMER_MAXIMUM},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMainFrame::BandTipTimerMs(c.nSeconds), c.nMs) << c.nSeconds;
}

TEST_F(MainFrameTest, BandTipTimersPostTheirCommand) {
    TakePostedCommands(m_frame.m_hWnd);
    for (int n = 0; n < BAND_COUNT; ++n) {
        Timer(MAIN_TIMER_BANDTIPS + n);
        auto posted = TakePostedCommands(m_frame.m_hWnd);
        ASSERT_EQ(posted.size(), 1u) << n;
        EXPECT_EQ(posted[0].first, 32860u + n);
    }
}

TEST_F(MainFrameTest, TrayTimerStepsTheAnimation) {
    CTrayIcon tray(GetModuleHandleW(nullptr), m_frame.m_hWnd);
    g_pTrayIcon = &tray;
    tray.SetFlicker(true);
    Timer(MAIN_TIMER_TRAY);
    EXPECT_EQ(tray.GetCurrentIndex(), 1);
    g_nRunState = RUN_STATE_ENDING;
    Timer(MAIN_TIMER_TRAY);
    EXPECT_EQ(tray.GetCurrentIndex(), 1) << "no tick works while the program ends";
    tray.NotifyIcon(TRAY_ICON_DELETE);
}

TEST_F(MainFrameTest, NoTimerWorksWhileTheProgramEnds) {
    TakePostedCommands(m_frame.m_hWnd);
    g_nRunState = RUN_STATE_ENDING;
    for (UINT_PTR nId : {1, 30, 50, 60, 62, 65})
        Timer(nId);
    EXPECT_TRUE(TakePostedCommands(m_frame.m_hWnd).empty());
}

TEST_F(MainFrameTest, FlickerAndNetStateCommandsUpdateTheTrayOnThisThread) {
    CTrayIcon tray(GetModuleHandleW(nullptr), m_frame.m_hWnd);
    g_pTrayIcon = &tray;
    m_frame.PostTrayFlicker(true);
    for (auto& posted : TakePostedCommands(m_frame.m_hWnd))
        Command(posted.first, posted.second);
    EXPECT_TRUE(tray.GetFlicker());
    tray.OnTimer();
    m_frame.PostTrayFlicker(false);
    for (auto& posted : TakePostedCommands(m_frame.m_hWnd))
        Command(posted.first, posted.second);
    EXPECT_FALSE(tray.GetFlicker());
    EXPECT_EQ(tray.GetCurrentIndex(), TRAY_PICTURE_ONLINE);

    tray.SetFlicker(true);
    tray.OnTimer();
    m_frame.PostBottomNetState();
    for (auto& posted : TakePostedCommands(m_frame.m_hWnd))
        Command(posted.first, posted.second);
    EXPECT_EQ(tray.GetCurrentIndex(), TRAY_PICTURE_ONLINE);
    ASSERT_EQ(m_frame.m_vecCalls.size(), 1u);
    EXPECT_EQ(m_frame.m_vecCalls[0].strFunc, "HalvoraBottomNetState");
    tray.NotifyIcon(TRAY_ICON_DELETE);
}

TEST_F(MainFrameTest, PostHomePageAllPostsTheHomePageUpdatesInOrder) {
    TakePostedCommands(m_frame.m_hWnd);
    m_frame.PostHomePageAll();
    std::vector<UINT> ids;
    for (auto& posted : TakePostedCommands(m_frame.m_hWnd))
        ids.push_back(posted.first);
    // Charts are always available, so the computer-use pie follows its data.
    std::vector<UINT> expected = {32820, 32801, 32802, 32803, 32804, 32805, 32806, 32893, 32807, 32808};
    EXPECT_EQ(ids, expected);
}

class TrayCommandTest : public MainFrameTest {
protected:
    void SetUp() override {
        MainFrameTest::SetUp();
        m_bar.m_hWnd = CreateTestWindow();
        CPopWin* panels[] = {&m_note, &m_surround, &m_navigate, &m_app, &m_notify};
        for (CPopWin* panel : panels)
            panel->m_hWnd = CreateTestWindow();
        m_bar.m_pNoteWin = &m_note;
        m_bar.m_pSurroundWin = &m_surround;
        m_bar.m_pNavigateWin = &m_navigate;
        m_bar.m_pAppWin = &m_app;
        m_bar.m_pNotifyWin = &m_notify;
        g_pFloatBarWin = &m_bar;
    }
    void TearDown() override {
        CSciterWindow* windows[] = {&m_bar, &m_note, &m_surround, &m_navigate, &m_app, &m_notify};
        for (CSciterWindow* window : windows)
            DestroyWindow(window->m_hWnd);
        MainFrameTest::TearDown();
    }
    CFloatBarWin m_bar;
    CPopWin m_note, m_surround, m_navigate, m_app, m_notify;
    CScopedSystemActions m_actions;
};

TEST_F(TrayCommandTest, PanelItemsTogglePinnedPanels) {
    const struct {
        UINT nId;
        CPopWin* pPanel;
    } cases[] = {{ID_TRAY_WEATHER, &m_surround},
                 {ID_TRAY_NAVIGATION, &m_navigate},
                 {ID_TRAY_TODAYALERT, &m_notify},
                 {ID_TRAY_COMPUTERUSE, &m_app},
                 {ID_TRAY_NOTE, &m_note}};
    for (const auto& c : cases) {
        Command(c.nId);
        EXPECT_TRUE(IsWindowVisible(c.pPanel->m_hWnd)) << c.nId;
        EXPECT_EQ(c.pPanel->GetState(), POP_STATE_PINNED) << c.nId;
        Command(c.nId);
        EXPECT_FALSE(IsWindowVisible(c.pPanel->m_hWnd)) << c.nId;
        EXPECT_EQ(c.pPanel->GetState(), POP_STATE_NORMAL) << c.nId;
    }
    // Only the chosen panel moves.
    Command(ID_TRAY_NOTE);
    EXPECT_FALSE(IsWindowVisible(m_surround.m_hWnd));
}

TEST_F(TrayCommandTest, PanelItemsAreSafeWithoutBarOrPanel) {
    m_bar.m_pAppWin = nullptr;
    Command(ID_TRAY_COMPUTERUSE);
    g_pFloatBarWin = nullptr;
    for (UINT nId : {ID_TRAY_FLOATBAR, ID_TRAY_WEATHER, ID_TRAY_NAVIGATION, ID_TRAY_TODAYALERT,
                     ID_TRAY_COMPUTERUSE, ID_TRAY_NOTE})
        EXPECT_EQ(Command(nId), 0);
}

TEST_F(TrayCommandTest, FloatBarItemTogglesTheBar) {
    Command(ID_TRAY_FLOATBAR);
    EXPECT_TRUE(IsWindowVisible(m_bar.m_hWnd));
    Command(ID_TRAY_FLOATBAR);
    EXPECT_FALSE(IsWindowVisible(m_bar.m_hWnd));
}

TEST_F(TrayCommandTest, ShowMainRestoresTheMainWindow) {
    ShowWindow(m_frame.m_hWnd, SW_HIDE);
    Command(ID_TRAY_SHOWMAIN);
    EXPECT_TRUE(IsWindowVisible(m_frame.m_hWnd));
}

TEST_F(TrayCommandTest, HelpAndAboutOpenTheirPagesHidden) {
    Command(ID_TRAY_HELP);
    Command(ID_TRAY_ABOUT);
    ASSERT_EQ(m_actions->m_vecRequests.size(), 2u);
    EXPECT_NE(m_actions->m_vecRequests[0].find(L"portal.php?mod=view&aid=1 0"), std::wstring::npos);
    EXPECT_EQ(m_actions->m_vecRequests[0].rfind(L"shell [] http", 0), 0u);
    EXPECT_NE(m_actions->m_vecRequests[1].find(L"/about.html 0"), std::wstring::npos);
}

TEST_F(TrayCommandTest, ExitAsksAndCancelLeavesEverythingRunning) {
    m_actions->m_nMessageBoxAnswer = IDCANCEL;
    Command(ID_TRAY_EXIT);
    ASSERT_EQ(m_actions->m_vecRequests.size(), 1u);
    EXPECT_EQ(m_actions->m_vecRequests[0],
              L"box 请确认: 您要退出Halvora程序吗? " + std::to_wstring(MB_OKCANCEL | MB_ICONWARNING));
    EXPECT_EQ(g_nRunState.load(), RUN_STATE_RUNNING);
}

TEST_F(TrayCommandTest, ExitConfirmedEndsTheProgram) {
    CScopedVirtualClock clock;
    m_actions->m_nMessageBoxAnswer = IDOK;
    Command(ID_TRAY_EXIT);
    EXPECT_EQ(g_nRunState.load(), RUN_STATE_ENDING);
}

TEST_F(MainFrameTest, RemoteCallReachesEachRootId) {
    const struct {
        const wchar_t* szRoot;
        int nTarget;
    } cases[] = {{L"halvora", TARGET_ROOT},
                 {L"halvora_frame_homepage", TARGET_HOMEPAGE},
                 {L"halvora_frame_assess", TARGET_ASSESS},
                 {L"halvora_frame_monitor", TARGET_MONITOR},
                 {L"halvora_frame_archives", TARGET_ARCHIVES},
                 {L"halvora_frame_article", TARGET_ARTICLE},
                 {L"halvora_frame_assistant", TARGET_ASSISTANT},
                 {L"halvora_frame_manager", TARGET_MANAGER}};
    m_frame.m_mapResults["Refresh"] = 7;
    for (const auto& c : cases) {
        m_frame.m_vecCalls.clear();
        EXPECT_EQ(m_frame.RemoteCall(c.szRoot, L"Refresh", true, L"参数"), 7) << c.szRoot;
        ASSERT_EQ(m_frame.m_vecCalls.size(), 1u);
        EXPECT_EQ(m_frame.m_vecCalls[0].nTarget, c.nTarget);
        EXPECT_TRUE(m_frame.m_vecCalls[0].bHasArg);
        EXPECT_EQ(m_frame.m_vecCalls[0].strArg, L"参数");
    }
}

TEST_F(MainFrameTest, RemoteCallRefusals) {
    const struct {
        const wchar_t* szRoot;
        const wchar_t* szFunc;
        bool bVisible;
        bool bValid;
    } cases[] = {
        {L"halvora_frame_other", L"Refresh", true, true}, // root id outside the list
        {L"Halvora", L"Refresh", true, true},             // exact comparison
        {L"", L"Refresh", true, true},
        {L"halvora", L"", true, true},                   // empty name
        {L"halvora", L"Refresh", true, false},           // target not found on the page
        {L"halvora", L"ShowNavigationTip", false, true}, // hidden main window
    };
    for (const auto& c : cases) {
        m_frame.m_bMainVisible = c.bVisible;
        m_frame.m_bTargetsValid = c.bValid;
        EXPECT_EQ(m_frame.RemoteCall(c.szRoot, c.szFunc, false, L""), -1) << c.szRoot << L" " << c.szFunc;
    }
    EXPECT_TRUE(m_frame.m_vecCalls.empty());
}

TEST_F(MainFrameTest, RemoteCallWithoutFlagPassesNoArgument) {
    m_frame.RemoteCall(L"halvora_frame_monitor", L"ShowNavigationTip", false, L"ignored");
    ASSERT_EQ(m_frame.m_vecCalls.size(), 1u);
    EXPECT_FALSE(m_frame.m_vecCalls[0].bHasArg);
    EXPECT_EQ(m_frame.m_vecCalls[0].strFunc, "ShowNavigationTip");
}

TEST(MainFrameDeviceTest, DeviceIdsAreReadInAnyLetterCase) {
    const struct {
        const wchar_t* szName;
        bool bFound;
        int nVendor;
        int nProduct;
    } cases[] = {
        {L"\\\\?\\HID#Vid_0483&Pid_5750#6&1a2b3c&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}", true, 0x0483,
         0x5750},
        {L"\\\\?\\USB#VID_0483&PID_5750#5&0", true, 0x0483, 0x5750},
        {L"\\\\?\\hid#vid_abcd&pid_00ff", true, 0xABCD, 0x00FF},
        {L"\\\\?\\HID#Vid_0483&Mi_00", true, 0x0483, -1},
        {L"\\\\?\\HID#Vid_zz&Pid_1", true, -1, -1},
        {L"\\\\?\\ROOT#SYSTEM#0000", false, -1, -1},
        {L"", false, -1, -1},
    };
    for (const auto& c : cases) {
        int nVendor = 7, nProduct = 7;
        EXPECT_EQ(CMainFrame::ReadDeviceIds(c.szName, nVendor, nProduct), c.bFound) << c.szName;
        EXPECT_EQ(nVendor, c.nVendor) << c.szName;
        EXPECT_EQ(nProduct, c.nProduct) << c.szName;
    }
    int nVendor = 0, nProduct = 0;
    EXPECT_FALSE(CMainFrame::ReadDeviceIds(nullptr, nVendor, nProduct));
}

} // namespace
