// The server's replies against the program's own tables, end to end: the
// demo account logs in through the test server into a fresh user database,
// the heartbeat's catch-up fills the real catalogues and the element
// dictionary, and then the replies that store local data are checked in the
// user database itself: the value confirmation (4436), a re-login in the same
// run (no second new-database work over values not yet uploaded), and the
// profile upload (4197).
#include "tests/login/LoginFixture.h"
#include "tests/server/ServerLinkFixture.h"

#include "core/global.h"
#include "health/HealthElementSource.h"
#include "health/HealthElementSourceType.h"
#include "health/HealthElementType.h"
#include "health/HealthLink.h"
#include "health/HealthResources.h"
#include "tests/common/WaitFor.h"

namespace {

// The program's loading as far as these replies need it: the database layer
// and, once, the element types of the user database.
class CLoadingLoginHost : public CRecordingLoginHost {
public:
    int LoadUserData() override {
        int nResult = CRecordingLoginHost::LoadUserData();
        if (!m_bLoaded.exchange(true) && g_pHealthElementType)
            g_pHealthElementType->LoadFromDB();
        return nResult;
    }
    std::atomic<bool> m_bLoaded{false};
};

class ServerStoreTest : public LoginLinkTest {
protected:
    void BeforeLink() override {
        SetLoginHost(&m_loadingHost);
        g_pHealthElementSourceType = &m_sourceTypes;
        g_pHealthElementSource = &m_sources;
        g_pHealthElementType = &m_types;
        g_pHealthResources = &m_health;
        SetHealthLink(nullptr); // the program's link: uploads go to the server
    }
    void SetUp() override {
        LoginLinkTest::SetUp();
        m_pComm->SetSyncTables(nullptr); // the program's own tables
        m_pComm->m_nLoginRetUserNo = -1;
        g_pCommunication = m_pComm.get();
    }
    void TearDown() override {
        if (m_pComm)
            m_pComm->StopSocketThreads(5000);
        g_pHealthResources = nullptr;
        g_pHealthElementType = nullptr;
        g_pHealthElementSource = nullptr;
        g_pHealthElementSourceType = nullptr;
        LoginLinkTest::TearDown();
    }

    // The demo account's first login, and the catch-up it starts.
    void LoginAndCatchUp() {
        ASSERT_EQ(0, m_pComm->UserLogin_syn(L"demo", L"demo1234"));
        ASSERT_EQ(LOGIN_STATE_DONE, m_pComm->m_nLoginState.load());
        ASSERT_TRUE(WaitFor([this] { return m_health.FindHealthElement(L"weight") != nullptr; }, 20000));
        ASSERT_TRUE(WaitIdle(20000));
    }
    std::wstring Query(const std::wstring& strSql) { return LoginTest::QueryText(UserDB(), strSql); }
    std::wstring UserDB() { return UserDBIn(m_env.m_folder.Path(), L"demo"); }
    CLoadingLoginHost m_loadingHost;
    CHealthElementSourceType m_sourceTypes;
    CHealthElementSource m_sources;
    CHealthElementType m_types;
    CHealthResources m_health;
};

} // namespace

TEST_F(ServerStoreTest, ConfirmedUploadMarksTheElementsRowSynced) {
    LoginAndCatchUp();
    ASSERT_EQ(0, m_health.SetHealthElementValueNo(L"weight", 655, true, false));
    // The server stored the upload and confirmed it: row and record say so.
    ASSERT_TRUE(WaitFor([this] { return m_data.CountUploads(COMMAND_ELEMENTVALUE_DATA) == 1; }));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(L"655", Query(L"select valueNo from tHealthElement where healthElementID='weight';"));
    EXPECT_EQ(L"0", Query(L"select syncNo from tHealthElement where healthElementID='weight';"));
    struHealthElementW record;
    ASSERT_TRUE(m_health.GetHealthElementCopy(L"weight", record));
    EXPECT_EQ(0, record.syncNo);
}

TEST_F(ServerStoreTest, ReloginInTheSameRunKeepsAValueNotYetUploaded) {
    LoginAndCatchUp();
    EXPECT_EQ(1u, CountCommand(COMMAND_QUEST_HEALTHELEMENTVALUE));
    // The server holds an older weight and turns down the upload of a new
    // one, which so waits for upload with syncNo 1.
    ASSERT_TRUE(m_data.Exec("insert or replace into tElementValue values (10001,'weight',600,'60.0',0,"
                            "'2012-03-01 08:00:00');"));
    m_primary.AddStep(ReplyStep("-1\x02busy\x02", COMMAND_ELEMENTVALUE_DATA));
    ASSERT_EQ(0, m_health.SetHealthElementValueNo(L"weight", 655, true, false));
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(L"1", Query(L"select syncNo from tHealthElement where healthElementID='weight';"));
    ASSERT_TRUE(LoginTest::Exec(UserDB(), L"update tHealthElement set modifyTime='kept';"));

    // The heartbeat's re-login: its reply is no first login.
    ASSERT_EQ(0, m_pComm->UserLogin_asyn(L"demo", L"demo1234"));
    ASSERT_TRUE(WaitFor([this] { return CountCommand(COMMAND_USERLOGIN) == 2; }));
    ASSERT_TRUE(WaitIdle(20000));
    EXPECT_EQ(1u, CountCommand(COMMAND_QUEST_HEALTHELEMENTVALUE));
    EXPECT_EQ(L"655", Query(L"select valueNo from tHealthElement where healthElementID='weight';"));
    EXPECT_EQ(L"1", Query(L"select syncNo from tHealthElement where healthElementID='weight';"));
    EXPECT_EQ(L"0", Query(L"select count(*) from tHealthElement where modifyTime<>'kept';"));
    EXPECT_EQ(655, m_health.GetHealthElementValueNo(L"weight"));
}

TEST_F(ServerStoreTest, ProfileUploadAfterARealLoginIsStoredInTheUsersDatabase) {
    LoginAndCatchUp();
    EXPECT_EQ(L"10001", Query(L"select userNo from tUserExp;"));
    CScriptValue map = CScriptValue::MakeMap();
    map.SetItem(L"userRegName", CScriptValue(L"新名字"));
    map.SetItem(L"userPhone", CScriptValue(L"010-1234"));
    map.SetItem(L"userSex", CScriptValue(L"2"));
    ASSERT_EQ(0, g_pUserInfo->UpdateUserInfo(map));
    ASSERT_TRUE(WaitFor([] { return !g_pUserInfo->IsUpdatePending(); }));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(0, g_pUserInfo->GetUpdateRetCode());
    EXPECT_EQ(L"新名字", Query(L"select userRegName from tUser;"));
    EXPECT_EQ(L"010-1234", Query(L"select userPhone from tUserExp where userNo=10001;"));
    EXPECT_EQ(L"2", Query(L"select userSex from tUserExp where userNo=10001;"));
}

TEST(ProfileUploadReply, AProfileRowOfNoUserIsAFailureNotSuccess) {
    CLoginEnvironment env;
    env.SetUp(true);
    {
        ASSERT_TRUE(LoginTest::Exec(g_Config.m_strUserDBName, L"update tUser set userNo=10001;"));
        g_pUserInfo->ReadUserFromDB();
        g_pCommunication = nullptr;
        CScriptValue map = CScriptValue::MakeMap();
        map.SetItem(L"userPhone", CScriptValue(L"010-1234"));
        ASSERT_EQ(0, g_pUserInfo->UpdateUserInfo(map));
        // tUserExp still carries the default database's userNo -1.
        const std::wstring kSep(1, FIELD_SEPARATOR);
        EXPECT_LT(g_pUserInfo->UserInfoUp_BussDataProc(L"0" + kSep + L"修改成功" + kSep + L"5" + kSep + L"3" +
                                                       kSep),
                  0);
        EXPECT_EQ(L"", LoginTest::QueryText(g_Config.m_strUserDBName, L"select userPhone from tUserExp;"));
        EXPECT_NE(L"5", LoginTest::QueryText(g_Config.m_strUserDBName, L"select syncNo from tUser;"));
    }
    env.TearDown();
}
