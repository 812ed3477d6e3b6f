// The login reply: its cases as a table (success, wrong password, forced
// update, a server message, a refused re-login, an unsafe user id), the
// user's files, the INI section "Login" and the second login of a user.
#include "tests/login/LoginFixture.h"

#include "health/HealthResources.h"
#include "server/Communication.h"
#include "server/SyncTables.h"

namespace {

struct struReplyCase {
    const char* szName;
    std::wstring strReply;
    int nMode;
    int nState;           // login state afterwards
    int nCode;            // loginRet_retCode afterwards
    std::wstring strMsg;  // loginRet_retMsg afterwards
    std::wstring strCall; // a host call that must have happened ("" none)
    bool bUserFiles;      // the user's database exists afterwards
};

// The values StartLoginThread stores, without its thread.
void SetLoginValues(CCommunication& comm, const std::wstring& strAccount, const std::wstring& strPassword,
                    bool bRemember, bool bAutoLogin) {
    comm.m_strLoginAccount = strAccount;
    comm.m_strLoginPassword = strPassword;
    comm.m_bRememberPassword = bRemember;
    comm.m_bAutoLoginWhenRun = bAutoLogin;
}

} // namespace

TEST_F(LoginTest, ReplyCasesDecideStateMessageAndProgramEnd) {
    const struReplyCase cases[] = {
        {"success", MakeLoginReply(0, L"登录成功"), 1, LOGIN_STATE_DONE, 0, L"登录成功", L"LoadUserData",
         true},
        {"re-login success", MakeLoginReply(0, L"登录成功"), 2, LOGIN_STATE_DONE, 0, L"登录成功",
         L"LoadUserData", true},
        {"wrong password", MakeLoginReply(-1, L"用户名或密码错误"), 1, LOGIN_STATE_FAILED, -1,
         L"用户名或密码错误", L"ShowLoginStatus", false},
        {"server message", MakeLoginReply(-3, L"账号已停用"), 1, LOGIN_STATE_FAILED, -3, L"账号已停用",
         L"ShowLoginStatus", false},
        {"forced update", MakeLoginReply(-4, L"请升级到新版本"), 1, LOGIN_STATE_RUNNING, -4,
         L"请升级到新版本", L"EndForUpdate:请升级到新版本|http://update.example/", false},
        {"refused re-login", MakeLoginReply(-1, L"用户名或密码错误"), 2, LOGIN_STATE_FAILED, -1,
         L"用户名或密码错误", L"EndProgram", false},
        {"unsafe user id", MakeLoginReply(0, L"登录成功", 101010100, 10001, L"..\\evil"), 1,
         LOGIN_STATE_FAILED, 0, L"登录失败---通讯数据错误。", L"ShowLoginStatus", false},
        {"user id with a slash", MakeLoginReply(0, L"登录成功", 101010100, 10001, L"a/b"), 1,
         LOGIN_STATE_FAILED, 0, L"登录失败---通讯数据错误。", L"ShowLoginStatus", false},
    };
    for (const struReplyCase& c : cases) {
        SCOPED_TRACE(c.szName);
        CRecordingLoginHost host;
        SetLoginHost(&host);
        CCommunication comm;
        comm.m_strUpdateHtml = L"http://update.example/";
        comm.m_nLoginState = LOGIN_STATE_RUNNING;
        EXPECT_EQ(0, comm.LoginBussProc(c.strReply, c.nMode));
        EXPECT_EQ(c.nState, comm.m_nLoginState.load());
        EXPECT_EQ(c.nCode, comm.GetLoginRetCode());
        EXPECT_EQ(c.strMsg, comm.GetLoginRetMsg());
        if (!c.strCall.empty()) {
            EXPECT_TRUE(host.Saw(c.strCall)) << host.Calls().size();
        }
        EXPECT_EQ(c.bUserFiles, GetFileAttributesW(UserDB(L"demo").c_str()) != INVALID_FILE_ATTRIBUTES);
        if (c.nState == LOGIN_STATE_DONE) {
            EXPECT_FALSE(host.Saw(L"EndProgram"));
            EXPECT_FALSE(host.Saw(L"ShowLoginStatus"));
        }
        if (c.nState != LOGIN_STATE_DONE) {
            EXPECT_FALSE(host.Saw(L"LoadUserData"));
        }
        if (c.nCode == -4) {
            EXPECT_EQ(L"HideLoginWindow", host.Calls().front());
        }
        SetLoginHost(&m_host);
        DeleteFileW(UserDB(L"demo").c_str());
        RemoveDirectoryW((m_folder.Path() + L"/nimbo_demo").c_str());
    }
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((m_folder.Path() + L"/nimbo_..\\evil").c_str()));
}

TEST_F(LoginTest, FirstLoginMakesTheUserDatabaseAndTheSecondReusesIt) {
    {
        CCommunication comm;
        SetLoginValues(comm, L"demo", L"demo1234", true, false);
        ASSERT_EQ(0, comm.LoginBussProc(MakeLoginReply(0, L"登录成功"), 1));
        EXPECT_TRUE(comm.m_bNewDB);
        EXPECT_EQ(UserDB(L"demo"), g_Config.m_strUserDBName);
        EXPECT_EQ(10001, comm.m_nLoginRetUserNo.load());
        EXPECT_EQ(101010100, comm.GetAreaCodeNo());
        // The user's record followed the reply into the user's database.
        EXPECT_EQ(L"10001", QueryText(UserDB(L"demo"), L"select userNo from tUser;"));
        EXPECT_EQ(L"", QueryText(UserDB(L"demo"), L"select userPass from tUser;"));
        EXPECT_EQ(10001, g_pUserInfo->GetUserInfo().userNo);
        // The new area code went to the default database once.
        EXPECT_EQ(L"101010100", QueryText(g_Config.m_strDefaultDBName,
                                          L"select value from tConfig2 where ID='AreaCodeNo';"));
    }
    ASSERT_TRUE(Exec(UserDB(L"demo"), L"insert into tConfig2 (ID, value) values ('marker', 'kept');"));
    // The first login's work completed: its values' reply was applied.
    CHealthResources resources;
    g_pHealthResources = &resources;
    CSyncTables().ApplyReply(COMMAND_QUEST_HEALTHELEMENTVALUE, L"-99999\x02");
    g_pHealthResources = nullptr;
    CCommunication again;
    ASSERT_EQ(0, again.LoginBussProc(MakeLoginReply(0, L"登录成功"), 1));
    EXPECT_FALSE(again.m_bNewDB);
    EXPECT_EQ(L"kept", QueryText(UserDB(L"demo"), L"select value from tConfig2 where ID='marker';"));
}

TEST_F(LoginTest, RememberFlagDecidesTheStoredLoginKeys) {
    CCommunication comm;
    SetLoginValues(comm, L"demo", L"demo1234", true, true);
    ASSERT_EQ(0, comm.LoginBussProc(MakeLoginReply(0, L"登录成功"), 1));
    EXPECT_EQ(L"demo", IniText(L"LoginAccount"));
    EXPECT_EQ(L"demo", IniText(L"UserID"));
    EXPECT_EQ(L"10001", IniText(L"UserNo"));
    EXPECT_EQ(L"1", IniText(L"RememberPassword"));
    EXPECT_EQ(L"1", IniText(L"AutoLoginWhenRun"));
    std::wstring strStored = IniText(L"LoginPassword");
    EXPECT_NE(std::wstring::npos, strStored.find_first_not_of(L' '));
    EXPECT_EQ(std::wstring::npos, strStored.find(L"demo1234")) << "the password is stored only protected";
    EXPECT_EQ(L"demo1234", CConfig::UnprotectPassword(strStored));

    CCommunication off;
    SetLoginValues(off, L"demo", L"demo1234", false, false);
    ASSERT_EQ(0, off.LoginBussProc(MakeLoginReply(0, L"登录成功"), 1));
    EXPECT_EQ(L"", IniText(L"LoginPassword"));
    EXPECT_EQ(L"", IniText(L"UserID"));
    EXPECT_EQ(L"", IniText(L"UserNo"));
    EXPECT_EQ(L"0", IniText(L"RememberPassword"));
}

TEST_F(LoginTest, AreaCodeBelowOneKeepsTheConfiguredDefault) {
    g_Config.m_nAreaCodeNo = 55;
    CCommunication comm;
    comm.m_nLoginRetAreaCodeNo = 55;
    ASSERT_EQ(0, comm.LoginBussProc(MakeLoginReply(0, L"登录成功", 0), 1));
    EXPECT_EQ(55, comm.GetAreaCodeNo());
    EXPECT_EQ(L"-1",
              QueryText(g_Config.m_strDefaultDBName, L"select value from tConfig2 where ID='AreaCodeNo';"));
}

TEST_F(LoginTest, FailedLoadingShowsTheLoginWindow) {
    m_host.m_nLoadResult = -1;
    CCommunication comm;
    ASSERT_EQ(0, comm.LoginBussProc(MakeLoginReply(0, L"登录成功"), 1));
    EXPECT_TRUE(m_host.Saw(L"ShowLoadFailed"));
}

TEST(UserIDRule, OnlySafeNamesNameFiles) {
    const struct {
        const wchar_t* szID;
        bool bSafe;
    } cases[] = {{L"demo", true},  {L"user_01.a-b", true}, {L"", false},     {L".", false},
                 {L"..", false},   {L"../x", false},       {L"a\\b", false}, {L"a:b", false},
                 {L"用户", false}, {L"a b", false},        {L"...", true}};
    for (const auto& c : cases)
        EXPECT_EQ(c.bSafe, CCommunication::IsSafeUserID(c.szID)) << c.szID;
    EXPECT_TRUE(CCommunication::IsSafeUserID(std::wstring(64, L'a')));
    EXPECT_FALSE(CCommunication::IsSafeUserID(std::wstring(65, L'a')));
}
