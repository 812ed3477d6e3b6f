// The program's own link of the computer-use monitor; see UserOpLink.h. The
// chart needs the main frame's writer (made only where charts can be
// shown); the floating bar's panel "AppWin" is told only while visible.
#include "reminders/UserOpLink.h"

#include "core/Config.h"
#include "core/WindowThreadCall.h"
#include "engine/ScriptValue.h"
#include "health/HealthResources.h"
#include "reminders/UserOpData.h"
#include "reminders/UserOpDataColumns.h"
#include "reminders/UserOperation.h"
#include "server/Communication.h"
#include "ui/FloatBarWin.h"
#include "ui/MainFrame.h"
#include "ui/PopWin.h"
#include "ui/UserOpPopGraph.h"

#include <atomic>

namespace {

const wchar_t kHealthElementPage[] = L"healthElement";

CUserOpLink g_ProgramLink;

// The main frame's chart writer. Its initialisation makes it on the frame's
// own thread, and other threads read it only once the page is up.
std::shared_ptr<CUserOpPopGraph> ChartWriter() {
    CMainFrame* pFrame = g_pMainFrame;
    if (!pFrame || !pFrame->m_hWnd)
        return nullptr;
    bool bOwnThread = GetWindowThreadProcessId(pFrame->m_hWnd, nullptr) == GetCurrentThreadId();
    return bOwnThread || pFrame->GetWinState() == 2 ? pFrame->m_pUserOpPopGraph : nullptr;
}

// The floating bar's computer-use panel, null while there is none.
CPopWin* AppWin() {
    CFloatBarWin* pBar = g_pFloatBarWin;
    return pBar ? pBar->m_pAppWin : nullptr;
}

bool IsShown(CSciterWindow* pWindow) {
    return pWindow && pWindow->m_hWnd && IsWindowVisible(pWindow->m_hWnd);
}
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
    return ChartWriter() && (IsShown(g_pMainFrame) || IsShown(AppWin()));
}

bool CUserOpLink::BuildUserOpGraphXML(const std::vector<std::vector<std::wstring>>& rows,
                                      std::wstring& strXML) {
    std::shared_ptr<CUserOpPopGraph> pWriter = ChartWriter();
    if (!pWriter)
        return false;
    pWriter->BuildXMLData(rows, strXML);
    return true;
}

void CUserOpLink::PostUserOpGraph() {
    if (IsShown(g_pMainFrame))
        g_pMainFrame->PostHomePageUserOpData();
    CPopWin* pAppWin = AppWin();
    if (IsShown(pAppWin))
        pAppWin->PostLoadFlashTrend();
}

void CUserOpLink::PostFloatUserOpInfo() {
    CPopWin* pAppWin = AppWin();
    if (IsShown(pAppWin))
        pAppWin->PostFloatUserenvUserOpInfo();
}

CUserOpLink* GetUserOpLink() {
    CUserOpLink* pLink = g_pTestLink.load();
    return pLink ? pLink : &g_ProgramLink;
}

void SetUserOpLink(CUserOpLink* pLink) {
    g_pTestLink.store(pLink);
}
