// The assistant page's fixture; see AssistantPageFixture.h.
#include "tests/pages/AssistantPageFixture.h"

#include "core/Config.h"
#include "core/global.h"
#include "tests/common/ScreenInput.h"
#include "tests/common/WaitFor.h"

#include <algorithm>

CAlert* PageDatabaseTest::Alert() {
    static CAlert* s_pAlert = new CAlert();
    return s_pAlert;
}

void PageDatabaseTest::SetUp() {
    ASSERT_TRUE(m_userDB.Open(m_folder.File(L"Nimbo10_assistant.db")));
    ASSERT_EQ(Alert()->ReadAlertFormDB(), 1);
    g_pAlert = Alert();
}

void PageDatabaseTest::TearDown() {
    m_pWin.reset();
    g_pAlert = nullptr;
    m_userDB.Close();
}

void PageDatabaseTest::LoadPage(bool bOnScreen, const wchar_t* szPage) {
    std::wstring strPage = m_pages.Page(szPage);
    m_pWin.reset(m_fnMakeWin ? m_fnMakeWin(strPage, !bOnScreen) : new CTestWin(strPage, true, !bOnScreen));
    m_pWin->m_bVisible = bOnScreen;
    ASSERT_TRUE(m_pWin->StartAndWait());
}

std::wstring PageDatabaseTest::Text(const std::wstring& strSelector) {
    return Eval(L"(function () { var e = document.$(\"" + strSelector + L"\"); return e ? e.text : null; })()")
        .ToString();
}

void PageDatabaseTest::ExpectReload() {
    g_nAlertLastMinute = 77;
}

bool PageDatabaseTest::WaitForReload() {
    return WaitFor([] { return g_nAlertLastMinute.load() == -1; }, 10000);
}

void PageDatabaseTest::Exec(const std::wstring& strSQL, const SQLParams& params) {
    ASSERT_GE(g_pMyDatabase->ExecuteSQLCommandWithReturn(strSQL, params), 0)
        << WideToCodePage(strSQL, CP_UTF8);
}

int PageDatabaseTest::QueryInt(const std::wstring& strSQL, const SQLParams& params) {
    SQLResultTable rows;
    if (g_pMyDatabase->SelectTableWithReturn(strSQL, rows, params) != 0 || rows.empty() || rows[0].empty())
        return -12345;
    return _wtoi(rows[0][0].c_str());
}

std::wstring PageDatabaseTest::QueryText(const std::wstring& strSQL, const SQLParams& params) {
    SQLResultTable rows;
    if (g_pMyDatabase->SelectTableWithReturn(strSQL, rows, params) != 0 || rows.empty() || rows[0].empty())
        return L"<none>";
    return rows[0][0];
}

int PageDatabaseTest::RuleRows() {
    return QueryInt(L"select (select count(*) from tAlertConfig) + (select count(*) from tAlertConfigDetail) + "
                    L"(select count(*) from tAlertConfigItem)");
}

void PageDatabaseTest::ShowPage(const wchar_t* szPage) {
    LoadPage(true, szPage);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(m_pWin->m_hWnd) != FALSE; }));
    // Other test programs share the display: keep above them.
    m_pWin->RunOnThread([&] {
        SetWindowPos(m_pWin->m_hWnd, HWND_TOPMOST, 8, 8, 0, 0, SWP_NOSIZE);
        SetForegroundWindow(m_pWin->m_hWnd);
        UpdateWindow(m_pWin->m_hWnd);
    });
    RECT client{};
    GetClientRect(m_pWin->m_hWnd, &client);
    POINT pt = ClientToScreenPoint(m_pWin->m_hWnd, client.right / 2, client.bottom - 2);
    ASSERT_TRUE(MovePointerUntil(pt, [&] { return (Eval(L"document.state").GetInt() & 1) != 0; }))
        << "the pointer reached the window";
}

RECT PageDatabaseTest::ElementBox(const std::wstring& strSelector) {
    CScriptValue box = Eval(L"document.$('" + strSelector + L"').box");
    RECT rc{};
    if (box.Length() == 4) {
        rc.left = box.GetItem(0).GetInt();
        rc.top = box.GetItem(1).GetInt();
        rc.right = rc.left + box.GetItem(2).GetInt();
        rc.bottom = rc.top + box.GetItem(3).GetInt();
    }
    return rc;
}

void PageDatabaseTest::Click(const wchar_t* szSelector) {
    RECT rc = ElementBox(szSelector);
    POINT pt = ClientToScreenPoint(m_pWin->m_hWnd, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    ASSERT_TRUE(WaitFor(
        [&] {
            m_pWin->RunOnThread(
                [&] { SetWindowPos(m_pWin->m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); });
            return WindowOwnsPoint(m_pWin->m_hWnd, pt);
        },
        20000));
    ClickAt(pt);
}

void PageDatabaseTest::Type(const wchar_t* szSelector, const std::wstring& strText) {
    Click(szSelector);
    HWND hEdit = nullptr;
    m_pWin->RunOnThread(
        [&] { hEdit = SciterGetElementControl(SciterSelectElement(m_pWin->GetRootElement(), szSelector)); });
    ASSERT_NE(hEdit, nullptr);
    auto focused = [&] {
        HWND hFocus = nullptr;
        m_pWin->RunOnThread([&] { hFocus = GetFocus(); });
        return hFocus == hEdit;
    };
    ASSERT_TRUE(WaitFor(focused, 5000)) << "the click put the focus in the field";
    SendKeyText(strText);
    ASSERT_TRUE(WaitFor(
        [&] { return Eval(std::wstring(L"document.$('") + szSelector + L"').value").ToString() == strText; }, 5000));
}

int PageDatabaseTest::CountPixels(const RECT& rcClient, bool (*test)(int, int, int)) {
    // Each batch of points is one command line of the screenshot tool.
    const size_t kBatch = 200;
    std::vector<POINT> points;
    for (int y = rcClient.top; y < rcClient.bottom; ++y)
        for (int x = rcClient.left; x < rcClient.right; x += 2)
            points.push_back(ClientToScreenPoint(m_pWin->m_hWnd, x, y));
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
