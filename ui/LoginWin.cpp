// CLoginWin; see LoginWin.h.
#include "ui/LoginWin.h"

#include "core/Config.h"
#include "core/ProcessState.h"
#include "server/Communication.h"
#include "server/LoginHost.h"
#include "ui/CommandIds.h"
#include "ui/MainFrame.h"

CLoginWin* g_pLoginWin = nullptr;

CLoginWin::CLoginWin() {
    m_strWinName = L"Login";
    m_strPagePath = g_Config.m_strLoginPage;
    m_bOwnThread = true;
    m_dwStyle = 0x900A0000;
    m_dwExStyle = 0x80080;
    m_bVisible = false;
    m_bAllowRButton = true;
    // Logins need the program around them once the login window exists.
    SetLoginHost(&CLoginHost::Program());
}

void CLoginWin::Init() {
    m_heRoot = GetRootElement();
    if (m_heRoot) {
        m_heCaption = SciterSelectElement(m_heRoot, L"[id='window-caption']");
        m_heClose = SciterSelectElement(m_heRoot, L"[id='window-close']");
    }
    CSciterWindow::Init();
}

LRESULT CLoginWin::OnNcHitTest(int, int) {
    return HTCLIENT;
}

CLoginWin::CloseAction CLoginWin::CloseActionFor(int nLoginState, bool bLoadFailed, int nMainFrameState) {
    // A stopped loading may be shown before the login's last steps set its
    // state; no main frame will come either way.
    if (bLoadFailed && nMainFrameState != 2)
        return CLOSE_END_PROGRAM;
    switch (nLoginState) {
    case LOGIN_STATE_DONE:
        // With the loading stopped no main frame will come to end the program.
        return bLoadFailed && nMainFrameState != 2 ? CLOSE_END_PROGRAM : CLOSE_HIDE;
    case LOGIN_STATE_RUNNING:
        return CLOSE_NOTHING;
    default:
        return CLOSE_END_PROGRAM;
    }
}

bool CLoginWin::IsCloseTarget(HELEMENT heTarget) const {
    for (HELEMENT he = heTarget; he && m_heClose; he = SciterGetParentElement(he))
        if (he == m_heClose)
            return true;
    return false;
}

bool CLoginWin::OnBehaviorEvent(HELEMENT, HELEMENT heTarget, UINT nCode, UINT_PTR) {
    if (nCode == NIMBO_DOCUMENT_COMPLETE) {
        Init();
        return false;
    }
    if (nCode != (NIMBO_BUTTON_CLICK | NIMBO_SINKING) || !IsCloseTarget(heTarget))
        return false;
    int nLoginState = g_pCommunication ? g_pCommunication->m_nLoginState.load() : LOGIN_STATE_NONE;
    CMainFrame* pFrame = g_pMainFrame;
    switch (CloseActionFor(nLoginState, IsLoadFailed(), pFrame ? pFrame->GetWinState() : 0)) {
    case CLOSE_HIDE:
        Show(false);
        break;
    case CLOSE_END_PROGRAM:
        EndProgram();
        break;
    case CLOSE_NOTHING:
        break;
    }
    return true;
}

void CLoginWin::EndProgram() {
    g_nRunState = RUN_STATE_ENDING;
    // The loop tests the run state at its next message: give it one.
    PostQuitMessage(0);
}

void CLoginWin::UpdateStatus() {
    if (!m_heRoot || !g_pCommunication)
        return;
    // The page-call lock is taken inside.
    CallScriptFunctionArg(m_heRoot, "UpdateLoginStatusInfo",
                          CScriptValue(g_pCommunication->GetLoginRetMsg()));
}

LRESULT CLoginWin::OnCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    if (LOWORD(wParam) != ID_LOGIN_STATUSINFO)
        return CSciterWindow::OnCommand(msg, wParam, lParam, bHandled);
    if (lParam == LOGIN_POST_LOAD_FAILED)
        m_bLoadFailed = true;
    if (lParam == LOGIN_POST_SHOW || lParam == LOGIN_POST_LOAD_FAILED)
        Show(true);
    UpdateStatus();
    return 0;
}

void CLoginWin::PostUpdateLoginStatus(int nHow) {
    if (m_hWnd)
        PostMessageW(m_hWnd, WM_COMMAND, ID_LOGIN_STATUSINFO, nHow);
}
