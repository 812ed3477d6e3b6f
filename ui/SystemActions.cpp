// The real system actions; see SystemActions.h.
#include "ui/SystemActions.h"

#include "core/SoundInfo.h"

#include <mmsystem.h>
#include <shellapi.h>

namespace {

CSystemActions g_realActions;
CSystemActions* g_pActions = nullptr;

const wchar_t kShutdownNotice[] = L"WINDOWS将在上面的时间内关机，请做好保存工作!";
const DWORD kShutdownDelaySeconds = 10;

// Enables or disables the shutdown privilege on the process token. The
// system answers success even when the privilege is not held, so the last
// error decides.
bool AdjustShutdownPrivilege(HANDLE hToken, bool bEnable) {
    TOKEN_PRIVILEGES privileges{};
    if (!LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &privileges.Privileges[0].Luid))
        return false;
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = bEnable ? SE_PRIVILEGE_ENABLED : 0;
    SetLastError(ERROR_SUCCESS);
    AdjustTokenPrivileges(hToken, FALSE, &privileges, 0, nullptr, nullptr);
    return GetLastError() == ERROR_SUCCESS;
}

} // namespace

CSystemActions* GetSystemActions() {
    return g_pActions ? g_pActions : &g_realActions;
}

void SetSystemActions(CSystemActions* pActions) {
    g_pActions = pActions;
}

int CSystemActions::ShutdownComputer(bool bNoRestart) {
    HANDLE hToken = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &hToken))
        return -1;
    int result = 0;
    if (!AdjustShutdownPrivilege(hToken, true)) {
        result = -2;
    } else if (!InitiateSystemShutdownW(nullptr, const_cast<wchar_t*>(kShutdownNotice), kShutdownDelaySeconds,
                                        TRUE, bNoRestart ? FALSE : TRUE)) {
        result = -3;
    } else if (!AdjustShutdownPrivilege(hToken, false)) {
        result = -4;
    } else {
        ExitWindowsEx(EWX_SHUTDOWN, 0);
    }
    CloseHandle(hToken);
    return result;
}

bool CSystemActions::LockWorkStation() {
    return ::LockWorkStation() != FALSE;
}

bool CSystemActions::SetScreenSaveActive(bool bActive) {
    return SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, bActive ? TRUE : FALSE, nullptr, 0) != FALSE;
}

bool CSystemActions::ShellOpen(HWND hOwner, const std::wstring& strVerb, const std::wstring& strFile,
                               int nShow) {
    HINSTANCE result = ShellExecuteW(hOwner, strVerb.empty() ? nullptr : strVerb.c_str(), strFile.c_str(),
                                     nullptr, nullptr, nShow);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

int CSystemActions::ShowMessageBox(HWND hOwner, const std::wstring& strText, const std::wstring& strCaption,
                                   UINT uType) {
    return MessageBoxW(hOwner, strText.c_str(), strCaption.c_str(), uType);
}

bool CSystemActions::PlaySoundSlot(int nSlot) {
    const struSoundInfo& sound = g_SoundInfo[nSlot ? 1 : 0];
    return sound.pszSound && PlaySoundW(sound.pszSound, sound.hModule, sound.nFlags);
}
