// A real window on the screen (the test display): a screenshot taken with
// the X server's own tool shows the page's boxes in their colours at their
// places; text typed on the keyboard into an <input> is what the page's
// script reads; a mouse click on a button runs the page's handler.
#include "tests/common/ScreenInput.h"
#include "tests/common/WaitFor.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

std::wstring EditText(HWND hEdit) {
    wchar_t text[256] = {};
    GetWindowTextW(hEdit, text, 256);
    return text;
}

} // namespace

class ScreenTest : public testing::Test {
protected:
    void SetUp() override {
        m_pWin.reset(new CTestWin(m_pages.Page(L"test/screen.htm"), true, false));
        ASSERT_TRUE(m_pWin->StartOnTop());
    }
    // True when every point shows this window (other test programs share the
    // display; their windows may cover it for a while).
    bool OwnsPoints(const std::vector<POINT>& points) {
        m_pWin->RunOnThread(
            [&] { SetWindowPos(m_pWin->m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); });
        for (const POINT& pt : points)
            if (!WindowOwnsPoint(m_pWin->m_hWnd, pt))
                return false;
        return true;
    }
    // Makes the window the foreground one with the focus on hControl, so
    // keyboard input reaches that control.
    bool Focus(HWND hControl) {
        return WaitFor(
            [&] {
                m_pWin->RunOnThread([&] {
                    SetForegroundWindow(m_pWin->m_hWnd);
                    SetFocus(hControl);
                });
                return GetForegroundWindow() == m_pWin->m_hWnd;
            },
            20000);
    }
    HWND Control(const wchar_t* szSelector) {
        HWND control = nullptr;
        m_pWin->RunOnThread([&] {
            control = SciterGetElementControl(SciterSelectElement(m_pWin->GetRootElement(), szSelector));
        });
        return control;
    }
    CPageFolder m_pages;
    std::unique_ptr<CTestWin> m_pWin;
};

TEST_F(ScreenTest, AScreenshotShowsThePagesBoxesInTheirColours) {
    HWND hWnd = m_pWin->m_hWnd;
    RECT client;
    GetClientRect(hWnd, &client);
    EXPECT_EQ(client.right, 360) << "sized to the page's boxes";
    std::vector<POINT> points = {
        ClientToScreenPoint(hWnd, 200, 25),  // caption, #2060a0 (clear of its text)
        ClientToScreenPoint(hWnd, 250, 160), // login button, #40a040
        ClientToScreenPoint(hWnd, 20, 120),  // the body, #e8eef8
        ClientToScreenPoint(hWnd, 300, 190), // the bottom strip, #c03030
    };
    const std::vector<std::string> expected = {"2060A0", "40A040", "E8EEF8", "C03030"};
    std::vector<std::string> colors;
    // Retried while another program's window covers part of this one.
    WaitFor([&] { return OwnsPoints(points) && (colors = ScreenColors(points)) == expected; }, 20000);
    EXPECT_EQ(colors, expected);
    EXPECT_EQ(m_pWin->Eval(L"document.$('#go').text").GetString(), L"\x767b\x5f55");
}

TEST_F(ScreenTest, TypedTextIsWhatThePageReadsAndAClickRunsTheButtonsHandler) {
    HWND account = Control(L"#account");
    HWND password = Control(L"#password");
    ASSERT_NE(account, nullptr);
    ASSERT_NE(password, nullptr);
    EXPECT_TRUE(GetWindowLongW(password, GWL_STYLE) & ES_PASSWORD);

    ASSERT_TRUE(Focus(account));
    SendKeyText(L"user01");
    ASSERT_TRUE(WaitFor([&] { return EditText(account) == L"user01"; }, 5000))
        << "typed: " << EditText(account).size();
    ASSERT_TRUE(Focus(password));
    SendKeyText(L"s3cret!");
    ASSERT_TRUE(WaitFor([&] { return GetWindowTextLengthW(password) == 7; }, 5000));
    EXPECT_EQ(m_pWin->Eval(L"document.$('#account').value").GetString(), L"user01");

    POINT button = ClientToScreenPoint(m_pWin->m_hWnd, 250, 155);
    ASSERT_TRUE(WaitFor([&] { return OwnsPoints({button}); }, 20000));
    // The display delivers the pointer to the window once it mapped it: the
    // button's hover state says it does.
    ASSERT_TRUE(MovePointerUntil(
        button, [&] { return (m_pWin->Eval(L"document.$('#go').state").GetInt() & 1) != 0; }));
    ClickAt(button);
    ASSERT_TRUE(WaitFor([&] { return m_pWin->Eval(L"ClickedAccount").GetString() == L"user01"; }, 5000));
    EXPECT_EQ(m_pWin->Eval(L"ClickedPasswordLength").GetInt(), 7);
    // A click beside the button runs nothing.
    m_pWin->Eval(L"ClickedAccount = null");
    POINT beside = ClientToScreenPoint(m_pWin->m_hWnd, 20, 150);
    ASSERT_TRUE(WaitFor([&] { return OwnsPoints({beside}); }, 20000));
    ASSERT_TRUE(MovePointerUntil(
        beside, [&] { return (m_pWin->Eval(L"document.$('#go').state").GetInt() & 1) == 0; }));
    ClickAt(beside);
    EXPECT_FALSE(WaitFor([&] { return m_pWin->Eval(L"ClickedAccount").IsString(); }, 300));
}
