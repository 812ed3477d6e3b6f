// The assistant page on the screen, used with the real mouse and keyboard:
// a click into the message field, typed text, a click into the time field,
// typed time, a click on 保存. The database then holds the rule, the alert
// engine has loaded it, and the screen shows the saved rule's line and the
// green "提醒已保存。" where the page puts them. The screenshot is kept
// beside the test executables (assistant-page.bmp).
#include "core/global.h"
#include "tests/common/ScreenInput.h"
#include "tests/common/WaitFor.h"
#include "tests/pages/AssistantPageFixture.h"

#include <algorithm>

namespace {

// An element's border box in client coordinates.
RECT ElementBox(CTestWin& win, const std::wstring& strSelector) {
    CScriptValue box = win.Eval(L"document.$('" + strSelector + L"').box");
    RECT rc{};
    if (box.Length() == 4) {
        rc.left = box.GetItem(0).GetInt();
        rc.top = box.GetItem(1).GetInt();
        rc.right = rc.left + box.GetItem(2).GetInt();
        rc.bottom = rc.top + box.GetItem(3).GetInt();
    }
    return rc;
}

// The screen pixels of a client box, sampled every third pixel across and
// every second down, for which test(r, g, b) holds. The points go to the
// screenshot tool in small batches (each batch is one command line).
int CountPixels(HWND hWnd, const RECT& rcClient, bool (*test)(int, int, int)) {
    const size_t kBatch = 200;
    std::vector<POINT> points;
    for (int y = rcClient.top; y < rcClient.bottom; y += 2)
        for (int x = rcClient.left; x < rcClient.right; x += 3)
            points.push_back(ClientToScreenPoint(hWnd, x, y));
    int count = 0;
    for (size_t i = 0; i < points.size(); i += kBatch) {
        std::vector<POINT> batch(points.begin() + i, points.begin() + std::min(points.size(), i + kBatch));
        for (const std::string& hex : ScreenColors(batch)) {
            unsigned long rgb = strtoul(hex.c_str(), nullptr, 16);
            if (test(static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF),
                     static_cast<int>(rgb & 0xFF)))
                ++count;
        }
    }
    return count;
}

bool IsGreenText(int r, int g, int b) { return g > r + 40 && g > b + 40; }
bool IsDarkText(int r, int g, int b) { return r + g + b < 300; }

} // namespace

class AssistantScreenTest : public AssistantPageTest {
protected:
    void SetUp() override {
        AssistantPageTest::SetUp();
        LoadPage(true);
        ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(m_pWin->m_hWnd) != FALSE; }));
        // Other test programs share the display: keep above them.
        m_pWin->RunOnThread([&] {
            SetWindowPos(m_pWin->m_hWnd, HWND_TOPMOST, 8, 8, 0, 0, SWP_NOSIZE);
            SetForegroundWindow(m_pWin->m_hWnd);
            UpdateWindow(m_pWin->m_hWnd);
        });
    }
    POINT Centre(const wchar_t* szSelector) {
        RECT rc = ElementBox(*m_pWin, szSelector);
        return ClientToScreenPoint(m_pWin->m_hWnd, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    }
    // Clicks the middle of an element once the window shows there.
    void Click(const wchar_t* szSelector) {
        POINT pt = Centre(szSelector);
        ASSERT_TRUE(WaitFor(
            [&] {
                m_pWin->RunOnThread([&] {
                    SetWindowPos(m_pWin->m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
                });
                return WindowOwnsPoint(m_pWin->m_hWnd, pt);
            },
            20000));
        ClickAt(pt);
    }
    // Clicks a field and types into it, until the page reads the text.
    void Type(const wchar_t* szSelector, const std::wstring& strText) {
        Click(szSelector);
        HWND hEdit = nullptr;
        m_pWin->RunOnThread(
            [&] { hEdit = SciterGetElementControl(SciterSelectElement(m_pWin->GetRootElement(), szSelector)); });
        ASSERT_NE(hEdit, nullptr);
        ASSERT_TRUE(WaitFor([&] { return IsFocused(hEdit); }, 5000))
            << "the click put the focus in the field";
        SendKeyText(strText);
        ASSERT_TRUE(WaitFor(
            [&] { return m_pWin->Eval(std::wstring(L"document.$('") + szSelector + L"').value").ToString() == strText; },
            5000));
    }
    bool IsFocused(HWND hEdit) {
        HWND focus = nullptr;
        m_pWin->RunOnThread([&] { focus = GetFocus(); });
        return focus == hEdit;
    }
};

TEST_F(AssistantScreenTest, ARealClickOnSaveStoresTheTypedRule) {
    // The pointer must have reached the window before its first click.
    POINT save = Centre(L"#assistant_save");
    ASSERT_TRUE(MovePointerUntil(save, [&] { return (m_pWin->Eval(L"document.$('#assistant_save').state").GetInt() & 1) != 0; }));
    Type(L"#assistant_message", L"起来走走");
    Type(L"#assistant_time", L"10:15");
    Click(L"#assistant_day7"); // no Sunday
    ASSERT_TRUE(WaitFor([&] { return !m_pWin->Eval(L"document.$('#assistant_day7').checked").GetBool(); }, 5000));
    ExpectReload();
    Click(L"#assistant_save");
    ASSERT_TRUE(WaitFor([&] { return QueryInt(L"select count(*) from tAlertConfigDetail") == 1; }, 10000))
        << "status: " << WideToCodePage(Text(L"#assistant_status"), CP_UTF8);
    EXPECT_EQ(QueryText(L"select message || '|' || alertMinute || '|' || status from tAlertConfigDetail"),
              L"起来走走|1015|1");
    EXPECT_EQ(QueryText(L"select itemValue from tAlertConfigItem where itemName = 'Week'"), L"1111110");
    ASSERT_TRUE(WaitForReload());
    struAlertConfigDetail detail;
    EXPECT_TRUE(Alert()->GetDetail(QueryInt(L"select alertNo from tAlertConfig"), 1, detail));
    EXPECT_EQ(detail.alertMinute, 1015);

    // On the screen: the saved rule's line in the list and the green status.
    HWND hWnd = m_pWin->m_hWnd;
    // The left part of the status line and of the list's first row hold the texts.
    RECT status = ElementBox(*m_pWin, L"#assistant_status");
    status.right = status.left + 120;
    RECT rules = ElementBox(*m_pWin, L"#assistant_rules tr");
    rules.right = rules.left + 200;
    int nGreen = 0, nDark = 0;
    WaitFor(
        [&] {
            nGreen = CountPixels(hWnd, status, IsGreenText);
            nDark = CountPixels(hWnd, rules, IsDarkText);
            return nGreen > 10 && nDark > 5;
        },
        20000);
    EXPECT_GT(nGreen, 10) << "the green status text";
    EXPECT_GT(nDark, 5) << "the rule's line";
    SaveScreenshot(L"assistant-page.bmp");
}
