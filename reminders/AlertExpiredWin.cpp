// CAlertExpiredWin; see AlertExpiredWin.h.
#include "reminders/AlertExpiredWin.h"

#include "core/Config.h"
#include "ui/ShellServices.h"

CAlertExpiredWin* g_pAlertExpiredWin = nullptr;

CAlertExpiredWin::CAlertExpiredWin() {
    m_strWinName = L"AlertExpiredWin";
    m_strPagePath =
        ShellPagePath(g_Config.m_strExpiredAlertPage, L"content/assistant/expired-alert/expired-alert.htm");
    m_bOwnThread = false;
    m_dwStyle = 0x900A0000;
    m_dwExStyle = 0x00080088;
    m_bVisible = false;
}

// The missed-alert list is not kept yet, so there is never news to show.
void CAlertExpiredWin::ShowAlertExpired(bool) {}
