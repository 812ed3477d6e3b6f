// The reminder and assessment tests' fixture; see RemindersFixture.h.
#include "tests/reminders/RemindersFixture.h"

#include "core/Config.h"
#include "core/MyDatabase.h"
#include "reminders/Testing.h"
#include "reminders/assessInfo.h"
#include "tests/common/TestUserDatabase.h"

#include <windows.h>

bool CRecordingReminderLink::BuildAssessGraphXML(const std::vector<std::vector<std::wstring>>& rows,
                                                 std::wstring& strXML) {
    strXML = L"<chart rows='" + std::to_wstring(rows.size()) + L"'/>";
    return m_bGraph;
}

void CRecordingReminderLink::SetUserAssess(int nAssessPoint, int nAssessRank) {
    Note(L"SetUserAssess:" + std::to_wstring(nAssessPoint) + L"," + std::to_wstring(nAssessRank));
}

std::vector<std::wstring> CRecordingReminderLink::Posts() {
    std::lock_guard<std::mutex> lock(m_cs);
    return m_vecPosts;
}

void CRecordingReminderLink::Note(const std::wstring& strPost) {
    std::lock_guard<std::mutex> lock(m_cs);
    m_vecPosts.push_back(strPost);
}

SYSTEMTIME TestTime(int nMinutes) {
    SYSTEMTIME t = LocalTimeOf(2012, 3, 5, 9, 30);
    FILETIME ft;
    SystemTimeToFileTime(&t, &ft);
    ULARGE_INTEGER u;
    u.LowPart = ft.dwLowDateTime;
    u.HighPart = ft.dwHighDateTime;
    u.QuadPart += static_cast<ULONGLONG>(nMinutes) * 60 * 10000000ULL;
    ft.dwLowDateTime = u.LowPart;
    ft.dwHighDateTime = u.HighPart;
    FileTimeToSystemTime(&ft, &t);
    return t;
}

void UseFreshUserDatabase(const CTempFolder& folder) {
    ASSERT_TRUE(UseDefaultDatabaseCopy(folder.File(L"Nimbo10_test.db")));
    // One database layer for the whole run, as in the program; each test's
    // database is taken as a login's loading takes it.
    static CMyDatabase* s_pDatabase = new CMyDatabase();
    s_pDatabase->Init();
    g_pMyDatabase = s_pDatabase;
}

void RemindersTest::SetUp() {
    m_clock->SetLocalTime(TestTime());
    UseFreshUserDatabase(m_folder);
    SetReminderLink(&m_link);
}

void RemindersTest::TearDown() {
    m_page.Close();
    SetReminderLink(nullptr);
    g_Config.m_strUserDBName.clear();
}

int RemindersTest::Exec(const std::wstring& strSql) {
    return g_pMyDatabase->ExecuteSQLCommandWithReturn(strSql);
}

std::wstring RemindersTest::QueryText(const std::wstring& strSql) {
    SQLResultTable rows;
    if (g_pMyDatabase->SelectTableWithReturn(strSql, rows) != 0 || rows.empty() || rows[0].empty())
        return L"";
    return rows[0][0];
}

void RemindersTest::OpenPage() {
    ASSERT_TRUE(g_pTesting || g_pAssessInfo);
    ASSERT_TRUE(m_page.Open([](CScriptVM* pVM) {
        return (!g_pTesting || g_pTesting->RegisterScriptClass(pVM) == 1) &&
               (!g_pAssessInfo || g_pAssessInfo->RegisterScriptClass(pVM) == 1);
    }));
}

std::wstring RemindersTest::Eval(const std::wstring& strCode) {
    return m_page.Text(strCode);
}
