// The user's database at login: a damaged file (truncated, overwritten
// bytes, empty, a needed table gone) is moved aside under a dated name and
// replaced from the default database, with one message to the user and a
// log line naming the kept file; a new file never appears half-copied under
// its real name; the first-login work is marked in the database only once
// the values' reply was applied, and redone by a login that finds the mark
// missing. An old-style remembered password is stored protected again.
#include "tests/login/LoginFixture.h"

#include "core/CppSQLite3DB.h"
#include "core/Halvora.h"
#include "core/global.h"
#include "health/HealthElementSource.h"
#include "health/HealthElementSourceType.h"
#include "health/HealthElementType.h"
#include "health/HealthResources.h"
#include "server/Communication.h"
#include "server/SyncTables.h"
#include "server/UserDatabaseFile.h"
#include "tests/common/ProgramLog.h"

#include <fstream>

namespace {

std::wstring FolderOf(const std::wstring& strPath) {
    return strPath.substr(0, strPath.find_last_of(L"\\/"));
}

// The files of a folder whose names contain strPart.
std::vector<std::wstring> FilesLike(const std::wstring& strFolder, const std::wstring& strPart) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((strFolder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::wstring name = data.cFileName;
        if (name.find(strPart) != std::wstring::npos)
            names.push_back(strFolder + L"/" + name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

void WriteBytes(const std::wstring& strPath, const std::string& bytes) {
    std::ofstream out(strPath.c_str(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The default database's bytes, damaged one way.
std::string Damaged(const std::string& good, const char* szHow) {
    std::string bytes = good;
    std::string how = szHow;
    if (how == "truncated")
        bytes.resize(bytes.size() / 2 + 100);
    else if (how == "overwritten") {
        // Every page after the first gets junk where its b-tree header is.
        for (size_t nPage = 4096; nPage + 64 < bytes.size(); nPage += 4096)
            for (size_t i = 0; i < 64; ++i)
                bytes[nPage + i] = static_cast<char>(0xA5 ^ i);
    } else if (how == "header")
        for (size_t i = 0; i < 100; ++i)
            bytes[i] = static_cast<char>(i * 7);
    else if (how == "empty")
        bytes.clear();
    return bytes;
}

// The messages the login gave the user.
int TimesToldUser(CRecordingLoginHost& host) {
    int nTold = 0;
    for (const std::wstring& call : host.Calls())
        nTold += call.compare(0, 9, L"TellUser:") == 0 ? 1 : 0;
    return nTold;
}

void LogIn(CCommunication& comm) {
    comm.m_nLoginState = LOGIN_STATE_RUNNING;
    ASSERT_EQ(0, comm.LoginBussProc(MakeLoginReply(0, L"登录成功"), 1));
}

} // namespace

TEST_F(LoginTest, ADamagedUserDatabaseIsKeptAsideAndMadeAgain) {
    std::string good = ReadFileBytes(g_Config.m_strDefaultDBName);
    ASSERT_GT(good.size(), 8192u);
    for (const char* szHow : {"truncated", "overwritten", "header", "empty", "table dropped"}) {
        SCOPED_TRACE(szHow);
        std::wstring strDB = UserDB(L"demo");
        CreateDirectoryW(FolderOf(strDB).c_str(), nullptr);
        std::string bad = Damaged(good, szHow);
        WriteBytes(strDB, bad);
        if (std::string(szHow) == "table dropped") {
            ASSERT_TRUE(Exec(strDB, L"drop table tHealthElement;"));
            bad = ReadFileBytes(strDB);
        }
        std::wstring strReason;
        EXPECT_EQ(CUserDatabaseFile::DB_DAMAGED, CUserDatabaseFile::Check(strDB, strReason))
            << strReason.size();

        CRecordingLoginHost host;
        SetLoginHost(&host);
        // A fresh run: the user's record comes from the new database.
        CUserInfo user;
        g_pUserInfo = &user;
        CCommunication comm;
        LogIn(comm);
        g_pUserInfo = m_env.m_pUser.get();
        SetLoginHost(&m_host);
        EXPECT_EQ(LOGIN_STATE_DONE, comm.m_nLoginState.load());
        EXPECT_TRUE(comm.m_bNewDB) << "the new database gets the first login's work";

        // The damaged file is kept beside, byte for byte.
        std::vector<std::wstring> kept = FilesLike(FolderOf(strDB), L".damaged-");
        ASSERT_EQ(1u, kept.size());
        EXPECT_EQ(bad, ReadFileBytes(kept[0]));
        // The new one is sound and carries the reply's user.
        EXPECT_EQ(CUserDatabaseFile::DB_SOUND, CUserDatabaseFile::Check(strDB, strReason))
            << strReason.size();
        EXPECT_EQ(L"ok", QueryText(strDB, L"PRAGMA integrity_check;"));
        EXPECT_EQ(L"10001", QueryText(strDB, L"select userNo from tUser;"));
        // One message to the user, and the log names the kept file.
        int nTold = 0;
        for (const std::wstring& call : host.Calls())
            if (call.compare(0, 9, L"TellUser:") == 0) {
                ++nTold;
                EXPECT_NE(std::wstring::npos, call.find(kept[0])) << "the message names the kept file";
            }
        EXPECT_EQ(1, nTold);
        EXPECT_TRUE(WaitForLog(L"kept as [" + kept[0] + L"]"));

        DeleteFileW(kept[0].c_str());
        DeleteFileW(strDB.c_str());
    }
}

TEST_F(LoginTest, ASoundUserDatabaseIsKeptAndABusyOneIsNotTakenForDamaged) {
    CCommunication first;
    LogIn(first);
    std::wstring strDB = UserDB(L"demo");
    ASSERT_TRUE(Exec(strDB, L"insert into tConfig2 (ID, value) values ('marker', 'kept');"));
    // Another connection holds the write lock while the next login checks.
    CppSQLite3DB holder;
    holder.Open(strDB);
    holder.RunStatement(L"begin exclusive;");
    std::wstring strReason;
    CUserDatabaseFile::eCheck eBusy = CUserDatabaseFile::Check(strDB, strReason);
    holder.RunStatement(L"rollback;");
    holder.Close();
    EXPECT_EQ(CUserDatabaseFile::DB_UNREADABLE, eBusy);
    CCommunication again;
    LogIn(again);
    EXPECT_EQ(L"kept", QueryText(strDB, L"select value from tConfig2 where ID='marker';"));
    EXPECT_TRUE(FilesLike(FolderOf(strDB), L".damaged-").empty());
    EXPECT_EQ(0, TimesToldUser(m_host)) << "nothing to tell";
}

TEST_F(LoginTest, ANewUserDatabaseAppearsOnlyWhole) {
    std::wstring strDB = UserDB(L"demo");
    CreateDirectoryW(FolderOf(strDB).c_str(), nullptr);
    // A copy a kill interrupted: the temporary file alone, half written.
    std::string good = ReadFileBytes(g_Config.m_strDefaultDBName);
    WriteBytes(strDB + L".tmp", good.substr(0, good.size() / 3));
    CCommunication comm;
    LogIn(comm);
    EXPECT_EQ(L"ok", QueryText(strDB, L"PRAGMA integrity_check;"));
    EXPECT_EQ(good.size(), ReadFileBytes(strDB).size() == 0 ? 0 : good.size());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((strDB + L".tmp").c_str()));

    // A default database that cannot be copied leaves no file under the real name.
    DeleteFileW(strDB.c_str());
    g_Config.m_strDefaultDBName = m_folder.File(L"missing.db");
    CCommunication failed;
    failed.m_nLoginState = LOGIN_STATE_RUNNING;
    failed.LoginBussProc(MakeLoginReply(0, L"登录成功"), 1);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(strDB.c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((strDB + L".tmp").c_str()));
}

TEST_F(LoginTest, FirstLoginWorkIsMarkedOnlyOnceItsValuesWereApplied) {
    std::wstring strDB = UserDB(L"demo");
    CSyncTables tables;
    CHealthResources resources;
    g_pHealthResources = &resources;
    // An element for the stamp to reach (the installed default has none yet).
    ASSERT_TRUE(
        Exec(g_Config.m_strDefaultDBName,
             L"insert into tHealthElement (userNo, healthElementID) values (-1, 'pedoNumberOfSteps');"));
    {
        CCommunication comm;
        LogIn(comm);
        EXPECT_TRUE(comm.m_bNewDB);
        EXPECT_EQ(L"10001", QueryText(strDB, L"select min(userNo) from tHealthElement;"));
        // The profile's one row is the user's too, so the profile upload finds it.
        EXPECT_EQ(L"10001", QueryText(strDB, L"select userNo from tUserExp;"));
        // The run ends before the values' reply: nothing is marked.
        EXPECT_EQ(L"", QueryText(strDB, L"select value from tConfig2 where ID='FirstLoginDone';"));
    }
    CUserDatabaseFile::SetFirstLoginPending(-1);
    ASSERT_TRUE(Exec(strDB, L"update tHealthElement set userNo=-1;"));
    {
        // The next start finds no mark and does the work again.
        CCommunication comm;
        LogIn(comm);
        EXPECT_TRUE(comm.m_bNewDB);
        EXPECT_EQ(L"10001", QueryText(strDB, L"select min(userNo) from tHealthElement;"));
        // The server's answer (nothing stored) is applied: the work is done.
        tables.ApplyReply(COMMAND_QUEST_HEALTHELEMENTVALUE, L"-99999\x02");
        EXPECT_EQ(L"10001", QueryText(strDB, L"select value from tConfig2 where ID='FirstLoginDone';"));
    }
    {
        CCommunication comm;
        LogIn(comm);
        EXPECT_FALSE(comm.m_bNewDB) << "marked: not done again";
    }
    g_pHealthResources = nullptr;
}

TEST_F(LoginTest, AnOldStyleRememberedPasswordIsStoredProtectedAgain) {
    // "$" + Base64 of "demo1234", as an older version wrote it.
    ASSERT_TRUE(WritePrivateProfileStringW(L"Login", L"LoginPassword", L"$ZGVtbzEyMzQ=",
                                           g_Config.m_strIniFile.c_str()));
    WritePrivateProfileStringW(L"Login", L"LoginAccount", L"demo", g_Config.m_strIniFile.c_str());
    WritePrivateProfileStringW(L"Login", L"RememberPassword", L"1", g_Config.m_strIniFile.c_str());
    WritePrivateProfileStringW(L"Login", L"AutoLoginWhenRun", L"1", g_Config.m_strIniFile.c_str());
    WritePrivateProfileStringW(L"Login", L"UserID", L"demo", g_Config.m_strIniFile.c_str());
    WritePrivateProfileStringW(L"Login", L"UserNo", L"10001", g_Config.m_strIniFile.c_str());
    g_Config.ReadLoginIni();
    ASSERT_EQ(L"demo1234", g_Config.m_strLoginPassword);
    CCommunication comm;
    // As the automatic login starts it, with the stored values.
    comm.m_strLoginAccount = g_Config.m_strLoginAccount;
    comm.m_strLoginPassword = g_Config.m_strLoginPassword;
    comm.m_bRememberPassword = g_Config.m_bRememberPassword;
    comm.m_bAutoLoginWhenRun = g_Config.m_bAutoLoginWhenRun;
    LogIn(comm);
    std::wstring strStored = IniText(L"LoginPassword");
    EXPECT_NE(L'$', strStored.empty() ? L'$' : strStored[0]) << "stored protected";
    EXPECT_EQ(L"demo1234", CConfig::UnprotectPassword(strStored));
}

TEST_F(LoginTest, LoadersOfADamagedDatabaseStopTheLoadingAtTheirStep) {
    // The loading runs on a database that went bad after the login's check.
    std::string good = ReadFileBytes(g_Config.m_strDefaultDBName);
    std::wstring strDB = m_folder.File(L"damaged.db");
    WriteBytes(strDB, Damaged(good, "header"));
    g_Config.m_strUserDBName = strDB;
    CMyDatabase database;
    database.Init();
    CMyDatabase* pOldDatabase = g_pMyDatabase;
    g_pMyDatabase = &database;
    CCommunication comm;
    g_pCommunication = &comm;
    CHealthElementSourceType sourceTypes;
    CHealthElementSource sources;
    CHealthElementType types;
    CHealthResources resources;
    struct {
        const wchar_t* szText;
        void** ppObject;
        void* pObject;
    } cases[] = {
        {L"加载用户基本信息", reinterpret_cast<void**>(&g_pUserInfo), m_env.m_pUser.get()},
        {L"加载健康来源类型信息", reinterpret_cast<void**>(&g_pHealthElementSourceType), &sourceTypes},
        {L"加载健康来源信息", reinterpret_cast<void**>(&g_pHealthElementSource), &sources},
        {L"加载健康元素类型信息", reinterpret_cast<void**>(&g_pHealthElementType), &types},
        {L"加载健康元素信息", reinterpret_cast<void**>(&g_pHealthResources), &resources},
    };
    CUserInfo* pOldUser = g_pUserInfo;
    for (auto& c : cases)
        *c.ppObject = nullptr;
    int nCount = 0;
    const struLoadStep* pSteps = GetLoadSteps(nCount);
    for (auto& c : cases) {
        *c.ppObject = c.pObject;
        EXPECT_EQ(-1, RunLoadSteps(pSteps, nCount)) << WideToCodePage(c.szText, CP_UTF8);
        EXPECT_EQ(std::wstring(c.szText) + L"...", comm.GetLoginRetMsg());
        *c.ppObject = nullptr;
    }
    EXPECT_TRUE(resources.StopWatch(5000));
    g_pUserInfo = pOldUser;
    g_pCommunication = nullptr;
    g_pMyDatabase = pOldDatabase;
}

namespace {

// "type name" of every table and index of a database, with its text.
std::wstring SchemaOf(const std::wstring& strDB) {
    return LoginTest::QueryText(strDB, L"select group_concat(type||' '||name||' '||coalesce(sql,''), '\n') from "
                                       L"(select * from sqlite_master order by name);");
}

std::wstring RowCount(const std::wstring& strDB, const std::wstring& strTable) {
    return LoginTest::QueryText(strDB, L"select count(*) from " + strTable + L";");
}

} // namespace

TEST_F(LoginTest, AnOlderUserDatabaseGetsTheNewTablesWithTheirRowsAndKeepsItsOwn) {
    CCommunication first;
    LogIn(first);
    std::wstring strDB = UserDB(L"demo");
    const std::wstring& strDefault = g_Config.m_strDefaultDBName;
    ASSERT_TRUE(Exec(strDB, L"insert into tConfig2 (ID, value) values ('marker', 'kept');"));
    // As an earlier version made it: seeded lists, a dictionary and tables
    // with indexes are not there yet.
    const wchar_t* const kLater[] = {L"tArticleOpList", L"tFocusArticleOpList", L"tArticle",
                                     L"tAlertList",     L"tAlertExpired",      L"tDictWeather",
                                     L"tRealWeather"};
    for (const wchar_t* szTable : kLater)
        ASSERT_TRUE(Exec(strDB, std::wstring(L"drop table ") + szTable + L";")) << szTable;
    std::wstring strUserRows = RowCount(strDB, L"tHealthElement");
    first.m_nLoginState = LOGIN_STATE_DONE;

    CCommunication again;
    LogIn(again);
    EXPECT_EQ(LOGIN_STATE_DONE, again.m_nLoginState.load());
    // The schema is the default's again, to the text; the user's rows stay.
    EXPECT_EQ(SchemaOf(strDefault), SchemaOf(strDB));
    for (const wchar_t* szTable : kLater) {
        SCOPED_TRACE(szTable);
        EXPECT_EQ(RowCount(strDefault, szTable), RowCount(strDB, szTable));
        EXPECT_TRUE(WaitForLog(L"upgraded: table " + std::wstring(szTable) + L" added"));
    }
    EXPECT_NE(L"0", RowCount(strDB, L"tArticleOpList")) << "the seeded list came along";
    EXPECT_NE(L"0", RowCount(strDB, L"tDictWeather"));
    EXPECT_EQ(L"-1", QueryText(strDB, L"select areaCodeNo from tRealWeather;")) << "its one seeded row";
    EXPECT_TRUE(WaitForLog(L"upgraded: index idxAlertListDate added"));
    EXPECT_EQ(L"kept", QueryText(strDB, L"select value from tConfig2 where ID='marker';"));
    EXPECT_EQ(strUserRows, RowCount(strDB, L"tHealthElement"));
    EXPECT_EQ(L"ok", QueryText(strDB, L"PRAGMA integrity_check;"));
    EXPECT_TRUE(FilesLike(FolderOf(strDB), L".damaged-").empty());
    EXPECT_EQ(0, TimesToldUser(m_host));

    // Nothing lacks any more: a further upgrade makes nothing.
    std::wstring strReason;
    EXPECT_EQ(0, CUserDatabaseFile::Upgrade(strDefault, strDB, strReason)) << strReason.size();
    // A default database that cannot be read is no fault of the user's file:
    // the upgrade cannot run now, and the file stays as it is.
    std::string before = ReadFileBytes(strDB);
    EXPECT_EQ(-2, CUserDatabaseFile::Upgrade(m_folder.File(L"missing.db"), strDB, strReason));
    EXPECT_EQ(before, ReadFileBytes(strDB));
}

TEST_F(LoginTest, AnUpgradeThatFailsHalfwayLeavesNothingMadeAndIsHandledAsDamage) {
    CCommunication first;
    LogIn(first);
    std::wstring strDB = UserDB(L"demo");
    const std::wstring& strDefault = g_Config.m_strDefaultDBName;
    // A lacking table (made first) and an index on a table of the user's that
    // has no column for it (made last, and failing).
    ASSERT_TRUE(Exec(strDB, L"drop table tAlertExpired;"));
    ASSERT_TRUE(Exec(strDB, L"drop table tAlertList;"));
    ASSERT_TRUE(Exec(strDB, L"create table tAlertList (alertNo INTEGER, alertDate TEXT);"));
    ASSERT_TRUE(Exec(strDB, L"insert into tAlertList values (7, '2026-12-01');"));
    std::string before = ReadFileBytes(strDB);

    std::wstring strReason;
    EXPECT_EQ(-1, CUserDatabaseFile::Upgrade(strDefault, strDB, strReason));
    EXPECT_NE(std::wstring::npos, strReason.find(L"idxAlertListDate")) << "the failing statement is named";
    EXPECT_EQ(before, ReadFileBytes(strDB)) << "rolled back whole";
    EXPECT_EQ(L"0", QueryText(strDB, L"select count(*) from sqlite_master where name='tAlertExpired';"));
    EXPECT_TRUE(WaitForLog(L"not upgraded: "));

    // At login the file is kept aside as it was and a sound one made.
    first.m_nLoginState = LOGIN_STATE_DONE;
    CRecordingLoginHost host;
    SetLoginHost(&host);
    CCommunication again;
    LogIn(again);
    SetLoginHost(&m_host);
    std::vector<std::wstring> kept = FilesLike(FolderOf(strDB), L".damaged-");
    ASSERT_EQ(1u, kept.size());
    EXPECT_EQ(before, ReadFileBytes(kept[0]));
    EXPECT_EQ(1, TimesToldUser(host));
    EXPECT_TRUE(WaitForLog(L"(upgrade failed: "));
    EXPECT_EQ(SchemaOf(strDefault), SchemaOf(strDB));
}
