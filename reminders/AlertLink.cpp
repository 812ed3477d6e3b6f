// The program's alert link; see AlertLink.h. The weather and computer-use
// figures are not offered by their owners yet, so every figure reads as
// missing and the conditions on them do not hold.
#include "reminders/AlertLink.h"

#include "reminders/AlertExpiredWin.h"
#include "reminders/AlertMessageWin.h"
#include "ui/FloatBarWin.h"
#include "ui/MainFrame.h"
#include "ui/MessageWin.h"
#include "ui/PopWin.h"
#include "ui/TrayIcon.h"

#include <atomic>

namespace {

CAlertLink g_programLink;
std::atomic<CAlertLink*> g_pLink{nullptr};

} // namespace

bool CAlertLink::MainFrameExists() {
    return g_pMainFrame != nullptr;
}

bool CAlertLink::MainFrameReady() {
    CMainFrame* pFrame = g_pMainFrame;
    return pFrame && pFrame->GetVM();
}

bool CAlertLink::PopupExists() {
    return g_pAlertMessageWin != nullptr;
}

struAlertFigures CAlertLink::ReadFigures() {
    return struAlertFigures();
}

void CAlertLink::ShowPopup(const CScriptValue& info) {
    if (CAlertMessageWin* pWin = g_pAlertMessageWin)
        pWin->AddAlertInfo(info);
}

void CAlertLink::ShowToast(const CScriptValue& message) {
    if (CMessageWin* pWin = g_pMessageWin)
        pWin->AddMessage(message);
}

// The icon lives on the main frame's thread, which switches it.
void CAlertLink::SetFlicker(bool bFlicker) {
    CMainFrame* pFrame = g_pMainFrame;
    if (pFrame && g_pTrayIcon)
        pFrame->PostTrayFlicker(bFlicker);
}

void CAlertLink::RefreshPages() {
    CMainFrame* pFrame = g_pMainFrame;
    if (!pFrame)
        return;
    CFloatBarWin* pBar = g_pFloatBarWin;
    CPopWin* pPanel = pBar ? pBar->m_pNotifyWin : nullptr;
    if (pPanel)
        pPanel->PostFloatAlertTodayAlertInfo();
    pFrame->PostHomePageAlertToday();
    pFrame->PostAssistantAlertToday();
}

void CAlertLink::HideExpiredWindow() {
    if (CAlertExpiredWin* pWin = g_pAlertExpiredWin)
        pWin->PostHide();
}

CAlertExpiredList* CAlertLink::ExpiredList() {
    CAlertExpiredWin* pWin = g_pAlertExpiredWin;
    return pWin ? &pWin->GetList() : nullptr;
}

CAlertLink* GetAlertLink() {
    CAlertLink* pLink = g_pLink.load();
    return pLink ? pLink : &g_programLink;
}

void SetAlertLink(CAlertLink* pLink) {
    g_pLink = pLink;
}
