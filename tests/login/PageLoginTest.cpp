// The page's side of the login: one attempt at a time, the password mask
// that stands for the remembered password, and the login window's close
// button by the login state.
#include "tests/login/LoginFixture.h"

#include "server/Communication.h"
#include "ui/LoginWin.h"

TEST_F(LoginTest, PageNeverSeesThePasswordAndTheMaskUsesTheRememberedOne) {
    CCommunication comm;
    EXPECT_EQ(L"", comm.GetPagePassword());
    g_Config.m_strLoginAccount = L"demo";
    g_Config.m_strLoginPassword = L"demo1234";
    EXPECT_EQ(L"********", comm.GetPagePassword());
    EXPECT_EQ(L"demo1234", comm.ResolvePagePassword(L"demo", L"********"));
    // The mask stands for the remembered password of the remembered account only.
    EXPECT_EQ(L"********", comm.ResolvePagePassword(L"other", L"********"));
    EXPECT_EQ(L"typed", comm.ResolvePagePassword(L"demo", L"typed"));
}

TEST_F(LoginTest, SecondPageLoginWhileOneRunsIsRefused) {
    CCommunication comm;
    comm.m_nLoginState = LOGIN_STATE_RUNNING;
    EXPECT_EQ(-1, comm.PageLogin(L"demo", L"demo1234", false, false));
    EXPECT_EQ(LOGIN_STATE_RUNNING, comm.m_nLoginState.load());
}

TEST(LoginWindowClose, ActsByTheLoginState) {
    const struct {
        int nLoginState;
        bool bLoadFailed;
        int nMainFrameState;
        CLoginWin::CloseAction eAction;
    } cases[] = {
        {LOGIN_STATE_NONE, false, 0, CLoginWin::CLOSE_END_PROGRAM},
        {LOGIN_STATE_FAILED, false, 0, CLoginWin::CLOSE_END_PROGRAM},
        {LOGIN_STATE_RUNNING, false, 0, CLoginWin::CLOSE_NOTHING},
        {LOGIN_STATE_DONE, false, 1, CLoginWin::CLOSE_HIDE},
        {LOGIN_STATE_DONE, true, 0, CLoginWin::CLOSE_END_PROGRAM},
        {LOGIN_STATE_DONE, true, 2, CLoginWin::CLOSE_HIDE},
        {LOGIN_STATE_RUNNING, true, 1, CLoginWin::CLOSE_END_PROGRAM},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.eAction, CLoginWin::CloseActionFor(c.nLoginState, c.bLoadFailed, c.nMainFrameState))
            << c.nLoginState << " " << c.bLoadFailed << " " << c.nMainFrameState;
}
