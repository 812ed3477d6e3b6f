// The tray icon: pictures, flicker animation, net state, mouse messages and
// the tray menu resource.
#include "ui/TrayIcon.h"
#include "ui/AlertExpiredWin.h"
#include "tests/shell/ShellFixture.h"
#include "ui/CommandIds.h"

#include <gtest/gtest.h>

namespace {

class CCountingAlertExpiredWin : public CAlertExpiredWin {
public:
    void ShowAlertExpired(bool bShow) override { m_vecCalls.push_back(bShow); }
    std::vector<bool> m_vecCalls;
};

class TrayIconTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_hWnd = CreateTestWindow();
        ASSERT_NE(m_hWnd, nullptr);
        m_pTray = new CTrayIcon(GetModuleHandleW(nullptr), m_hWnd);
    }
    void TearDown() override {
        m_pTray->NotifyIcon(TRAY_ICON_DELETE);
        delete m_pTray;
        g_pAlertExpiredWin = nullptr;
        DestroyWindow(m_hWnd);
    }
    HWND m_hWnd = nullptr;
    CTrayIcon* m_pTray = nullptr;
    CCountingAlertExpiredWin m_expired;
};

TEST_F(TrayIconTest, LoadsFivePicturesAndShowsTheOnlineOne) {
    for (int i = 0; i < TRAY_PICTURE_COUNT; ++i)
        EXPECT_NE(m_pTray->GetIcon(i), nullptr) << i;
    EXPECT_EQ(m_pTray->GetCurrentIndex(), TRAY_PICTURE_ONLINE);
    EXPECT_FALSE(m_pTray->GetFlicker());
    // Adding the icon made picture 0 the window's small icon.
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(m_hWnd, WM_GETICON, ICON_SMALL, 0)), m_pTray->GetIcon(0));
}

TEST_F(TrayIconTest, FlickerCyclesTheFourAnimationPicturesAndStopsOnTheNetStatePicture) {
    m_pTray->OnTimer();
    EXPECT_EQ(m_pTray->GetCurrentIndex(), 0) << "no animation without flicker";

    m_pTray->SetFlicker(true);
    const int expected[][2] = {{1, 0}, {2, 1}, {3, 2}, {0, 3}, {1, 0}}; // current, previous after each step
    for (const auto& step : expected) {
        HICON shown = m_pTray->GetIcon(m_pTray->GetCurrentIndex());
        m_pTray->OnTimer();
        EXPECT_EQ(m_pTray->GetCurrentIndex(), step[0]);
        EXPECT_EQ(m_pTray->GetPreviousIndex(), step[1]);
        EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(m_hWnd, WM_GETICON, ICON_SMALL, 0)), shown);
    }

    m_pTray->SetFlicker(false);
    EXPECT_EQ(m_pTray->GetCurrentIndex(), TRAY_PICTURE_ONLINE);
    m_pTray->OnTimer();
    EXPECT_EQ(m_pTray->GetCurrentIndex(), TRAY_PICTURE_ONLINE);
}

TEST_F(TrayIconTest, LeftPressRestoresTheMainWindow) {
    for (UINT mouse : {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}) {
        ShowWindow(m_hWnd, SW_HIDE);
        m_pTray->OnTrayMessage(WM_TRAYICON_NOTIFY, 1, mouse);
        EXPECT_TRUE(IsWindowVisible(m_hWnd)) << mouse;
    }
}

TEST_F(TrayIconTest, OtherNotificationsAskTheMissedAlertWindowToOpen) {
    m_pTray->OnTrayMessage(WM_TRAYICON_NOTIFY, 1, WM_MOUSEMOVE); // no window: nothing happens
    CCountingAlertExpiredWin& expired = m_expired;
    g_pAlertExpiredWin = &m_expired;
    const struct {
        UINT nMouse;
        bool bAsks;
    } cases[] = {{WM_MOUSEMOVE, true},    {WM_LBUTTONUP, true},   {WM_RBUTTONUP, true},
                 {WM_MOUSEHOVER, false},  {WM_MOUSELEAVE, false}, {WM_LBUTTONDOWN, false},
                 {NIN_BALLOONSHOW, true}, {WM_USER + 5, true}};
    for (const auto& c : cases) {
        expired.m_vecCalls.clear();
        m_pTray->OnTrayMessage(WM_TRAYICON_NOTIFY, 1, c.nMouse);
        ASSERT_EQ(expired.m_vecCalls.size(), c.bAsks ? 1u : 0u) << c.nMouse;
        if (c.bAsks) {
            EXPECT_TRUE(expired.m_vecCalls[0]);
        }
    }
}

// The menu loop of TrackPopupMenu runs on this thread; a thread timer ends it.
void CALLBACK EndMenuTimer(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    EndMenu();
}

TEST_F(TrayIconTest, RightPressShowsTheMenuAndReturnsWhenItCloses) {
    UINT_PTR timer = SetTimer(nullptr, 0, 50, EndMenuTimer);
    ASSERT_NE(timer, 0u);
    EXPECT_EQ(m_pTray->OnTrayMessage(WM_TRAYICON_NOTIFY, 1, WM_RBUTTONDOWN), 0);
    KillTimer(nullptr, timer);
}

TEST(TrayMenuTest, MenuResourceHoldsTheTrayItemsInOrder) {
    HMENU hMenu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(TRAY_MENU_ID));
    ASSERT_NE(hMenu, nullptr);
    HMENU hPopup = GetSubMenu(hMenu, 0);
    ASSERT_NE(hPopup, nullptr);
    const struct {
        UINT nId; // 0: separator
        const wchar_t* szText;
    } items[] = {{ID_TRAY_SHOWMAIN, L"Halvora主窗体"},
                 {0, nullptr},
                 {ID_TRAY_FLOATBAR, L"显示快捷功能悬浮窗"},
                 {0, nullptr},
                 {ID_TRAY_WEATHER, L"天气资讯"},
                 {ID_TRAY_NAVIGATION, L"资讯导航"},
                 {ID_TRAY_TODAYALERT, L"今日提醒"},
                 {ID_TRAY_COMPUTERUSE, L"电脑使用"},
                 {ID_TRAY_NOTE, L"Nimbo笔记"},
                 {0, nullptr},
                 {ID_TRAY_HELP, L"Halvora帮助中心"},
                 {ID_TRAY_ABOUT, L"关于"},
                 {0, nullptr},
                 {ID_TRAY_EXIT, L"退出(&X)"}};
    ASSERT_EQ(GetMenuItemCount(hPopup), static_cast<int>(sizeof items / sizeof items[0]));
    for (int i = 0; i < GetMenuItemCount(hPopup); ++i) {
        wchar_t text[64] = {0};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = 63;
        ASSERT_TRUE(GetMenuItemInfoW(hPopup, i, TRUE, &info));
        if (items[i].nId == 0) {
            EXPECT_TRUE(info.fType & MFT_SEPARATOR) << i;
            continue;
        }
        EXPECT_EQ(info.wID, items[i].nId) << i;
        EXPECT_STREQ(text, items[i].szText) << i;
    }
    DestroyMenu(hMenu);
}

} // namespace
