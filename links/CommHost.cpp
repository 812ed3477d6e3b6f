// The program's own answers to the server link's questions; see CommHost.h.
#include "server/CommHost.h"

#include "core/CxLog.h"
#include "core/Halvora.h"
#include "ui/MainFrame.h"
#include "ui/MessageWin.h"
#include "ui/UIThreadList.h"

#include <shellapi.h>
#include <windows.h>
#include <wininet.h>

bool CCommHost::IsConnected() {
    DWORD dwFlags = 0;
    return InternetGetConnectedState(&dwFlags, 0) != FALSE;
}

int CCommHost::GetMainFrameState() {
    CMainFrame* pFrame = g_pMainFrame;
    return pFrame ? pFrame->GetWinState() : 0;
}

void CCommHost::PostBottomNetState() {
    CMainFrame* pFrame = g_pMainFrame;
    if (pFrame)
        pFrame->PostBottomNetState();
}

// A record stored before the main window exists (the first heartbeat's
// replies come in while the user's data loads) is told all the same: the
// main frame keeps the posts until its window can take them.
void CCommHost::PostUserInfo() {
    CMainFrame* pFrame = g_pMainFrame;
    if (!pFrame)
        return;
    pFrame->PostBottomUserInfo();
    pFrame->PostHomePageUserInfo();
    pFrame->PostArchivesUserInfo();
}

void CCommHost::PostUserExInfo(int nSex, int nBirthday) {
    CMainFrame* pFrame = g_pMainFrame;
    if (!pFrame)
        return;
    pFrame->PostElementValue(L"sex", nSex, true, true);
    pFrame->PostElementValue(L"age", nBirthday, true, true);
    pFrame->PostArchivesUserInfo();
    pFrame->PostBottomUserInfo();
}

void CCommHost::PostArticles() {
    if (CMainFrame* pFrame = g_pMainFrame)
        pFrame->PostArticles();
}

void CCommHost::ShowToast(const CScriptValue& list) {
    if (CMessageWin* pToast = g_pMessageWin)
        pToast->AddMessage(list);
}

CCommHost& CCommHost::Program() {
    static CCommHost s_host;
    return s_host;
}

void CCommHost::EndForUpdate(const std::wstring& strUpdateUrl) {
    CMainFrame* pFrame = g_pMainFrame;
    HWND hOwner = pFrame ? pFrame->m_hWnd : nullptr;
    if (!strUpdateUrl.empty())
        ShellExecuteW(hOwner, nullptr, strUpdateUrl.c_str(), nullptr, nullptr, 0);
    // The main frame shuts down on its own thread (hand-over inside).
    ShutdownApp();
    g_UIThreadList.QuitAllWindows();
    g_nRunState = RUN_STATE_ENDING;
    ExitProgram(0);
}
