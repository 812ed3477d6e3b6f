// The login page in the login window against the test server: a wrong
// password shows the server's message on the page, the page's next attempt
// logs in, the remembered password reaches the server while the page only
// ever holds its mask, and the close button after the login hides the window.
// On the screen, with real keys: Tab and Shift+Tab go through the page's
// fields and buttons, and Enter in the password field logs in; the first
// click on the inactive window's close box acts.
#include "tests/login/LoginFixture.h"

#include "core/Halvora.h"
#include "core/WindowThreadCall.h"
#include "tests/common/RealInput.h"
#include "tests/common/WaitFor.h"
#include "ui/ContentLoader.h"
#include "ui/LoginWin.h"
#include "ui/UIThreadList.h"

#include <atomic>
#include <thread>

namespace {

// Records, and delivers the status to the login window as the program does.
class CPostingLoginHost : public CRecordingLoginHost {
public:
    void ShowLoginStatus() override {
        Note(L"ShowLoginStatus");
        CLoginHost::ShowLoginStatus();
    }
};

class LoginPageTest : public LoginLinkTest {
protected:
    void BeforeLink() override {
        g_Config.m_strLoginAccount = L"demo";
        g_Config.m_strLoginPassword = RememberedPassword();
    }
    void SetUp() override {
        LoginLinkTest::SetUp();
        m_pComm->m_nLoginRetUserNo = -1;
        g_pCommunication = m_pComm.get();
        CContentLoader::SetContentRoot(WindowsPathOf(HALVORA_SOURCE_DIR));
        m_pWin.reset(new CLoginWin());
        m_pWin->m_strPagePath = WindowsPathOf(HALVORA_SOURCE_DIR) + L"\\content\\user-login\\default.htm";
        m_pWin->m_bMessageOnly = !OnScreen();
        // The window brought the program's host; this test's records too.
        SetLoginHost(&m_loginHost);
        g_pLoginWin = m_pWin.get();
        ASSERT_EQ(0, m_pWin->StartWin());
        ASSERT_TRUE(WaitFor([&] { return m_pWin->GetWinState() == 2 || m_pWin->IsThreadEnded(); }));
        ASSERT_EQ(2, m_pWin->GetWinState());
    }
    void TearDown() override {
        if (m_pWin && m_pWin->m_hWnd)
            SendMessageW(m_pWin->m_hWnd, WM_QUIT, 0, 0);
        if (m_pWin) {
            EXPECT_TRUE(WaitFor([&] { return m_pWin->IsThreadEnded(); }));
        }
        g_pLoginWin = nullptr;
        KeepLinkBeyondTest();
        CContentLoader::SetContentRoot(L"");
        LoginLinkTest::TearDown();
    }
    virtual std::wstring RememberedPassword() { return L""; }
    // The window on the test display (for real input) instead of message-only.
    virtual bool OnScreen() const { return false; }

    // Runs script on the page, on the window's thread; the result as text.
    std::wstring Page(const std::wstring& strScript) {
        CScriptValue result;
        EXPECT_TRUE(CWindowThreadCall::Run(
            m_pWin->m_hWnd, [&] { SciterEvalScript(m_pWin->GetRootElement(), strScript.c_str(), &result); },
            5000));
        return result.IsString() ? result.GetString() : result.ToString();
    }
    void Type(const wchar_t* szAccount, const wchar_t* szPassword) {
        Page(std::wstring(L"document.$('#login_account').value = '") + szAccount +
             L"'; document.$('#login_password').value = '" + szPassword + L"'; true");
    }
    bool WaitStatus(const std::wstring& strText) {
        return WaitFor([&] { return Page(L"document.$('#login_status').text") == strText; });
    }
    std::vector<std::string> LoginPayloads() {
        std::vector<std::string> out;
        for (const struServerRequest& r : m_primary.Requests())
            if (r.nCommand == COMMAND_USERLOGIN)
                out.push_back(r.strPayload);
        return out;
    }

    CPostingLoginHost m_loginHost;
    std::unique_ptr<CLoginWin> m_pWin;
};

// The login window on the screen, in front, taking real keys and clicks.
class LoginScreenTest : public LoginPageTest {
protected:
    bool OnScreen() const override { return true; }
    void SetUp() override {
        LoginPageTest::SetUp();
        ASSERT_TRUE(CWindowThreadCall::Run(
            m_pWin->m_hWnd,
            [&] {
                m_pWin->Show(true);
                SetWindowPos(m_pWin->m_hWnd, HWND_TOPMOST, 8, 8, 0, 0, SWP_NOSIZE);
            },
            5000));
        ASSERT_TRUE(WaitFor([&] {
            CWindowThreadCall::Run(
                m_pWin->m_hWnd, [&] { SetForegroundWindow(m_pWin->m_hWnd); }, 5000);
            return GetForegroundWindow() == m_pWin->m_hWnd;
        }));
    }
    // The id of the element with the focus state.
    std::wstring Focused() {
        return Page(L"(function () { var all = document.$$('[id]'); for (var i = 0; i < all.length; i++)"
                    L" if (all[i].state & 8) return all[i].id; return ''; })()");
    }
    HWND Control(const wchar_t* szSelector) {
        HWND control = nullptr;
        CWindowThreadCall::Run(
            m_pWin->m_hWnd,
            [&] {
                control = SciterGetElementControl(SciterSelectElement(m_pWin->GetRootElement(), szSelector));
            },
            5000);
        return control;
    }
};

class RememberedLoginPageTest : public LoginPageTest {
protected:
    std::wstring RememberedPassword() override { return L"demo1234"; }
};

} // namespace

TEST_F(LoginPageTest, WrongPasswordShowsTheMessageThenTheNextAttemptLogsIn) {
    EXPECT_EQ(L"", Page(L"document.$('#login_password').value"));
    Type(L"demo", L"wrong");
    Page(L"document.$('#login_button').click(); true");
    ASSERT_TRUE(WaitStatus(L"用户名或密码错误"));
    EXPECT_EQ(LOGIN_STATE_FAILED, m_pComm->m_nLoginState.load());

    Type(L"demo", L"demo1234");
    Page(L"document.$('#login_button').click(); true");
    ASSERT_TRUE(WaitFor([&] { return m_pComm->m_nLoginState.load() == LOGIN_STATE_DONE; }));
    EXPECT_TRUE(m_loginHost.Saw(L"LoadUserData"));
    EXPECT_EQ(2u, LoginPayloads().size());
    EXPECT_EQ(L"1", Page(L"String(comm.login_State == 2 ? 1 : 0)"));
    // After the login the close button only hides the window.
    Page(L"document.$('#window-close').click(); true");
    EXPECT_EQ(RUN_STATE_RUNNING, g_nRunState.load());
}

TEST_F(RememberedLoginPageTest, PageHoldsOnlyTheMaskAndTheServerGetsThePassword) {
    EXPECT_EQ(L"demo", Page(L"document.$('#login_account').value"));
    EXPECT_EQ(L"********", Page(L"document.$('#login_password').value"));
    EXPECT_EQ(L"********", Page(L"comm.login_password"));
    Page(L"document.$('#login_button').click(); true");
    ASSERT_TRUE(WaitFor([&] { return m_pComm->m_nLoginState.load() == LOGIN_STATE_DONE; }));
    std::vector<std::string> payloads = LoginPayloads();
    ASSERT_EQ(1u, payloads.size());
    EXPECT_EQ(0u, payloads[0].find("demo\x02"
                                   "demo1234\x02"));
}

TEST_F(LoginPageTest, CommClassTakesOnlyOneAttemptAndOnlyTheFlagOne) {
    EXPECT_EQ(L"1", Page(L"String(comm.net_State)"));
    EXPECT_EQ(L"0|-1", Page(L"var a = comm.Login([{LoginAccount: 'demo', LoginPassword: 'wrong', "
                            L"RememberPassword: 'true', AutoLoginWhenRun: '1'}]);"
                            L"var b = comm.Login([{LoginAccount: 'demo', LoginPassword: 'wrong'}]);"
                            L"a + '|' + b"));
    ASSERT_TRUE(WaitFor([&] { return m_pComm->m_nLoginState.load() == LOGIN_STATE_FAILED; }));
    EXPECT_EQ(L"0|1", Page(L"comm.login_rememberPassword + '|' + comm.login_autoLoginWhenRun"));
    EXPECT_EQ(L"-1|用户名或密码错误", Page(L"comm.loginRet_retCode + '|' + comm.loginRet_retMsg"));
    // A wrong argument is the script's error, not a login.
    EXPECT_EQ(L"error", Page(L"var r; try { comm.Login('demo'); r = 'none'; } catch (e) { r = 'error'; } r"));
}

TEST_F(LoginPageTest, UserClassShowsTheLoggedInUserWithoutPassword) {
    Type(L"demo", L"demo1234");
    Page(L"document.$('#login_button').click(); true");
    ASSERT_TRUE(WaitFor([&] { return m_pComm->m_nLoginState.load() == LOGIN_STATE_DONE; }));
    EXPECT_EQ(L"10001|demo|演示用户||1",
              Page(L"user.userNo + '|' + user.userID + '|' + user.userRegName + '|' + user.userPass + '|' + "
                   L"user.syncNo"));
    EXPECT_EQ(L"false", Page(L"String(user.updateUserInfo_State)"));
}

// The window goes at once: its thread ends without waiting for another
// message, and with it the main thread's wait on the UI threads.
TEST_F(LoginPageTest, CloseBeforeAnyLoginEndsTheProgram) {
    std::atomic<bool> bWaitReturned{false};
    std::thread wait([&] {
        g_UIThreadList.WaitAllThreads();
        bWaitReturned = true;
    });
    Page(L"document.$('#window-close').click(); true");
    bool bEnded = WaitFor([] { return g_nRunState.load() == RUN_STATE_ENDING; });
    bool bThreadEnded = WaitFor([&] { return m_pWin->IsThreadEnded(); }, 3000);
    bool bWaitEnded = WaitFor([&] { return bWaitReturned.load(); }, 3000);
    if (!bThreadEnded)
        SendMessageW(m_pWin->m_hWnd, WM_QUIT, 0, 0);
    wait.join();
    g_nRunState = RUN_STATE_RUNNING; // the rest of the run goes on
    EXPECT_TRUE(bEnded);
    EXPECT_TRUE(bThreadEnded) << "the login window's thread ended at once";
    EXPECT_TRUE(bWaitEnded) << "the main wait ended with it";
}

// The window is as wide as its page's caption (no close box or flag button
// hangs past it), and the caption's white title sits in the caption's middle.
TEST_F(LoginScreenTest, TheWindowIsItsCaptionWideAndTheTitleSitsInTheCaptionsMiddle) {
    RECT window{};
    GetWindowRect(m_pWin->m_hWnd, &window);
    EXPECT_EQ(window.right - window.left, 360);
    int nTop = -1, nBottom = -1;
    ASSERT_TRUE(WaitFor(
        [&] {
            nTop = nBottom = -1;
            HDC screen = GetDC(nullptr);
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 120; x += 2) {
                    POINT pt = ClientToScreenPoint(m_pWin->m_hWnd, x, y);
                    COLORREF c = GetPixel(screen, pt.x, pt.y);
                    if (GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) > 200) {
                        if (nTop < 0)
                            nTop = y;
                        nBottom = y;
                    }
                }
            ReleaseDC(nullptr, screen);
            return nTop >= 0;
        },
        10000))
        << "no title on the caption";
    EXPECT_NEAR((nTop + nBottom) / 2.0, 15.0, 2.5) << "title rows " << nTop << " to " << nBottom;
}

TEST_F(LoginScreenTest, TabGoesThroughTheFieldsAndEnterLogsIn) {
    HWND account = Control(L"#login_account");
    HWND password = Control(L"#login_password");
    ASSERT_NE(account, nullptr);
    ASSERT_NE(password, nullptr);
    // The page's order: the close button, the two fields, the two flags, the login button.
    const wchar_t* forward[] = {L"window-close", L"login_account", L"login_password", L"login_remember",
                                L"login_auto",   L"login_button",  L"window-close"};
    for (const wchar_t* szId : forward) {
        SendKey(VK_TAB);
        EXPECT_TRUE(WaitFor([&] { return Focused() == szId; }, 5000)) << szId << " / " << Focused();
    }
    SendKey(VK_TAB, true);
    EXPECT_TRUE(WaitFor([&] { return Focused() == L"login_button"; }, 5000)) << "Shift+Tab goes back";

    SendKey(VK_TAB);
    SendKey(VK_TAB);
    ASSERT_TRUE(WaitFor([&] { return GetFocus() == account || Focused() == L"login_account"; }, 5000));
    SendKeyText(L"demo");
    SendKey(VK_TAB);
    ASSERT_TRUE(WaitFor([&] { return Focused() == L"login_password"; }, 5000));
    SendKeyText(L"demo1234");
    ASSERT_TRUE(WaitFor([&] { return GetWindowTextLengthW(password) == 8; }, 5000));
    EXPECT_EQ(L"demo", Page(L"document.$('#login_account').value"));
    SendKey(VK_RETURN);
    ASSERT_TRUE(WaitFor([&] { return m_pComm->m_nLoginState.load() == LOGIN_STATE_DONE; }));
    std::vector<std::string> payloads = LoginPayloads();
    ASSERT_EQ(1u, payloads.size()) << "Enter pressed the login button once";
    EXPECT_EQ(0u, payloads[0].find("demo\x02"
                                   "demo1234\x02"));
    EXPECT_EQ(RUN_STATE_RUNNING, g_nRunState.load()) << "Enter did not press the close button";
}

TEST_F(LoginScreenTest, TheFirstClickOnTheInactiveWindowsCloseBoxActs) {
    HWND other = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 500, 400, 200,
                                 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(WaitFor([&] {
        SetForegroundWindow(other);
        return GetForegroundWindow() == other;
    }));
    POINT pt = ClientToScreenPoint(m_pWin->m_hWnd, 342, 15); // the close button
    ASSERT_TRUE(WaitFor([&] { return WindowOwnsPoint(m_pWin->m_hWnd, pt); }, 20000));
    // The display delivers the pointer to the window once it mapped it (the
    // pointer over the button is no click and does not activate).
    ASSERT_TRUE(
        MovePointerUntil(pt, [&] { return Page(L"String(document.$('#window-close').state & 1)") == L"1"; }));
    ASSERT_EQ(GetForegroundWindow(), other);
    ClickAt(pt);
    bool bEnded = WaitFor([] { return g_nRunState.load() == RUN_STATE_ENDING; }, 5000);
    g_nRunState = RUN_STATE_RUNNING; // the rest of the run goes on
    EXPECT_TRUE(bEnded) << "closing before any login ends the program";
    DestroyWindow(other);
}
