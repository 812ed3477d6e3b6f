// CAlertMessageWin; see AlertMessageWin.h.
#include "ui/AlertMessageWin.h"

#include "core/Config.h"
#include "ui/CommandIds.h"
#include "ui/ShellServices.h"

CAlertMessageWin* g_pAlertMessageWin = nullptr;

namespace {

// The command that destroys a reminder window.
const UINT ID_REMINDER_DESTROY = 18;

} // namespace

CAlertMessageWin::CAlertMessageWin() : CQueueWin(ID_ALERTMSG_SHOWNEXT, "AlertPopwinBandAlertInfo", nullptr) {
    m_strWinName = L"AlertMessageWin";
    m_strPagePath = ShellPagePath(g_Config.m_strAlertPopPage, L"content/assistant/alert-popwin/default.htm");
}

void CAlertMessageWin::AddAlertInfo(const CScriptValue& info) {
    AddItem(info);
}

void CAlertMessageWin::ShowNextAlert() {
    ShowNextItem();
}

// Command 18 destroys this window only: the main frame's thread, which it
// shares, keeps running.
LRESULT CAlertMessageWin::OnCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    if (LOWORD(wParam) != ID_REMINDER_DESTROY)
        return CQueueWin::OnCommand(msg, wParam, lParam, bHandled);
    DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
    return 1;
}
