// The assistant page's fixture; see AssistantPageFixture.h.
#include "tests/pages/AssistantPageFixture.h"

#include "core/Config.h"
#include "core/global.h"
#include "tests/common/WaitFor.h"

CAlert* AssistantPageTest::Alert() {
    static CAlert* s_pAlert = new CAlert();
    return s_pAlert;
}

void AssistantPageTest::SetUp() {
    std::wstring strDB = m_folder.File(L"Nimbo10_assistant.db");
    std::wstring strDefault = WindowsPathOf(HALVORA_DIST_DIR) + L"\\Nimbo10.db";
    ASSERT_TRUE(CopyFileW(strDefault.c_str(), strDB.c_str(), FALSE)) << "default database missing";
    g_Config.m_strUserDBName = strDB;
    m_pDatabase = std::make_unique<CMyDatabase>();
    ASSERT_EQ(m_pDatabase->Init(), 0);
    g_pMyDatabase = m_pDatabase.get();
    ASSERT_EQ(Alert()->ReadAlertFormDB(), 1);
    g_pAlert = Alert();
}

void AssistantPageTest::TearDown() {
    m_pWin.reset();
    g_pAlert = nullptr;
    g_pMyDatabase = nullptr;
    m_pDatabase.reset();
    g_Config.m_strUserDBName.clear();
}

void AssistantPageTest::LoadPage(bool bOnScreen) {
    m_pWin.reset(new CTestWin(m_pages.Page(L"assistant/default.htm"), true, !bOnScreen));
    m_pWin->m_bVisible = bOnScreen;
    ASSERT_TRUE(m_pWin->StartAndWait());
}

std::wstring AssistantPageTest::Text(const std::wstring& strSelector) {
    return Eval(L"(function () { var e = document.$(\"" + strSelector + L"\"); return e ? e.text : null; })()")
        .ToString();
}

void AssistantPageTest::ExpectReload() {
    g_nAlertLastMinute = 77;
}

bool AssistantPageTest::WaitForReload() {
    return WaitFor([] { return g_nAlertLastMinute.load() == -1; }, 10000);
}

void AssistantPageTest::Exec(const std::wstring& strSQL, const SQLParams& params) {
    ASSERT_GE(g_pMyDatabase->ExecuteSQLCommandWithReturn(strSQL, params), 0)
        << WideToCodePage(strSQL, CP_UTF8);
}

int AssistantPageTest::QueryInt(const std::wstring& strSQL, const SQLParams& params) {
    SQLResultTable rows;
    if (g_pMyDatabase->SelectTableWithReturn(strSQL, rows, params) != 0 || rows.empty() || rows[0].empty())
        return -12345;
    return _wtoi(rows[0][0].c_str());
}

std::wstring AssistantPageTest::QueryText(const std::wstring& strSQL, const SQLParams& params) {
    SQLResultTable rows;
    if (g_pMyDatabase->SelectTableWithReturn(strSQL, rows, params) != 0 || rows.empty() || rows[0].empty())
        return L"<none>";
    return rows[0][0];
}

int AssistantPageTest::RuleRows() {
    return QueryInt(L"select (select count(*) from tAlertConfig) + (select count(*) from tAlertConfigDetail) + "
                    L"(select count(*) from tAlertConfigItem)");
}
