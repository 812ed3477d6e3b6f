// The program's alert link; see AlertLink.h. The weather figures are a copy
// of the current report (taken under its lock); the computer-use figures are
// not offered by their owner yet, so they read as missing and the conditions
// on them do not hold.
#include "reminders/AlertLink.h"

#include "server/realWeather.h"
#include "ui/AlertExpiredWin.h"
#include "ui/AlertMessageWin.h"
#include "ui/FloatBarWin.h"
#include "ui/MainFrame.h"
#include "ui/MessageWin.h"
#include "ui/PopWin.h"
#include "ui/ResPlayer.h"
#include "ui/TrayIcon.h"

#include <atomic>

namespace {

CAlertLink g_programLink;
std::atomic<CAlertLink*> g_pLink{nullptr};

// The reminder window of a page's name; false for a name outside the list.
bool ReminderWindow(const std::wstring& strName, CSciterWindow*& pWin) {
    if (strName == L"AlertExpiredWin")
        pWin = g_pAlertExpiredWin;
    else if (strName == L"AlertMessageWin")
        pWin = g_pAlertMessageWin;
    else if (strName == L"MessageWin")
        pWin = g_pMessageWin;
    else if (strName == L"ResPlayerWin")
        pWin = g_pResPlayer;
    else
        return false;
    return true;
}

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
    struAlertFigures figures;
    CRealWeather* pWeather = g_pRealWeather;
    if (!pWeather)
        return figures;
    // The report's unset values are the figures' missing values.
    struRealWeather w = pWeather->GetRealWeather();
    figures.realTemperature = w.realTemperature;
    figures.realMinTemperature = w.realMinTemperature;
    figures.realMaxTemperature = w.realMaxTemperature;
    figures.realHumidity = w.realHumidity;
    figures.realMinHumidity = w.realMinHumidity;
    figures.realMaxHumidity = w.realMaxHumidity;
    figures.realWeatherNo = w.realWeatherNo;
    figures.realWindLevel = w.realWindLevel;
    return figures;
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

CScriptValue CAlertLink::ReadExpiredAlerts() {
    CAlertExpiredWin* pWin = g_pAlertExpiredWin;
    return pWin ? pWin->GetList().GetAlertExpiredList() : CScriptValue();
}

void CAlertLink::PostPopupShowNext() {
    if (CAlertMessageWin* pWin = g_pAlertMessageWin)
        pWin->PostShowNext();
}

bool CAlertLink::ShowReminderWindow(const std::wstring& strName, bool bShow) {
    CSciterWindow* pWin = nullptr;
    if (!ReminderWindow(strName, pWin))
        return false;
    if (g_pMainFrame && pWin)
        pWin->Show(bShow);
    return true;
}

CAlertLink* GetAlertLink() {
    CAlertLink* pLink = g_pLink.load();
    return pLink ? pLink : &g_programLink;
}

void SetAlertLink(CAlertLink* pLink) {
    g_pLink = pLink;
}
