// The program's own link of the computer-use monitor; see UserOpLink.h. The
// chart and the floating bar's panel are reached once their windows offer
// them; until then the chart text stays empty and nothing is posted.
#include "reminders/UserOpLink.h"

#include "core/Config.h"
#include "core/WindowThreadCall.h"
#include "engine/ScriptValue.h"
#include "health/HealthResources.h"
#include "reminders/UserOpData.h"
#include "reminders/UserOpDataColumns.h"
#include "reminders/UserOperation.h"
#include "server/Communication.h"
#include "ui/MainFrame.h"

#include <atomic>

namespace {

const wchar_t kHealthElementPage[] = L"healthElement";

CUserOpLink g_ProgramLink;
std::atomic<CUserOpLink*> g_pTestLink{nullptr};

} // namespace

int CUserOpLink::GetLoginUserNo() {
    return g_pCommunication ? g_pCommunication->m_nLoginRetUserNo.load() : -1;
}

bool CUserOpLink::IsWorkReady() {
    CMainFrame* pFrame = g_pMainFrame;
    if (!pFrame || !pFrame->m_hWnd || !pFrame->GetVM() || pFrame->GetWinState() == 0)
        return false;
    return g_Config.GetLoadPageState(kHealthElementPage) == 1;
}

std::wstring CUserOpLink::FormatElementValue(const std::wstring& strID, int nValueNo) {
    return g_pHealthResources ? g_pHealthResources->GetElementValueByValueNo(strID, nValueNo)
                              : std::wstring();
}

int CUserOpLink::RecordElementValues(const CScriptValue& list) {
    return g_pHealthResources ? g_pHealthResources->SetHealthElementValue_Batch(list) : -1;
}

void CUserOpLink::RefashAgeValue() {
    if (g_pHealthResources)
        g_pHealthResources->RefashAgeValue();
}

int CUserOpLink::UploadUserOpData(const struUserOpData& data) {
    return g_pCommunication ? g_pCommunication->UserOpDataUpLoad_asyn(UserOpUploadFields(data)) : -1;
}

void CUserOpLink::ResetRecordTimer() {
    CMainFrame* pFrame = g_pMainFrame;
    // A timer belongs to its window's thread: the re-arm is handed there
    // without waiting for it.
    if (pFrame && pFrame->m_hWnd)
        CWindowThreadCall::Run(
            pFrame->m_hWnd, [pFrame] { pFrame->SetUserOpTimer(); }, 0);
}

bool CUserOpLink::IsChartShown() {
    return false;
}

bool CUserOpLink::BuildUserOpGraphXML(const std::vector<std::vector<std::wstring>>&, std::wstring&) {
    return false;
}

void CUserOpLink::PostUserOpGraph() {
    CMainFrame* pFrame = g_pMainFrame;
    if (pFrame && pFrame->m_hWnd && IsWindowVisible(pFrame->m_hWnd))
        pFrame->PostHomePageUserOpData();
}

void CUserOpLink::PostFloatUserOpInfo() {}

CUserOpLink* GetUserOpLink() {
    CUserOpLink* pLink = g_pTestLink.load();
    return pLink ? pLink : &g_ProgramLink;
}

void SetUserOpLink(CUserOpLink* pLink) {
    g_pTestLink.store(pLink);
}
