// The program's own reminder link; see ReminderLink.h.
#include "reminders/ReminderLink.h"

#include "server/userInfo.h"
#include "ui/HomePageAssessGraph.h"
#include "ui/MainFrame.h"

#include <atomic>

namespace {

CReminderLink g_ProgramLink;
std::atomic<CReminderLink*> g_pTestLink{nullptr};

} // namespace

bool CReminderLink::IsMainFrameReady() {
    return g_pMainFrame && g_pMainFrame->GetVM() && g_pMainFrame->GetWinState() != 0;
}

namespace {

std::shared_ptr<CHomePageAssessGraph> AssessGraph() {
    return g_pMainFrame ? g_pMainFrame->m_pHomePageAssessGraph : nullptr;
}

} // namespace

bool CReminderLink::HasAssessGraph() {
    return AssessGraph() != nullptr;
}

bool CReminderLink::BuildAssessGraphXML(const std::vector<std::vector<std::wstring>>& rows,
                                        std::wstring& strXML) {
    std::shared_ptr<CHomePageAssessGraph> pGraph = AssessGraph();
    if (!pGraph)
        return false;
    pGraph->BuildXMLData(rows, strXML);
    return true;
}

void CReminderLink::PostHomePageFlashTrend() {
    if (g_pMainFrame)
        g_pMainFrame->PostHomePageFlashTrend();
}

void CReminderLink::PostAssessDone() {
    if (!g_pMainFrame)
        return;
    g_pMainFrame->PostAssessRecentAssess();
    g_pMainFrame->PostBottomUserInfo();
    g_pMainFrame->PostHomePageLastAssess();
}

void CReminderLink::SetUserAssess(int nAssessPoint, int nAssessRank) {
    if (g_pUserInfo)
        g_pUserInfo->SetUserAssess(nAssessPoint, nAssessRank);
}

CReminderLink* GetReminderLink() {
    CReminderLink* pLink = g_pTestLink.load();
    return pLink ? pLink : &g_ProgramLink;
}

void SetReminderLink(CReminderLink* pLink) {
    g_pTestLink = pLink;
}
