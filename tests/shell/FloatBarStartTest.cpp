// The floating bar started as the main frame starts it, on the test display
// with the installed page set: placed at the bottom right of the work area,
// its panels beside it (checked by screenshot), RemoteCall reaching each
// page, the pin items clicked with the real mouse, and the leave check
// closing an unpinned panel but not a pinned one. The bar runs on a UI
// thread of its own here, so the test thread can wait and use the mouse.
#include "core/WindowThreadCall.h"
#include "health/HealthLink.h"
#include "tests/common/InstalledContentCopy.h"
#include "tests/common/PumpMessages.h"
#include "tests/common/ScreenInput.h"
#include "tests/common/TempFolder.h"
#include "tests/common/UIThreadTable.h"
#include "tests/common/WaitFor.h"
#include "ui/CommandIds.h"
#include "ui/ContentLoader.h"
#include "ui/FloatBarWin.h"
#include "ui/MessageWin.h"
#include "ui/PopWin.h"
#include "ui/share.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class FloatBarStartTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_content.Start(m_folder));
        m_pBar = new CFloatBarWin();
        m_pBar->m_bOwnThread = true;
        g_pFloatBarWin = m_pBar;
        ASSERT_EQ(m_pBar->StartWin(), 0);
        ASSERT_TRUE(WaitFor([this] { return m_pBar->GetWinState() == 2 || m_pBar->IsThreadEnded(); }));
        ASSERT_EQ(m_pBar->GetWinState(), 2);
        // Init runs once the page has loaded and again once the window is
        // sized to it; the bar is shown after that.
        ASSERT_TRUE(WaitFor([this] { return IsWindowVisible(m_pBar->m_hWnd) != FALSE; }));
        ASSERT_TRUE(WaitFor([this] { return m_pBar->m_pNoteWin && m_pBar->m_pNoteWin->GetRoot(); }))
            << "the note panel's page on its own thread";
    }
    void TearDown() override {
        g_pFloatBarWin = nullptr;
        // The windows of the bar's thread end with it; the note panel has its own.
        CSciterWindow* owners[] = {m_pBar ? m_pBar->m_pNoteWin : nullptr, m_pBar};
        for (CSciterWindow* window : owners) {
            if (window && window->m_hWnd)
                SendMessageW(window->m_hWnd, WM_QUIT, 0, 0);
            if (window) {
                EXPECT_TRUE(WaitFor([window] { return window->IsThreadEnded(); }));
            }
        }
        m_content.End();
        ForgetEndedUIThreads();
    }
    void OnBarThread(const std::function<void()>& fn) {
        ASSERT_TRUE(CWindowThreadCall::Run(m_pBar->m_hWnd, fn, 5000));
    }
    void Open(CPopWin* pPanel) {
        OnBarThread([&] { m_pBar->ShowPopWin(pPanel, true); });
    }
    static RECT WindowRect(HWND hWnd) {
        RECT rc{};
        GetWindowRect(hWnd, &rc);
        return rc;
    }
    // A point of a borderless window on the screen, from its window
    // rectangle (Wine's client mapping lags behind a move made on another
    // thread).
    static POINT ScreenPoint(HWND hWnd, int x, int y) {
        RECT rc = WindowRect(hWnd);
        return POINT{rc.left + x, rc.top + y};
    }
    // The names (and first arguments) of the calls a page recorded, on its thread.
    static std::wstring PageCalls(const HELEMENT& heRoot) {
        CScriptValue calls = CSciterWindow::CallScriptFunction(heRoot, "GetPageCalls");
        std::wstring names;
        for (int i = 0; i < calls.Length(); ++i) {
            names += calls.GetItem(i).GetItem(L"name").GetString();
            const CScriptValue& args = calls.GetItem(i).GetItem(L"args");
            if (args.Length() > 0)
                names += L"(" + args.GetItem(0).GetString() + L")";
            names += L" ";
        }
        return names;
    }
    // True when each point shows the window (other programs share the display).
    static bool Shows(HWND hWnd, const std::vector<POINT>& points) {
        for (const POINT& pt : points)
            if (GetAncestor(WindowFromPoint(pt), GA_ROOT) != hWnd)
                return false;
        return true;
    }
    // Clicks the panel's element at its client point once the panel shows there.
    void ClickPanel(CPopWin* pPanel, int x, int y) {
        POINT pt = ScreenPoint(pPanel->m_hWnd, x, y);
        ASSERT_TRUE(WaitFor([&] { return Shows(pPanel->m_hWnd, {pt}); }, 20000));
        ClickAt(pt);
    }
    CFloatBarWin* m_pBar = nullptr;
    CTempFolder m_folder;
    CInstalledContentCopy m_content;
};

TEST_F(FloatBarStartTest, BarAtTheBottomRightAndItsPanelAboveItOnTheScreen) {
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT bar = WindowRect(m_pBar->m_hWnd);
    EXPECT_EQ(bar.right - bar.left, 250) << "sized to its page";
    EXPECT_EQ(bar.right, GetSystemMetrics(SM_CXSCREEN) - 20);
    EXPECT_EQ(bar.bottom, std::min<LONG>(work.bottom - work.top, work.bottom - 2));
    EXPECT_TRUE(IsWindowVisible(m_pBar->m_hWnd));
    for (CPopWin* pPanel : {m_pBar->m_pNoteWin, m_pBar->m_pSurroundWin, m_pBar->m_pNavigateWin,
                            m_pBar->m_pAppWin, m_pBar->m_pNotifyWin}) {
        ASSERT_NE(pPanel, nullptr);
        EXPECT_FALSE(IsWindowVisible(pPanel->m_hWnd)) << "panels start hidden";
        EXPECT_EQ(pPanel->m_hOwnerWnd, m_pBar->m_hWnd);
    }
    Open(m_pBar->m_pSurroundWin);
    HWND hPanel = m_pBar->m_pSurroundWin->m_hWnd;
    ASSERT_TRUE(IsWindowVisible(hPanel));
    RECT panel = WindowRect(hPanel);
    bar = WindowRect(m_pBar->m_hWnd);
    EXPECT_EQ(panel.right, bar.right) << "right-aligned";
    EXPECT_EQ(panel.bottom, bar.top - POP_BAR_GAP) << "above the bar";

    std::vector<POINT> points = {
        ScreenPoint(m_pBar->m_hWnd, 75, 20),  // float_td_surround
        ScreenPoint(m_pBar->m_hWnd, 175, 20), // float_td_app
        ScreenPoint(hPanel, 200, 10),         // the panel's caption
        ScreenPoint(hPanel, 200, 60),         // the panel's body
    };
    const std::vector<std::string> expected = {"408060", "604080", "2F6F9F", "E0FFF0"};
    std::vector<std::string> colors;
    WaitFor(
        [&] {
            return Shows(m_pBar->m_hWnd, {points[0], points[1]}) && Shows(hPanel, {points[2], points[3]}) &&
                   (colors = ScreenColors(points)) == expected;
        },
        20000);
    EXPECT_EQ(colors, expected);
}

// The toast opens at the same corner as the bar: it sits just above the
// bar, so a message never hides the bar's items, both seen on the screen.
TEST_F(FloatBarStartTest, ToastShownWithTheBarSitsAboveItAndBothShow) {
    CMessageWin toast;
    ASSERT_EQ(toast.StartWin(), 0);
    CScriptValue message = CScriptValue::MakeMap();
    message.SetItem(L"alertType", L"3");
    message.SetItem(L"alertID", L"1");
    message.SetItem(L"message", L"欢迎");
    CScriptValue list = CScriptValue::MakeArray();
    list.Append(message);
    toast.AddMessage(list);
    ASSERT_TRUE(WaitFor([&] {
        PumpMessages();
        return IsWindowVisible(toast.m_hWnd) != FALSE;
    }));
    RECT bar = WindowRect(m_pBar->m_hWnd), shown = WindowRect(toast.m_hWnd), overlap;
    EXPECT_FALSE(IntersectRect(&overlap, &bar, &shown)) << "the toast covers the bar";
    EXPECT_EQ(shown.right, GetSystemMetrics(SM_CXSCREEN) - 20) << "in the toast's own corner";
    EXPECT_EQ(shown.bottom, bar.top - POP_BAR_GAP) << "just above the bar";

    std::vector<POINT> points = {ScreenPoint(m_pBar->m_hWnd, 25, 20), ScreenPoint(m_pBar->m_hWnd, 225, 20),
                                 ScreenPoint(toast.m_hWnd, 230, 12)};
    const std::vector<std::string> expected = {"806040", "808040", "2060A0"};
    std::vector<std::string> colors;
    WaitFor(
        [&] {
            PumpMessages();
            return Shows(m_pBar->m_hWnd, {points[0], points[1]}) && Shows(toast.m_hWnd, {points[2]}) &&
                   (colors = ScreenColors(points)) == expected;
        },
        20000);
    EXPECT_EQ(colors, expected) << "the bar's first and last items and the toast's caption";
    DestroyWindow(toast.m_hWnd);
}

// Moves the real mouse to a screen point (a move the windows see as WM_MOUSEMOVE).
void MoveMouseTo(POINT pt) {
    SetCursorPos(pt.x, pt.y);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = 1;
    input.mi.dwFlags = MOUSEEVENTF_MOVE;
    SendInput(1, &input, sizeof input);
}

TEST_F(FloatBarStartTest, RestingTheMouseOnAnItemOpensItsPanelAndMovingOnSwitches) {
    POINT app = ScreenPoint(m_pBar->m_hWnd, 175, 20);
    ASSERT_TRUE(WaitFor([&] { return Shows(m_pBar->m_hWnd, {app}); }, 20000));
    MoveMouseTo(app);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(m_pBar->m_pAppWin->m_hWnd) != FALSE; }, 5000));
    EXPECT_EQ(m_pBar->GetActivePopWin(), m_pBar->m_pAppWin);
    MoveMouseTo(ScreenPoint(m_pBar->m_hWnd, 125, 20)); // float_td_navigate
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(m_pBar->m_pNavigateWin->m_hWnd) != FALSE; }, 5000));
    EXPECT_FALSE(IsWindowVisible(m_pBar->m_pAppWin->m_hWnd));
    // Leaving for a point outside the bar and the panel closes it.
    MoveMouseTo(POINT{5, 5});
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(m_pBar->m_pNavigateWin->m_hWnd); }, 3000));
}

TEST_F(FloatBarStartTest, WithTheBarAtTheTopThePanelsOpenBelowIt) {
    OnBarThread([&] { MoveWindow(m_pBar->m_hWnd, 300, -50, 250, 40, TRUE); });
    RECT bar = WindowRect(m_pBar->m_hWnd);
    EXPECT_EQ(bar.top, 2) << "kept inside the work area";
    Open(m_pBar->m_pNavigateWin);
    RECT panel = WindowRect(m_pBar->m_pNavigateWin->m_hWnd);
    EXPECT_EQ(panel.top, bar.bottom + POP_BAR_GAP);
    EXPECT_EQ(panel.right, bar.right);
}

TEST_F(FloatBarStartTest, RemoteCallReachesTheBarAndEachPanel) {
    const struct {
        const wchar_t* szRootID;
        CPopWin* pPanel; // null: the bar
    } cases[] = {{L"popWin", nullptr},
                 {L"popWin_surround", m_pBar->m_pSurroundWin},
                 {L"popWin_navigate", m_pBar->m_pNavigateWin},
                 {L"popWin_app", m_pBar->m_pAppWin},
                 {L"popWin_notify", m_pBar->m_pNotifyWin},
                 {L"popWin_note", m_pBar->m_pNoteWin}};
    for (const auto& c : cases) {
        HELEMENT root = c.pPanel ? c.pPanel->GetRoot() : HELEMENT();
        if (!c.pPanel)
            OnBarThread([&] { root = m_pBar->GetRootElement(); });
        CSciterWindow::CallScriptFunction(root, "ClearPageCalls");
        EXPECT_EQ(RouteRemoteCall(c.szRootID, L"ShowNavigationTip", 1, c.szRootID), 0) << c.szRootID;
        EXPECT_EQ(PageCalls(root), L"ShowNavigationTip(" + std::wstring(c.szRootID) + L") ");
    }
    EXPECT_EQ(m_pBar->RemoteCall(L"popWin_other", L"ShowNavigationTip", false, L""), -1);
    EXPECT_EQ(m_pBar->RemoteCall(L"popWin_app", L"", false, L""), -1);
    OnBarThread([&] { ShowWindow(m_pBar->m_hWnd, SW_HIDE); });
    EXPECT_EQ(m_pBar->RemoteCall(L"popWin_app", L"ShowNavigationTip", false, L""), -1) << "bar hidden";
    EXPECT_EQ(m_pBar->RemoteCall(L"popWin_app", L"FloatUserenvUserOpInfo", false, L""), 0);
}

TEST_F(FloatBarStartTest, PanelCommandsCallTheirPageFunctions) {
    CPopWin* pSurround = m_pBar->m_pSurroundWin;
    CSciterWindow::CallScriptFunction(pSurround->GetRoot(), "ClearPageCalls");
    // The weather and the watch's room values reach the panel through the health link.
    GetHealthLink()->PostFloatUserEnvRealWeather();
    GetHealthLink()->PostFloatUserEnvUserEnv();
    pSurround->PostFloatUserEnvLifeIndex();
    pSurround->PostFloatUserEnvWeatherForecast();
    ASSERT_TRUE(
        WaitFor([&] { return PageCalls(pSurround->GetRoot()).find(L"Forecast") != std::wstring::npos; }));
    EXPECT_EQ(
        PageCalls(pSurround->GetRoot()),
        L"FloatUserEnvRealWeather FloatUserEnvUserEnv FloatUserEnvLifeIndex FloatUserEnvWeatherForecast ");
    std::wstring room;
    OnBarThread(
        [&] { room = SciterGetElementText(SciterSelectElement(pSurround->GetRoot(), L"#userenv_room")); });
    EXPECT_EQ(room.substr(0, 2), L"室内") << "the page shows the room values it read";

    CPopWin* pApp = m_pBar->m_pAppWin;
    CSciterWindow::CallScriptFunction(pApp->GetRoot(), "ClearPageCalls");
    pApp->PostFloatUserenvUserOpInfo();
    pApp->PostLoadFlashTrend();
    PostMessageW(pApp->m_hWnd, WM_COMMAND, ID_POP_USERENV + 1, 0); // not a panel command
    ASSERT_TRUE(
        WaitFor([&] { return PageCalls(pApp->GetRoot()).find(L"LoadFlashTrend") != std::wstring::npos; }));
    EXPECT_EQ(PageCalls(pApp->GetRoot()), L"FloatUserenvUserOpInfo LoadFlashTrend ");
}

TEST_F(FloatBarStartTest, CaptionDragsThePanel) {
    HWND hPanel = m_pBar->m_pAppWin->m_hWnd;
    RECT rc = WindowRect(hPanel);
    EXPECT_EQ(SendMessageW(hPanel, WM_NCHITTEST, 0, MAKELPARAM(rc.left + 100, rc.top + 10)), HTCAPTION);
    EXPECT_EQ(SendMessageW(hPanel, WM_NCHITTEST, 0, MAKELPARAM(rc.left + 100, rc.top + 100)), HTCLIENT);
    EXPECT_EQ(SendMessageW(m_pBar->m_hWnd, WM_NCHITTEST, 0, 0), HTCLIENT);
}

TEST_F(FloatBarStartTest, UnpinnedPanelClosesWhenTheMouseLeavesAndAPinnedOneStays) {
    CPopWin* pNavigate = m_pBar->m_pNavigateWin;
    Open(pNavigate);
    // The mouse enters the panel (its leave check starts) and leaves for a
    // point outside the bar and the panel.
    ClickPanel(pNavigate, 200, 120);
    ASSERT_TRUE(WaitFor([&] { return pNavigate->IsLeaveTimerRunning(); }, 5000));
    SetCursorPos(5, 5);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(pNavigate->m_hWnd); }, 3000))
        << "closed by the leave check";
    EXPECT_EQ(m_pBar->GetActivePopWin(), nullptr);

    CPopWin* pSurround = m_pBar->m_pSurroundWin;
    Open(pSurround);
    ClickPanel(pSurround, 30, 31); // "lock"
    ASSERT_TRUE(WaitFor([&] { return pSurround->GetState() == POP_STATE_PINNED; }, 5000));
    EXPECT_EQ(m_pBar->GetActivePopWin(), nullptr) << "a pinned panel is no longer the bar's";
    SetCursorPos(5, 5);
    ASSERT_TRUE(WaitFor([&] { return !pSurround->IsLeaveTimerRunning(); }, 5000))
        << "its leave check stopped";
    // Expired leave checks of both windows leave it open, and so does a hover elsewhere.
    PostMessageW(pSurround->m_hWnd, WM_TIMER, LEAVE_CHECK_TIMER_ID, 0);
    PostMessageW(m_pBar->m_hWnd, WM_TIMER, LEAVE_CHECK_TIMER_ID, 0);
    Open(m_pBar->m_pAppWin);
    OnBarThread([&] { m_pBar->ShowPopWin(nullptr, false); });
    EXPECT_TRUE(IsWindowVisible(pSurround->m_hWnd));
    RECT before = WindowRect(pSurround->m_hWnd);
    OnBarThread([&] { MoveWindow(m_pBar->m_hWnd, 100, 300, 250, 40, TRUE); });
    Open(pSurround);
    RECT after = WindowRect(pSurround->m_hWnd);
    EXPECT_EQ(after.left, before.left) << "a hover on its item does not move a pinned panel";
}

TEST_F(FloatBarStartTest, TopmostThenCancelLockPutsThePanelBackAndHidesIt) {
    CPopWin* pNotify = m_pBar->m_pNotifyWin;
    Open(pNotify);
    ClickPanel(pNotify, 94, 31); // "mosttop"
    ASSERT_TRUE(WaitFor([&] { return pNotify->GetState() == POP_STATE_TOPMOST; }, 5000));
    EXPECT_TRUE(GetWindowLongW(pNotify->m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    ClickPanel(pNotify, 158, 31); // "cancellock"
    ASSERT_TRUE(WaitFor([&] { return pNotify->GetState() == POP_STATE_NORMAL; }, 5000));
    EXPECT_FALSE(IsWindowVisible(pNotify->m_hWnd));
    EXPECT_FALSE(GetWindowLongW(pNotify->m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST)
        << "no longer above every window";
}

} // namespace
