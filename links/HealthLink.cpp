// The program's own health link; see HealthLink.h.
#include "health/HealthLink.h"

#include "core/global.h"
#include "health/HealthResources.h"
#include "reminders/UserOperation.h"
#include "server/Communication.h"
#include "ui/BmiTool.h"
#include "ui/CommandIds.h"
#include "ui/FloatBarWin.h"
#include "ui/HealthElementDataGraph.h"
#include "ui/MainFrame.h"
#include "ui/PopWin.h"
#include "ui/ScriptCallRecord.h"

#include <windows.h>

#include <atomic>

namespace {

CHealthLink g_ProgramLink;
std::atomic<CHealthLink*> g_pTestLink{nullptr};

} // namespace

int CHealthLink::GetLoginUserNo() {
    return g_pCommunication ? g_pCommunication->m_nLoginRetUserNo.load() : -1;
}

int CHealthLink::UploadElementValue(const struHealthElementW& record) {
    return g_pCommunication ? g_pCommunication->UploadElementValue_asyn(record) : -1;
}

bool CHealthLink::PostElementListData() {
    if (!g_pMainFrame || g_pMainFrame->GetWinState() == 0 || !g_pMainFrame->m_hWnd)
        return false;
    return PostMessageW(g_pMainFrame->m_hWnd, WM_COMMAND, ID_MODULE_ELEMENTLIST_DATA, 0) != FALSE;
}

bool CHealthLink::PostDevHisDataList() {
    if (!g_pMainFrame || g_pMainFrame->GetWinState() == 0 || !g_pMainFrame->m_hWnd)
        return false;
    return PostMessageW(g_pMainFrame->m_hWnd, WM_COMMAND, ID_MODULE_HISTLIST_DATA, 0) != FALSE;
}

void CHealthLink::PostScriptCallW(const std::wstring& strFunc) {
    if (!g_pMainFrame || g_pMainFrame->GetWinState() == 0 || !g_pMainFrame->m_hWnd)
        return;
    HELEMENT heMonitor = g_pMainFrame->GetTarget(TARGET_MONITOR);
    if (heMonitor)
        PostScriptCallRecord(g_pMainFrame->m_hWnd, heMonitor, WideToCodePage(strFunc).c_str());
}

void CHealthLink::PostHomePageRealWeather() {
    if (g_pMainFrame)
        g_pMainFrame->PostHomePageRealWeather();
}

void CHealthLink::PostFloatUserEnvRealWeather() {
    CFloatBarWin* pBar = g_pFloatBarWin;
    if (pBar && pBar->m_pSurroundWin)
        pBar->m_pSurroundWin->PostFloatUserEnvRealWeather();
}

void CHealthLink::PostFloatUserEnvUserEnv() {
    CFloatBarWin* pBar = g_pFloatBarWin;
    if (pBar && pBar->m_pSurroundWin)
        pBar->m_pSurroundWin->PostFloatUserEnvUserEnv();
}

void CHealthLink::PostHomePageUserInfo() {
    if (g_pMainFrame)
        g_pMainFrame->PostHomePageUserInfo();
}

void CHealthLink::PostHomePageUserEnv() {
    if (g_pMainFrame)
        g_pMainFrame->PostHomePageUserEnv();
}

void CHealthLink::PostMonitorPageInit() {
    if (g_pMainFrame)
        g_pMainFrame->PostMonitorPageInit();
}

void CHealthLink::BuildElementGraphXML(const CScriptValue& settings, const CScriptValue& records,
                                       std::wstring& strXML) {
    CMainFrame* pMainFrame = g_pMainFrame;
    if (pMainFrame && pMainFrame->m_pHealthElementDataGraph)
        pMainFrame->m_pHealthElementDataGraph->BuildXMLData(settings, records, strXML);
}

void CHealthLink::BuildBmiGraphXML(const CScriptValue& person, std::wstring& strXML) {
    CMainFrame* pMainFrame = g_pMainFrame;
    if (pMainFrame && pMainFrame->m_pBmiTool)
        pMainFrame->m_pBmiTool->BuildXMLData(person, strXML);
}

HWND CHealthLink::GetMainFrameWindow() {
    CMainFrame* pFrame = g_pMainFrame;
    return pFrame ? pFrame->m_hWnd : nullptr;
}

bool CHealthLink::IsMainFrameReady() {
    CMainFrame* pFrame = g_pMainFrame;
    return pFrame && pFrame->m_hWnd && pFrame->GetVM() && pFrame->GetWinState() != 0;
}

bool CHealthLink::CallValueTransFunc(const std::wstring& strFunc, int nValueNo, std::wstring& strText) {
    CMainFrame* pFrame = g_pMainFrame;
    if (strFunc.empty() || !pFrame || pFrame->GetWinState() == 0)
        return false;
    HELEMENT heMonitor = pFrame->GetTarget(TARGET_MONITOR);
    if (!heMonitor)
        return false;
    CScriptValue result =
        CSciterWindow::CallScriptFunctionArgW(heMonitor, strFunc.c_str(), CScriptValue(nValueNo));
    if (!result.IsString() && !result.IsNumber())
        return false;
    strText = result.IsString() ? result.GetString() : result.ToString();
    if (strText.size() > 259)
        strText.resize(259);
    return true;
}

bool CHealthLink::GetComputerUseSecond(const std::wstring& strID, int& nSeconds) {
    CUserOperation* pUse = g_pUserOperation;
    return pUse && pUse->GetUseSecondByName(strID.c_str(), nSeconds);
}

CHealthLink* GetHealthLink() {
    CHealthLink* p = g_pTestLink.load();
    return p ? p : &g_ProgramLink;
}

void SetHealthLink(CHealthLink* pLink) {
    g_pTestLink = pLink;
}
