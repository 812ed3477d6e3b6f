// The synced-record tests' fixture; see SyncedFixture.h.
#include "tests/synced/SyncedFixture.h"

#include "core/global.h"

void SyncedTest::SetUp() {
    ASSERT_TRUE(m_userDB.Open(m_folder.File(L"Nimbo10_synced.db")));

    m_pComm = std::make_unique<CCommunication>();
    m_pComm->m_nLoginRetUserNo = 10001;
    g_pCommunication = m_pComm.get();
    SetUpObjects();
}

void SyncedTest::SetUpObjects() {
    m_pUserExInfo = std::make_unique<CUserExInfo>();
    m_pArticleNavigation = std::make_unique<CArticleNavigation>();
    m_pFocusArticle = std::make_unique<CFocusArticle>();
    m_pArticle = std::make_unique<CArticle>();
    m_pPublicMess = std::make_unique<CPublicMess>();
    m_pUserMess = std::make_unique<CUserMess>();
    m_pUserTypeMess = std::make_unique<CUserTypeMess>();
    m_pUserGroupMess = std::make_unique<CUserGroupMess>();
    g_pUserExInfo = m_pUserExInfo.get();
    g_pArticleNavigation = m_pArticleNavigation.get();
    g_pFocusArticle = m_pFocusArticle.get();
    g_pArticle = m_pArticle.get();
    g_pPublicMess = m_pPublicMess.get();
    g_pUserMess = m_pUserMess.get();
    g_pUserTypeMess = m_pUserTypeMess.get();
    g_pUserGroupMess = m_pUserGroupMess.get();
}

void SyncedTest::TearDown() {
    g_pUserExInfo = nullptr;
    g_pArticleNavigation = nullptr;
    g_pFocusArticle = nullptr;
    g_pArticle = nullptr;
    g_pPublicMess = nullptr;
    g_pUserMess = nullptr;
    g_pUserTypeMess = nullptr;
    g_pUserGroupMess = nullptr;
    g_pCommunication = nullptr;
    m_userDB.Close();
}

bool SyncedTest::Exec(const std::wstring& strSql) {
    return g_pMyDatabase->ExecuteSQLCommandWithReturn(strSql) >= 0;
}

std::wstring SyncedTest::Query(const std::wstring& strSql) {
    SQLResultTable table;
    if (g_pMyDatabase->SelectTableWithReturn(strSql, table) != 0)
        return L"<failed>";
    return table.empty() || table[0].empty() ? L"<none>" : table[0][0];
}

bool SyncedTest::BreakWrites(const std::wstring& strTable) {
    return Exec(L"create trigger tBreakInsert" + strTable + L" before insert on " + strTable +
                L" begin select raise(abort,'broken'); end;") &&
           Exec(L"create trigger tBreakUpdate" + strTable + L" before update on " + strTable +
                L" begin select raise(abort,'broken'); end;");
}

std::wstring ReplyOf(const std::vector<std::wstring>& fields) {
    std::wstring out;
    for (const std::wstring& f : fields)
        out += f + FIELD_SEPARATOR;
    return out;
}

std::wstring ProfileRecord(int nUserNo, const std::wstring& strName, const std::wstring& strSex,
                           int nBirthday, int nSyncNo) {
    return ReplyOf({std::to_wstring(nUserNo),
                    L"demo",
                    L"127.0.0.1",
                    L"010",
                    L"138",
                    L"a@b",
                    L"1",
                    L"",
                    L"addr",
                    L"",
                    L"",
                    strName,
                    strSex,
                    std::to_wstring(nBirthday),
                    L"172",
                    L"65",
                    L"0",
                    L"80",
                    L"0",
                    L"工程师",
                    L"信息技术",
                    L"2",
                    std::to_wstring(nSyncNo),
                    L"1",
                    L""});
}
