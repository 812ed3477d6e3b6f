// The program's own health link; see HealthLink.h. Until the main frame and
// the server link offer a call, its slot here does nothing.
#include "health/HealthLink.h"

#include "health/HealthResources.h"
#include "ui/MainFrame.h"

#include <windows.h>

#include <atomic>

namespace {

// The main frame's command that pops one element list (its command table).
enum { ID_MODULE_ELEMENTLIST_DATA = 32830 };

CHealthLink g_ProgramLink;
std::atomic<CHealthLink*> g_pTestLink{nullptr};

} // namespace

int CHealthLink::GetLoginUserNo() {
    return -1;
}

int CHealthLink::UploadElementValue(const struHealthElementW& record) {
    (void)record;
    return -1;
}

bool CHealthLink::PostElementListData() {
    if (!g_pMainFrame || g_pMainFrame->GetWinState() == 0 || !g_pMainFrame->m_hWnd)
        return false;
    return PostMessageW(g_pMainFrame->m_hWnd, WM_COMMAND, ID_MODULE_ELEMENTLIST_DATA, 0) != FALSE;
}

void CHealthLink::PostScriptCallW(const std::wstring& strFunc) {
    (void)strFunc;
}

void CHealthLink::PostHomePageRealWeather() {}

void CHealthLink::PostFloatUserEnvRealWeather() {}

void CHealthLink::PostHomePageUserInfo() {}

bool CHealthLink::CallValueTransFunc(const std::wstring& strFunc, int nValueNo, std::wstring& strText) {
    (void)strFunc;
    (void)nValueNo;
    (void)strText;
    return false;
}

CHealthLink* GetHealthLink() {
    CHealthLink* p = g_pTestLink.load();
    return p ? p : &g_ProgramLink;
}

void SetHealthLink(CHealthLink* pLink) {
    g_pTestLink = pLink;
}
