// CAlertMessageWin; see AlertMessageWin.h.
#include "reminders/AlertMessageWin.h"

#include "core/Config.h"
#include "ui/ShellServices.h"

CAlertMessageWin* g_pAlertMessageWin = nullptr;

CAlertMessageWin::CAlertMessageWin() {
    m_strWinName = L"AlertMessageWin";
    m_strPagePath = ShellPagePath(g_Config.m_strAlertPopPage, L"content/assistant/alert-popwin/default.htm");
    m_bOwnThread = false;
    m_dwStyle = 0x900A0000;
    m_dwExStyle = 0x00080088;
    m_bVisible = false;
}
