// CAlertExpiredWin; see AlertExpiredWin.h.
#include "ui/AlertExpiredWin.h"

#include "core/Config.h"
#include "reminders/Alert.h"
#include "ui/CommandIds.h"
#include "ui/FloatBarWin.h"
#include "ui/ShellServices.h"

CAlertExpiredWin* g_pAlertExpiredWin = nullptr;

namespace {

// The command that destroys a reminder window.
const UINT ID_REMINDER_DESTROY = 18;

} // namespace

CAlertExpiredWin::CAlertExpiredWin() {
    m_strWinName = L"AlertExpiredWin";
    m_strPagePath =
        ShellPagePath(g_Config.m_strExpiredAlertPage, L"content/assistant/expired-alert/expired-alert.htm");
    m_bOwnThread = false;
    m_dwStyle = 0x900A0000;
    m_dwExStyle = 0x00080088;
    m_bVisible = false;
}

void CAlertExpiredWin::SetWinPos() {
    MoveToBottomRight(CFloatBarWin::ShownBarWindow());
}

void CAlertExpiredWin::ShowAlertExpired(bool bShow) {
    int n = m_list.GetAlertExpiredCount();
    CAlert* pAlert = g_pAlert;
    if (n == 0 || (pAlert && n == pAlert->GetExpiredCountSeen()))
        return;
    SetWinPos();
    if (m_hWnd)
        PostMessageW(m_hWnd, WM_COMMAND, ID_ALERTEXPIRED_SHOW, 0);
    if (bShow && m_hWnd && !IsWindowVisible(m_hWnd))
        Show(true);
}

void CAlertExpiredWin::PostHide() {
    if (m_hWnd)
        PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

void CAlertExpiredWin::Init() {
    CSciterWindow::Init();
    SetWinPos();
    m_heRoot = GetRootElement();
}

// Command 18 destroys this window only: the main frame's thread, which it
// shares, keeps running.
LRESULT CAlertExpiredWin::OnCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    switch (LOWORD(wParam)) {
    case ID_REMINDER_DESTROY:
        DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
        return 1;
    case ID_ALERTEXPIRED_SHOW:
        CSciterWindow::CallScriptFunctionArg(m_heRoot, "EABandAlertExpiredInfo",
                                             CScriptValue(m_list.GetAlertExpiredCount()));
        return 0;
    }
    return CSciterWindow::OnCommand(msg, wParam, lParam, bHandled);
}

bool CAlertExpiredWin::OnBehaviorEvent(HELEMENT, HELEMENT, UINT nCode, UINT_PTR) {
    if (nCode != NIMBO_DOCUMENT_COMPLETE)
        return false;
    Init();
    return true;
}
