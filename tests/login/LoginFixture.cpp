// The login tests' fixture; see LoginFixture.h.
#include "tests/login/LoginFixture.h"

#include "core/MyDatabase.h"
#include "core/global.h"
#include "tests/common/TestUserDatabase.h"

#include <sqlite3.h>

#include <algorithm>

std::vector<std::wstring> CRecordingLoginHost::Calls() {
    std::lock_guard<std::mutex> lock(m_cs);
    return m_vecCalls;
}

bool CRecordingLoginHost::Saw(const std::wstring& strCall) {
    std::vector<std::wstring> calls = Calls();
    return std::find(calls.begin(), calls.end(), strCall) != calls.end();
}

int CRecordingLoginHost::LoadUserData() {
    Note(L"LoadUserData");
    if (g_pMyDatabase && !g_pMyDatabase->IsInited())
        g_pMyDatabase->Init();
    return m_nLoadResult;
}

void CRecordingLoginHost::Note(const std::wstring& strCall) {
    std::lock_guard<std::mutex> lock(m_cs);
    m_vecCalls.push_back(strCall);
}

void CLoginEnvironment::SetUp(bool bInitDatabase) {
    EXPECT_TRUE(UseDefaultDatabaseCopy(m_folder.File(L"Nimbo10.db")));
    g_Config.m_strWorkDir = m_folder.Path();
    g_Config.m_strDefaultDBName = m_folder.File(L"Nimbo10.db");
    g_Config.m_strIniFile = m_folder.File(L"Nimbo10.ini");
    g_Config.m_strLoginAccount.clear();
    g_Config.m_strLoginPassword.clear();
    g_Config.m_strUserID.clear();
    g_Config.m_nUserNo = -1;
    g_Config.m_bRememberPassword = false;
    g_Config.m_bAutoLoginWhenRun = false;
    g_Config.m_nAreaCodeNo = -1;
    m_pDatabase.reset(new CMyDatabase());
    if (bInitDatabase)
        m_pDatabase->Init();
    g_pMyDatabase = m_pDatabase.get();
    m_pUser.reset(new CUserInfo());
    g_pUserInfo = m_pUser.get();
    m_pOldHost = SetLoginHost(&m_host);
}

void CLoginEnvironment::TearDown() {
    SetLoginHost(m_pOldHost);
    g_pUserInfo = nullptr;
    g_pMyDatabase = nullptr;
    m_pDatabase.reset();
    g_Config.m_strUserDBName.clear();
}

std::wstring LoginTest::IniText(const wchar_t* szKey) {
    wchar_t sz[512] = {0};
    GetPrivateProfileStringW(L"Login", szKey, L"<missing>", sz, 512, g_Config.m_strIniFile.c_str());
    return sz;
}

std::wstring LoginTest::QueryText(const std::wstring& strDB, const std::wstring& strSql) {
    sqlite3* pDb = nullptr;
    std::wstring strOut;
    if (sqlite3_open16(strDB.c_str(), &pDb) == SQLITE_OK) {
        sqlite3_stmt* pStmt = nullptr;
        if (sqlite3_prepare16_v2(pDb, strSql.c_str(), -1, &pStmt, nullptr) == SQLITE_OK &&
            sqlite3_step(pStmt) == SQLITE_ROW && sqlite3_column_text16(pStmt, 0))
            strOut = static_cast<const wchar_t*>(sqlite3_column_text16(pStmt, 0));
        sqlite3_finalize(pStmt);
    }
    sqlite3_close(pDb);
    return strOut;
}

bool LoginTest::Exec(const std::wstring& strDB, const std::wstring& strSql) {
    sqlite3* pDb = nullptr;
    bool bOk = sqlite3_open16(strDB.c_str(), &pDb) == SQLITE_OK;
    std::string strUtf8 = WideToCodePage(strSql, CP_UTF8);
    bOk = bOk && sqlite3_exec(pDb, strUtf8.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(pDb);
    return bOk;
}

std::wstring UserDBIn(const std::wstring& strWorkDir, const std::wstring& strUserID) {
    return strWorkDir + L"/nimbo_" + strUserID + L"/Nimbo10_" + strUserID + L".db";
}

std::wstring LoginTest::UserDB(const std::wstring& strUserID) {
    return UserDBIn(m_folder.Path(), strUserID);
}

namespace {
const std::wstring kSep(1, FIELD_SEPARATOR);
} // namespace

std::wstring MakeUserRecord(int nUserNo, int nGroupNo, int nSyncNo) {
    std::vector<std::wstring> f = {std::to_wstring(nUserNo),
                                   L"demo",
                                   L"演示用户",
                                   L"",
                                   L"2012",
                                   L"",
                                   L"1",
                                   L"",
                                   L"",
                                   L"",
                                   L"127.0.0.1",
                                   L"1",
                                   L"101010100",
                                   L"A",
                                   std::to_wstring(nGroupNo),
                                   L"1",
                                   L"0",
                                   L"0",
                                   L"0",
                                   L"0",
                                   L"0",
                                   L"0",
                                   L"0",
                                   std::to_wstring(nSyncNo),
                                   L"1",
                                   L""};
    std::wstring out;
    for (const std::wstring& s : f)
        out += s + kSep;
    return out;
}

std::wstring MakeLoginReply(int nCode, const std::wstring& strMsg, int nAreaCodeNo, int nUserNo,
                            const std::wstring& strUserID, int nSyncNo) {
    std::wstring out = std::to_wstring(nCode) + kSep + strMsg + kSep;
    if (nCode != 0)
        return out;
    out += L"1" + kSep + std::to_wstring(nAreaCodeNo) + kSep + L"127.0.0.1" + kSep + L"0" + kSep;
    std::wstring strRecord = MakeUserRecord(nUserNo, 1, nSyncNo);
    // The record's userID is field 2 of the user fields.
    size_t nFirst = strRecord.find(FIELD_SEPARATOR);
    size_t nSecond = strRecord.find(FIELD_SEPARATOR, nFirst + 1);
    strRecord.replace(nFirst + 1, nSecond - nFirst - 1, strUserID);
    return out + strRecord;
}
