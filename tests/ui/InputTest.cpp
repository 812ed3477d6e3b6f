// Real mouse input on a window of the test display: a click on a <div>
// with a handler runs it, also when it is the click that activates the
// window; a link goes to the window's "shell-exec" rule; a click toggles a
// check box; the pointer over an element gives it the hover state; an
// <input> inside a container hidden and shown again goes and comes back at
// its place.
#include "tests/common/RealInput.h"
#include "tests/common/WaitFor.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

class InputTest : public testing::Test {
protected:
    void SetUp() override {
        m_pWin.reset(new CTestWin(m_pages.Page(L"test/input.htm"), true, false));
        ASSERT_TRUE(m_pWin->StartOnTop());
    }
    // Clicks a point of the window's client area once it shows there and
    // the display delivers the pointer to the window (the page's hover
    // state, tried on an empty spot of the page).
    void Click(int x, int y) {
        POINT pt = ClientToScreenPoint(m_pWin->m_hWnd, x, y);
        ASSERT_TRUE(WaitFor([&] { return WindowOwnsPoint(m_pWin->m_hWnd, pt); }, 20000));
        POINT empty = ClientToScreenPoint(m_pWin->m_hWnd, 200, 60);
        ASSERT_TRUE(MovePointerUntil(empty, [&] { return PageInt(L"document.$('body').state & 1") == 1; }));
        ClickAt(pt);
    }
    int PageInt(const wchar_t* szExpression) { return m_pWin->Eval(szExpression).GetInt(); }

    CPageFolder m_pages;
    std::unique_ptr<CTestWin> m_pWin;
};

TEST_F(InputTest, AClickOnADivRunsItsHandlerAndTheFirstClickOnAnInactiveWindowActs) {
    Click(60, 30);
    ASSERT_TRUE(WaitFor([&] { return PageInt(L"CardClicks") == 1; }, 5000));
    EXPECT_TRUE(WaitFor([&] { return PageInt(L"document.$('#card').state & 1") == 1; }, 5000))
        << "the pointer over the card gives it the hover state";
    POINT beside = ClientToScreenPoint(m_pWin->m_hWnd, 200, 60);
    EXPECT_TRUE(MovePointerUntil(beside, [&] { return PageInt(L"document.$('#card').state & 1") == 0; }))
        << "and takes it away when it leaves";

    // Another window takes the activation; one click on the card both
    // activates this one and runs the handler.
    HWND other = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 400, 300, 200,
                                 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(WaitFor([&] {
        SetForegroundWindow(other);
        return GetForegroundWindow() == other;
    }));
    Click(60, 30);
    EXPECT_TRUE(WaitFor([&] { return PageInt(L"CardClicks") == 2; }, 5000));
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == m_pWin->m_hWnd; }, 5000));
    DestroyWindow(other);
}

TEST_F(InputTest, ALinkGoesThroughTheWindowsShellExecRule) {
    Click(180, 20);
    EXPECT_TRUE(WaitForLog(L"shell-exec refused: C:\\tools\\unknown.exe"));
}

TEST_F(InputTest, AClickTogglesACheckBoxAndThePageHearsTheChange) {
    Click(18, 78);
    ASSERT_TRUE(
        WaitFor([&] { return m_pWin->Eval(L"document.$('#agree').value").GetString() == L"true"; }, 5000));
    EXPECT_EQ(PageInt(L"Changes"), 1);
    Click(18, 78);
    ASSERT_TRUE(
        WaitFor([&] { return m_pWin->Eval(L"document.$('#agree').value").GetString() == L"false"; }, 5000));
    EXPECT_EQ(PageInt(L"Changes"), 2);
}

TEST_F(InputTest, AControlInsideAHiddenContainerGoesAndComesBackAtItsPlace) {
    HWND inside = nullptr;
    m_pWin->RunOnThread(
        [&] { inside = SciterGetElementControl(SciterSelectElement(m_pWin->GetRootElement(), L"#inside")); });
    ASSERT_NE(inside, nullptr);
    POINT pt = ClientToScreenPoint(m_pWin->m_hWnd, 50, 110);
    EXPECT_TRUE(WaitFor([&] { return WindowFromPoint(pt) == inside; }, 20000));
    m_pWin->Eval(L"ShowPanel(false)");
    EXPECT_TRUE(WaitFor([&] { return WindowFromPoint(pt) == m_pWin->m_hWnd; }, 5000));
    EXPECT_FALSE(IsWindowVisible(inside));
    m_pWin->Eval(L"ShowPanel(true)");
    EXPECT_TRUE(WaitFor([&] { return WindowFromPoint(pt) == inside; }, 5000));
    RECT rc;
    GetWindowRect(inside, &rc);
    POINT origin = ClientToScreenPoint(m_pWin->m_hWnd, 10, 100);
    EXPECT_EQ(rc.left, origin.x);
    EXPECT_EQ(rc.top, origin.y);
}
