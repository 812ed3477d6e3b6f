// The program's alert link: what the engine's sink calls become in the
// program (posts to the main frame and the pop-up, the toast's queue) and
// the figures it offers until weather and computer use are offered.
#include "tests/alerts/AlertFixture.h"

#include "ui/AlertExpiredWin.h"
#include "ui/AlertMessageWin.h"
#include "ui/CommandIds.h"
#include "ui/MainFrame.h"
#include "ui/MessageWin.h"
#include "ui/TrayIcon.h"

#include <utility>
#include <vector>

namespace {

HWND PlainWindow() {
    return CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
}

// The WM_COMMAND ids (with lParam) waiting for hWnd, taken.
std::vector<std::pair<UINT, LPARAM>> TakeCommands(HWND hWnd) {
    std::vector<std::pair<UINT, LPARAM>> commands;
    MSG msg;
    while (PeekMessageW(&msg, hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE))
        commands.emplace_back(LOWORD(msg.wParam), msg.lParam);
    return commands;
}

class ProgramAlertLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pFrame = new CMainFrame();
        m_pFrame->m_hWnd = PlainWindow();
        g_pMainFrame = m_pFrame;
    }
    void TearDown() override {
        g_pMainFrame = nullptr;
        g_pTrayIcon = nullptr;
        g_pAlertMessageWin = nullptr;
        g_pAlertExpiredWin = nullptr;
        DestroyWindow(m_pFrame->m_hWnd);
        m_pFrame->m_hWnd = nullptr;
        delete m_pFrame;
    }
    CMainFrame* m_pFrame = nullptr;
    CAlertLink m_link;
};

} // namespace

TEST_F(ProgramAlertLinkTest, FlickerIsPostedToTheMainFrameOnlyWithTheIcon) {
    m_link.SetFlicker(true);
    EXPECT_TRUE(TakeCommands(m_pFrame->m_hWnd).empty()) << "no tray icon";
    CTrayIcon icon(GetModuleHandleW(nullptr), nullptr);
    g_pTrayIcon = &icon;
    m_link.SetFlicker(true);
    m_link.SetFlicker(false);
    EXPECT_EQ(TakeCommands(m_pFrame->m_hWnd),
              (std::vector<std::pair<UINT, LPARAM>>{{ID_TRAY_SETFLICKER, 1}, {ID_TRAY_SETFLICKER, 0}}));
}

TEST_F(ProgramAlertLinkTest, RefreshPostsTheTwoPageUpdates) {
    m_link.RefreshPages();
    EXPECT_EQ(
        TakeCommands(m_pFrame->m_hWnd),
        (std::vector<std::pair<UINT, LPARAM>>{{ID_HOMEPAGE_ALERTTODAY, 0}, {ID_ASSISTANT_ALERTTODAY, 0}}));
}

TEST_F(ProgramAlertLinkTest, PopupQueueAndMissedAlertList) {
    EXPECT_FALSE(m_link.PopupExists());
    EXPECT_EQ(m_link.ExpiredList(), nullptr);
    CAlertMessageWin popup;
    CAlertExpiredWin expired;
    g_pAlertMessageWin = &popup;
    g_pAlertExpiredWin = &expired;
    EXPECT_TRUE(m_link.PopupExists());
    EXPECT_EQ(m_link.ExpiredList(), &expired.GetList());
    m_link.ShowPopup(CScriptValue::MakeArray());
    EXPECT_EQ(popup.GetQueueSize(), 1u);
    m_link.ShowToast(CScriptValue::MakeArray()); // no toast: nothing to do
}

TEST_F(ProgramAlertLinkTest, FiguresReadAsMissing) {
    struAlertFigures figures = m_link.ReadFigures();
    EXPECT_EQ(figures.realTemperature, -29999);
    EXPECT_LT(figures.realWeatherNo, 0);
    EXPECT_LT(figures.computerUseSecond, 0);
    EXPECT_TRUE(m_link.MainFrameExists());
    EXPECT_FALSE(m_link.MainFrameReady()) << "no script engine yet";
}
