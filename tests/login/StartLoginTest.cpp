// The start-up's login step (StartLogin) with the real login window and the
// real login thread against the test server: an automatic login starts the
// window hidden and logs in once the page is up; otherwise the window is
// shown and nothing is sent; a window whose page never loads (its thread
// ends) starts no login.
#include "tests/login/LoginFixture.h"

#include "core/Halvora.h"
#include "tests/common/WaitFor.h"
#include "ui/ContentLoader.h"
#include "ui/LoginWin.h"

#include <memory>

namespace {

class StartLoginTest : public LoginLinkTest {
protected:
    void SetUp() override {
        LoginLinkTest::SetUp();
        g_pCommunication = m_pComm.get();
        CContentLoader::SetContentRoot(WindowsPathOf(HALVORA_SOURCE_DIR));
    }
    void TearDown() override {
        EndWindow();
        KeepLinkBeyondTest();
        CContentLoader::SetContentRoot(L"");
        LoginLinkTest::TearDown();
    }

    // A fresh login window as start-up makes it, off the screen.
    void NewWindow(bool bPageThere) {
        EndWindow();
        m_pWin.reset(new CLoginWin());
        std::wstring strPage =
            bPageThere ? L"\\content\\user-login\\default.htm" : L"\\content\\no-such-page.htm";
        m_pWin->m_strPagePath = WindowsPathOf(HALVORA_SOURCE_DIR) + strPage;
        m_pWin->m_bMessageOnly = true;
        SetLoginHost(&m_env.m_host);
        g_pLoginWin = m_pWin.get();
    }
    void EndWindow() {
        if (m_pWin && m_pWin->m_hWnd)
            SendMessageW(m_pWin->m_hWnd, WM_QUIT, 0, 0);
        if (m_pWin) {
            EXPECT_TRUE(WaitFor([&] { return m_pWin->IsThreadEnded(); }));
        }
        g_pLoginWin = nullptr;
        m_pWin.reset();
    }
    size_t LoginRequests() { return CountCommand(COMMAND_USERLOGIN); }

    std::unique_ptr<CLoginWin> m_pWin;
};

TEST_F(StartLoginTest, AutomaticLoginOnlyWhenCompleteAndOnlyOnceThePageIsUp) {
    struct Case {
        const char* szName;
        bool bAutoLogin;
        const wchar_t* szUserID;
        int nUserNo;
        bool bPageThere;
        bool bLogsIn; // the window starts hidden and the login thread runs
    } cases[] = {
        {"complete stored login", true, L"10001", 10001, true, true},
        {"automatic login switched off", false, L"10001", 10001, true, false},
        {"no user number", true, L"10001", 0, true, false},
        {"no user id", true, L"", 10001, true, false},
        {"the login page never loads", true, L"10001", 10001, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        g_Config.m_bAutoLoginWhenRun = c.bAutoLogin;
        g_Config.m_strLoginAccount = L"demo";
        g_Config.m_strLoginPassword = L"demo1234";
        g_Config.m_strUserID = c.szUserID;
        g_Config.m_nUserNo = c.nUserNo;
        m_pComm->m_nLoginState = LOGIN_STATE_NONE;
        size_t nRequestsBefore = LoginRequests();
        NewWindow(c.bPageThere);

        int nState = StartLogin();

        EXPECT_EQ(nState == 2, c.bPageThere) << nState;
        EXPECT_EQ(m_pWin->IsThreadEnded(), !c.bPageThere);
        // An automatic login keeps the window hidden (it shows itself only
        // when the login fails); the user's login needs it shown.
        EXPECT_EQ(m_pWin->m_bVisible, !(c.bAutoLogin && c.nUserNo > 0 && c.szUserID[0]));
        // The login thread is under way the moment StartLogin returns.
        EXPECT_EQ(m_pComm->m_nLoginState.load() != LOGIN_STATE_NONE, c.bLogsIn);
        if (c.bLogsIn) {
            EXPECT_TRUE(WaitFor([&] { return LoginRequests() == nRequestsBefore + 1; }));
            EXPECT_EQ(m_pComm->GetLoginAccount(), L"demo");
            EXPECT_TRUE(WaitFor([&] { return m_pComm->m_nLoginState.load() != LOGIN_STATE_RUNNING; }));
        } else {
            EXPECT_EQ(LoginRequests(), nRequestsBefore);
        }
    }
}

} // namespace
