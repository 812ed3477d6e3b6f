// The login and logout exchanges against the test server: the demo account
// logs in through the wire into a fresh user database, a wrong password
// brings the server's message, a missing connection fails at once and
// leaves the next attempt possible, and the shutdown's logout reaches the
// server with the user's number.
#include "tests/login/LoginFixture.h"

#include "tests/common/WaitFor.h"
#include "ui/ShellServices.h"

namespace {

class LoginWireTest : public LoginLinkTest {
protected:
    void SetUp() override {
        LoginLinkTest::SetUp();
        m_pComm->m_nLoginRetUserNo = -1;
    }
};

} // namespace

TEST_F(LoginWireTest, DemoAccountLogsInAndTheShutdownLogsOut) {
    EXPECT_EQ(0, m_pComm->UserLogin_syn(L"demo", L"demo1234"));
    EXPECT_EQ(LOGIN_STATE_DONE, m_pComm->m_nLoginState.load());
    EXPECT_EQ(10001, m_pComm->m_nLoginRetUserNo.load());
    EXPECT_EQ(L"demo", m_pComm->GetLoginRetUserID());
    EXPECT_TRUE(m_env.m_host.Saw(L"LoadUserData"));
    std::wstring strDB = UserDBIn(m_env.m_folder.Path(), L"demo");
    EXPECT_EQ(strDB, g_Config.m_strUserDBName);
    EXPECT_EQ(L"10001", LoginTest::QueryText(strDB, L"select userNo from tUser;"));
    EXPECT_EQ(L"演示用户", LoginTest::QueryText(strDB, L"select userRegName from tUser;"));

    // The shell's logout at shutdown goes through the link it finds.
    g_pCommunication = m_pComm.get();
    EXPECT_GT(ShellLogout(), 0);
    ASSERT_EQ(1u, CountCommand(COMMAND_USERLOGOUT));
    for (const struServerRequest& r : m_primary.Requests())
        if (r.nCommand == COMMAND_USERLOGOUT) {
            EXPECT_EQ(0u, r.strPayload.find("10001\x02"));
        }
}

TEST_F(LoginWireTest, WrongPasswordShowsTheServersMessage) {
    EXPECT_EQ(-1, m_pComm->UserLogin_syn(L"demo", L"wrong"));
    EXPECT_EQ(LOGIN_STATE_FAILED, m_pComm->m_nLoginState.load());
    EXPECT_EQ(L"用户名或密码错误", m_pComm->GetLoginRetMsg());
    EXPECT_TRUE(m_env.m_host.Saw(L"ShowLoginStatus"));
    EXPECT_FALSE(m_env.m_host.Saw(L"LoadUserData"));
}

TEST_F(LoginWireTest, NoConnectionFailsAtOnceAndTheNextAttemptRuns) {
    m_host.m_bConnected = false;
    EXPECT_EQ(0, m_pComm->UserLogin_syn(L"demo", L"demo1234"));
    EXPECT_EQ(LOGIN_STATE_FAILED, m_pComm->m_nLoginState.load());
    EXPECT_EQ(-1, m_pComm->GetLoginRetCode());
    EXPECT_EQ(L"登录失败---通讯失败。", m_pComm->GetLoginRetMsg());
    EXPECT_TRUE(m_env.m_host.Saw(L"ShowLoginStatus"));
    EXPECT_EQ(0u, m_primary.RequestCount());

    // The page's next attempt is accepted and reaches the server.
    m_host.m_bConnected = true;
    ASSERT_EQ(0, m_pComm->PageLogin(L"demo", L"demo1234", false, false));
    ASSERT_TRUE(WaitFor([&] { return m_pComm->m_nLoginState.load() == LOGIN_STATE_DONE; }));
    EXPECT_EQ(1u, CountCommand(COMMAND_USERLOGIN));
    KeepLinkBeyondTest();
}

TEST_F(LoginWireTest, LogoutWithoutConnectionSendsNothing) {
    m_pComm->m_nLoginRetUserNo = 10001;
    m_host.m_bConnected = false;
    EXPECT_LT(m_pComm->UserLogout_syn(), 1);
    EXPECT_EQ(0u, m_primary.RequestCount());
}

TEST_F(LoginWireTest, AnINIWithoutServerAddressSaysSoInsteadOfBlamingTheNetwork) {
    std::string junk;
    for (int i = 0; i < 3000; ++i)
        junk += static_cast<char>((i * 131 + 7) % 256);
    struct {
        const char* szName;
        std::string strBytes;
    } cases[] = {{"empty", ""}, {"junk", junk}, {"no Login section", "[Other]\r\nLoginURL=127.0.0.1\r\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        std::wstring strIni = m_env.m_folder.File(L"Nimbo10.ini");
        DeleteFileW(strIni.c_str());
        HANDLE hFile = CreateFileW(strIni.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD nWritten = 0;
        WriteFile(hFile, c.strBytes.data(), static_cast<DWORD>(c.strBytes.size()), &nWritten, nullptr);
        CloseHandle(hFile);
        g_Config.ReadLoginIni();
        // As start-up hands the configuration to the link.
        m_pComm->SetServerAddr(g_Config.m_strLoginURL, g_Config.m_strLoginPort, g_Config.m_nSocketType, 1500);
        m_pComm->SetServerAddrBak(g_Config.m_strLoginURLBak, g_Config.m_strLoginPortBak,
                                  g_Config.m_nSocketTypeBak, 1500);
        size_t nBefore = m_primary.RequestCount() + m_backup.RequestCount();
        EXPECT_EQ(0, m_pComm->UserLogin_syn(L"demo", L"demo1234"));
        EXPECT_EQ(LOGIN_STATE_FAILED, m_pComm->m_nLoginState.load());
        EXPECT_EQ(L"登录失败---未设置服务器地址，请检查配置文件Nimbo10.ini。", m_pComm->GetLoginRetMsg());
        EXPECT_TRUE(m_env.m_host.Saw(L"ShowLoginStatus"));
        EXPECT_EQ(nBefore, m_primary.RequestCount() + m_backup.RequestCount()) << "nothing went out";
    }
    // A configured backup alone is enough to try.
    m_pComm->SetServerAddrBak(L"127.0.0.1", m_backup.PortText(), 1, 1500);
    m_pComm->UserLogin_syn(L"demo", L"demo1234");
    EXPECT_NE(L"登录失败---未设置服务器地址，请检查配置文件Nimbo10.ini。", m_pComm->GetLoginRetMsg());
}
