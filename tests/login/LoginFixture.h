// The login tests' fixture: a fresh install folder in a temporary folder
// (the default database and an INI file of its own) as the configuration's
// work folder, one database layer for the run, a fresh user record in
// g_pUserInfo and a login host that records what the login asks of the
// program.
#pragma once

#include "core/Config.h"
#include "core/MyDatabase.h"
#include "server/LoginHost.h"
#include "server/userInfo.h"
#include "tests/common/TempFolder.h"
#include "tests/server/ServerLinkFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CRecordingLoginHost : public CLoginHost {
public:
    void ShowLoginStatus() override { Note(L"ShowLoginStatus"); }
    void HideLoginWindow() override { Note(L"HideLoginWindow"); }
    void ShowLoadFailed() override { Note(L"ShowLoadFailed"); }
    void EndForUpdate(const std::wstring& strMsg, const std::wstring& strUrl) override {
        Note(L"EndForUpdate:" + strMsg + L"|" + strUrl);
    }
    void EndProgram() override { Note(L"EndProgram"); }
    void TellUser(const std::wstring& strMsg) override { Note(L"TellUser:" + strMsg); }
    // As the program's loading does first: the database layer on the user's database.
    int LoadUserData() override;
    void ReloadUserConfig() override { Note(L"ReloadUserConfig"); }

    std::vector<std::wstring> Calls();
    bool Saw(const std::wstring& strCall);
    void Note(const std::wstring& strCall);

    int m_nLoadResult = 0;

private:
    std::mutex m_cs;
    std::vector<std::wstring> m_vecCalls;
};

// The environment itself, for fixtures of other bases.
class CLoginEnvironment {
public:
    // bInitDatabase: the database layer starts on the work folder's copy at
    // once; else the (recorded) post-login loading starts it on the user's.
    void SetUp(bool bInitDatabase);
    void TearDown();

    std::unique_ptr<CMyDatabase> m_pDatabase;

    CTempFolder m_folder;
    CRecordingLoginHost m_host;
    std::unique_ptr<CUserInfo> m_pUser;
    CLoginHost* m_pOldHost = nullptr;
};

class LoginTest : public ::testing::Test {
protected:
    void SetUp() override { m_env.SetUp(InitDatabaseAtOnce()); }
    virtual bool InitDatabaseAtOnce() { return false; }
    void TearDown() override { m_env.TearDown(); }

    std::wstring IniText(const wchar_t* szKey);
    // Runs SQL on a database file directly; the first column of the first row.
public:
    static std::wstring QueryText(const std::wstring& strDB, const std::wstring& strSql);
    static bool Exec(const std::wstring& strDB, const std::wstring& strSql);
    // The user database of a user id in the work folder.
    std::wstring UserDB(const std::wstring& strUserID);

    CLoginEnvironment m_env;
    CTempFolder& m_folder = m_env.m_folder;
    CRecordingLoginHost& m_host = m_env.m_host;
};

// The login tests against the test server: the login environment made before
// the server link (the link reads the configuration when it is made) and
// ended after it.
class LoginLinkTest : public ServerLinkTest {
protected:
    void SetUp() override {
        m_env.SetUp(false);
        BeforeLink();
        ServerLinkTest::SetUp();
    }
    void TearDown() override {
        g_pCommunication = nullptr;
        ServerLinkTest::TearDown();
        m_env.TearDown();
    }
    // What a test sets in the configuration or the globals before the link is made.
    virtual void BeforeLink() {}
    // Ends the link's threads and keeps the link until the process ends: a
    // login thread may still be on its way out after its last state change,
    // and the link outlives it, as the program's does.
    void KeepLinkBeyondTest() {
        g_pCommunication = nullptr;
        if (m_pComm) {
            m_pComm->StopSocketThreads(5000);
            m_pComm.release();
        }
    }
    // How many requests of a command the primary server received.
    size_t CountCommand(int nCommand) {
        size_t n = 0;
        for (const struServerRequest& r : m_primary.Requests())
            n += r.nCommand == nCommand ? 1 : 0;
        return n;
    }

    CLoginEnvironment m_env;
};

// The user database of a user id in a work folder.
std::wstring UserDBIn(const std::wstring& strWorkDir, const std::wstring& strUserID);

// A login reply text: code, message, area, area code, address note, a
// number, user number, user id, then the 26 user fields of the test server's
// demo account (with the given user number and id).
std::wstring MakeLoginReply(int nCode, const std::wstring& strMsg, int nAreaCodeNo = 101010100,
                            int nUserNo = 10001, const std::wstring& strUserID = L"demo", int nSyncNo = 1);
// The 26 user fields of a user-record reply (4208).
std::wstring MakeUserRecord(int nUserNo, int nGroupNo, int nSyncNo);
