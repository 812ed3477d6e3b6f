// The program's answers to the login's questions; see LoginHost.h.
#include "server/LoginHost.h"

#include "core/Config.h"
#include "core/Halvora.h"
#include "ui/LoginWin.h"

#include <windows.h>

#include <atomic>
#include <shellapi.h>

namespace {
std::atomic<CLoginHost*> g_pLoginHost{nullptr};
} // namespace

void CLoginHost::ShowLoginStatus() {
    if (g_pLoginWin)
        g_pLoginWin->PostUpdateLoginStatus(LOGIN_POST_SHOW);
}

void CLoginHost::HideLoginWindow() {
    if (g_pLoginWin && g_pLoginWin->m_hWnd)
        ShowWindowAsync(g_pLoginWin->m_hWnd, SW_HIDE);
}

void CLoginHost::ShowLoadFailed() {
    if (g_pLoginWin)
        g_pLoginWin->PostUpdateLoginStatus(LOGIN_POST_LOAD_FAILED);
}

void CLoginHost::EndForUpdate(const std::wstring& strMsg, const std::wstring& strUpdateUrl) {
    MessageBoxW(nullptr, strMsg.c_str(), L"提示", MB_ICONWARNING);
    if (!strUpdateUrl.empty())
        ShellExecuteW(nullptr, nullptr, strUpdateUrl.c_str(), nullptr, nullptr, 0);
    // A re-login's demand finds a main frame: it shuts down (and logs out) on
    // its own thread before the run state ends every loop.
    ShutdownApp();
}

void CLoginHost::TellUser(const std::wstring& strMsg) {
    MessageBoxW(nullptr, strMsg.c_str(), L"提示", MB_ICONWARNING);
}

void CLoginHost::EndProgram() {
    ShutdownApp();
}

int CLoginHost::LoadUserData() {
    return ::LoadUserData();
}

void CLoginHost::ReloadUserConfig() {
    g_Config.ReloadUserConfig();
}

CLoginHost& CLoginHost::Program() {
    static CLoginHost s_host;
    return s_host;
}

CLoginHost* SetLoginHost(CLoginHost* pHost) {
    return g_pLoginHost.exchange(pHost);
}

CLoginHost* GetLoginHost() {
    return g_pLoginHost.load();
}
