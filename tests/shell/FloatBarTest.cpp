// The floating bar's rules on plain windows: where a panel goes beside the
// bar, how a window is kept inside the work area, what ShowPopWin does in
// each state (the switch sound counted by the recording system actions, the
// commands it posts taken from the panels' queues), and the panels' pin
// items and page commands.
#include "core/Config.h"
#include "tests/shell/ShellFixture.h"
#include "ui/CommandIds.h"
#include "ui/FloatBarWin.h"
#include "ui/PopWin.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(PopWinPlaceTest, PanelGoesAboveTheBarOrBelowItRightOrLeftAligned) {
    const struct {
        const char* szCase;
        RECT rcBar;
        int w, h;
        POINT expected;
    } cases[] = {
        {"bar at the bottom right: above, right-aligned", {754, 700, 1004, 740}, 240, 160, {764, 536}},
        {"room above exactly (y = 2)", {754, 166, 1004, 206}, 240, 160, {764, 2}},
        {"one pixel short above: below", {754, 165, 1004, 205}, 240, 160, {764, 209}},
        {"bar at the top of the screen: below", {754, 2, 1004, 42}, 240, 160, {764, 46}},
        {"panel wider than the bar's reach: left-aligned", {2, 700, 252, 740}, 400, 160, {2, 536}},
        {"x exactly 2 stays right-aligned", {2, 700, 252, 740}, 250, 160, {2, 536}},
        {"top left corner: below and left-aligned", {0, 0, 100, 30}, 240, 160, {0, 34}},
    };
    for (const auto& c : cases) {
        POINT pt = CPopWin::PlaceBeside(c.rcBar, c.w, c.h);
        EXPECT_EQ(pt.x, c.expected.x) << c.szCase;
        EXPECT_EQ(pt.y, c.expected.y) << c.szCase;
    }
}

TEST(PopWinClampTest, WindowsStayInsideTheWorkArea) {
    const RECT work = {0, 0, 1024, 738};
    const RECT shiftedWork = {100, 50, 1124, 788}; // a task bar at the left and the top
    const RECT current = {300, 300, 550, 340};     // 250 x 40
    const struct {
        const char* szCase;
        RECT rcWork;
        WINDOWPOS pos;
        POINT expected;
        bool bMoves;
    } cases[] = {
        {"inside: unchanged", work, {nullptr, nullptr, 10, 10, 250, 40, 0}, {10, 10}, false},
        {"left of the area", work, {nullptr, nullptr, -30, 100, 250, 40, 0}, {2, 100}, false},
        {"above the area", work, {nullptr, nullptr, 100, -5, 250, 40, 0}, {100, 2}, false},
        {"past the right edge", work, {nullptr, nullptr, 900, 100, 250, 40, 0}, {772, 100}, false},
        {"past the bottom edge", work, {nullptr, nullptr, 100, 720, 250, 40, 0}, {100, 696}, false},
        {"wider and taller than the area: right and bottom win",
         work,
         {nullptr, nullptr, 0, 0, 1100, 800, 0},
         {-78, -64},
         false},
        {"an area that does not start at 0",
         shiftedWork,
         {nullptr, nullptr, 0, 0, 250, 40, 0},
         {102, 52},
         false},
        {"a size change alone pushes the window back in",
         work,
         {nullptr, nullptr, 0, 0, 900, 40, SWP_NOMOVE},
         {122, 300},
         true},
        {"a z-order change alone inside: nothing",
         work,
         {nullptr, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE},
         {0, 0},
         false},
    };
    for (const auto& c : cases) {
        WINDOWPOS pos = c.pos;
        ClampToWorkArea(&pos, current, c.rcWork);
        EXPECT_EQ(pos.x, c.expected.x) << c.szCase;
        EXPECT_EQ(pos.y, c.expected.y) << c.szCase;
        if (c.bMoves) {
            EXPECT_FALSE(pos.flags & SWP_NOMOVE) << c.szCase << ": the new place is applied";
        }
    }
    ClampToWorkArea(nullptr, current, work); // no position: nothing to do
}

// The bar and its five panels on plain hidden windows of this thread.
class ShowPopWinTest : public testing::Test {
protected:
    void SetUp() override {
        m_bar.m_hWnd = CreateTestWindow();
        MoveWindow(m_bar.m_hWnd, 754, 700, 250, 40, FALSE);
        CPopWin* panels[] = {&m_note, &m_surround, &m_navigate, &m_app, &m_notify};
        for (CPopWin* panel : panels) {
            panel->m_hWnd = CreateTestWindow();
            MoveWindow(panel->m_hWnd, 0, 0, 240, 160, FALSE);
            panel->m_pFloatBar = &m_bar;
        }
        m_bar.m_pNoteWin = &m_note;
        m_bar.m_pSurroundWin = &m_surround;
        m_bar.m_pNavigateWin = &m_navigate;
        m_bar.m_pAppWin = &m_app;
        m_bar.m_pNotifyWin = &m_notify;
        m_bSavedAllSound = g_Config.m_bCloseAllSound;
        m_bSavedSwitchSound = g_Config.m_bCloseSwitchItemSound;
        g_Config.m_bCloseAllSound = g_Config.m_bCloseSwitchItemSound = false;
    }
    void TearDown() override {
        g_Config.m_bCloseAllSound = m_bSavedAllSound;
        g_Config.m_bCloseSwitchItemSound = m_bSavedSwitchSound;
        CSciterWindow* windows[] = {&m_bar, &m_note, &m_surround, &m_navigate, &m_app, &m_notify};
        for (CSciterWindow* window : windows)
            DestroyWindow(window->m_hWnd);
    }
    static bool Visible(const CPopWin& panel) { return IsWindowVisible(panel.m_hWnd) != FALSE; }
    // The ids posted to a panel since the last look.
    static std::vector<UINT> Posted(const CPopWin& panel) {
        std::vector<UINT> ids;
        for (auto& posted : TakePostedCommands(panel.m_hWnd))
            ids.push_back(posted.first);
        return ids;
    }
    size_t Sounds() {
        return static_cast<size_t>(std::count(m_actions->m_vecRequests.begin(),
                                              m_actions->m_vecRequests.end(), std::wstring(L"sound 0")));
    }
    CFloatBarWin m_bar;
    CPopWin m_note, m_surround, m_navigate, m_app, m_notify;
    CScopedSystemActions m_actions;
    bool m_bSavedAllSound = false;
    bool m_bSavedSwitchSound = false;
};

const std::vector<UINT> kSurroundOpened = {ID_SHOW_NAVIGATIONTIP, ID_POP_REALWEATHER, ID_POP_LIFEINDEX,
                                           ID_POP_WEATHERFORECAST};
const std::vector<UINT> kSurroundRefresh = {ID_POP_REALWEATHER, ID_POP_LIFEINDEX, ID_POP_WEATHERFORECAST};
const std::vector<UINT> kAppOpened = {ID_SHOW_NAVIGATIONTIP, ID_POP_USEROPINFO, ID_POP_FLASHTREND};

TEST_F(ShowPopWinTest, StateTable) {
    enum Setup { NONE_ACTIVE, SURROUND_ACTIVE_VISIBLE, SURROUND_ACTIVE_HIDDEN, APP_ACTIVE_VISIBLE };
    const struct {
        const char* szCase;
        Setup eSetup;
        int nSurroundState;
        const wchar_t* szArg; // the panel handed over: L"surround", L"app" or L"" (none)
        bool bShow;
        bool bSurroundVisible;
        bool bAppVisible;
        const wchar_t* szActive; // L"" none
        size_t nSounds;
        std::vector<UINT> surroundPosts;
    } cases[] = {
        {"no panel active: open it", NONE_ACTIVE, 0, L"surround", true, true, false, L"surround", 1,
         kSurroundOpened},
        {"same panel visible: nothing at all",
         SURROUND_ACTIVE_VISIBLE,
         0,
         L"surround",
         true,
         true,
         false,
         L"surround",
         0,
         {}},
        {"same panel hidden: shown again without a new tip", SURROUND_ACTIVE_HIDDEN, 0, L"surround", true,
         true, false, L"surround", 1, kSurroundRefresh},
        {"another panel active: switch", APP_ACTIVE_VISIBLE, 0, L"surround", true, true, false, L"surround",
         1, kSurroundOpened},
        {"pinned panel: left alone",
         NONE_ACTIVE,
         POP_STATE_PINNED,
         L"surround",
         true,
         false,
         false,
         L"",
         0,
         {}},
        {"topmost panel: left alone",
         NONE_ACTIVE,
         POP_STATE_TOPMOST,
         L"surround",
         true,
         false,
         false,
         L"",
         0,
         {}},
        {"show without a panel: nothing", APP_ACTIVE_VISIBLE, 0, L"", true, false, true, L"app", 0, {}},
        {"hide the active panel", SURROUND_ACTIVE_VISIBLE, 0, L"", false, false, false, L"", 0, {}},
        {"hide the active panel when pinned: it stays, none is active",
         SURROUND_ACTIVE_VISIBLE,
         POP_STATE_PINNED,
         L"",
         false,
         true,
         false,
         L"",
         0,
         {}},
        {"hide a given panel", SURROUND_ACTIVE_VISIBLE, 0, L"surround", false, false, false, L"", 0, {}},
        {"hide a given pinned panel: left alone, still active",
         SURROUND_ACTIVE_VISIBLE,
         POP_STATE_PINNED,
         L"surround",
         false,
         true,
         false,
         L"surround",
         0,
         {}},
        {"hide a hidden panel: none is active",
         APP_ACTIVE_VISIBLE,
         0,
         L"surround",
         false,
         false,
         true,
         L"",
         0,
         {}},
    };
    auto byName = [this](const std::wstring& name) -> CPopWin* {
        return name == L"surround" ? &m_surround : name == L"app" ? &m_app : nullptr;
    };
    for (const auto& c : cases) {
        ShowWindow(m_surround.m_hWnd, SW_HIDE);
        ShowWindow(m_app.m_hWnd, SW_HIDE);
        m_surround.SetState(POP_STATE_NORMAL);
        m_bar.ClearActivePopWin();
        if (c.eSetup == SURROUND_ACTIVE_VISIBLE || c.eSetup == SURROUND_ACTIVE_HIDDEN)
            m_bar.ShowPopWin(&m_surround, true);
        if (c.eSetup == SURROUND_ACTIVE_HIDDEN)
            ShowWindow(m_surround.m_hWnd, SW_HIDE);
        if (c.eSetup == APP_ACTIVE_VISIBLE)
            m_bar.ShowPopWin(&m_app, true);
        m_surround.SetState(c.nSurroundState);
        Posted(m_surround);
        Posted(m_app);
        m_actions->m_vecRequests.clear();

        m_bar.ShowPopWin(byName(c.szArg), c.bShow);

        EXPECT_EQ(Visible(m_surround), c.bSurroundVisible) << c.szCase;
        EXPECT_EQ(Visible(m_app), c.bAppVisible) << c.szCase;
        EXPECT_EQ(m_bar.GetActivePopWin(), byName(c.szActive)) << c.szCase;
        EXPECT_EQ(Sounds(), c.nSounds) << c.szCase;
        EXPECT_EQ(Posted(m_surround), c.surroundPosts) << c.szCase;
        EXPECT_TRUE(Posted(m_app).empty()) << c.szCase;
    }
}

TEST_F(ShowPopWinTest, OpenedPanelsGetTheirRefreshCommandsAndStandAboveTheBar) {
    const struct {
        CPopWin* pPanel;
        std::vector<UINT> posts;
    } cases[] = {{&m_note, {ID_SHOW_NAVIGATIONTIP}},
                 {&m_surround, kSurroundOpened},
                 {&m_navigate, {ID_SHOW_NAVIGATIONTIP, ID_POP_NAVIGATIONARTICLE}},
                 {&m_app, kAppOpened},
                 {&m_notify, {ID_SHOW_NAVIGATIONTIP, ID_POP_TODAYALERT}}};
    for (const auto& c : cases) {
        m_bar.ShowPopWin(c.pPanel, true);
        EXPECT_EQ(Posted(*c.pPanel), c.posts) << c.posts.size();
        RECT rc;
        GetWindowRect(c.pPanel->m_hWnd, &rc);
        EXPECT_EQ(rc.right, 1004) << "right-aligned with the bar";
        EXPECT_EQ(rc.bottom, 700 - POP_BAR_GAP) << "just above the bar";
    }
    EXPECT_EQ(Sounds(), 5u) << "one switch sound per opened panel";
    // Only the last one is still open.
    EXPECT_TRUE(Visible(m_notify));
    EXPECT_FALSE(Visible(m_app));
}

TEST_F(ShowPopWinTest, SoundSettingsSilenceTheSwitch) {
    const struct {
        bool bAll, bSwitch;
        size_t nSounds;
    } cases[] = {{false, false, 1}, {true, false, 0}, {false, true, 0}, {true, true, 0}};
    for (const auto& c : cases) {
        g_Config.m_bCloseAllSound = c.bAll;
        g_Config.m_bCloseSwitchItemSound = c.bSwitch;
        m_bar.ShowPopWin(nullptr, false);
        m_actions->m_vecRequests.clear();
        m_bar.ShowPopWin(&m_navigate, true);
        EXPECT_TRUE(Visible(m_navigate));
        EXPECT_EQ(Sounds(), c.nSounds) << c.bAll << c.bSwitch;
    }
}

} // namespace
