// The real desktop probe of the computer-use monitor; see UserInputProbe.h.
#include "reminders/UserInputProbe.h"

#include "core/Clock.h"

#include <atomic>
#include <mutex>

namespace {

// Query-information and memory-read access: enough to read the main module's name.
const DWORD kProcessAccess = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;

CUserInputProbe g_RealProbe;
std::atomic<CUserInputProbe*> g_pProbe{&g_RealProbe};
std::mutex g_csBind;

} // namespace

bool CUserInputProbe::Bind() {
    std::lock_guard<std::mutex> lock(g_csBind);
    if (m_pfnGetModuleFileNameExW)
        return true;
    HMODULE hKernel = GetModuleHandleW(L"kernel32.dll");
    FARPROC pfn = hKernel ? GetProcAddress(hKernel, "K32GetModuleFileNameExW") : nullptr;
    if (!pfn) {
        if (!m_hPsapi)
            m_hPsapi = LoadLibraryW(L"PSAPI.DLL");
        pfn = m_hPsapi ? GetProcAddress(m_hPsapi, "GetModuleFileNameExW") : nullptr;
    }
    m_pfnGetModuleFileNameExW = reinterpret_cast<PFN_GetModuleFileNameExW>(reinterpret_cast<void*>(pfn));
    return m_pfnGetModuleFileNameExW != nullptr;
}

// The system keeps the last input as a 32-bit tick; its age against the low
// 32 bits of the 64-bit clock places it on the clock's timeline without a
// wrap, as long as the input is younger than 49.7 days.
bool CUserInputProbe::GetLastInputTick(uint64_t& nTick) {
    LASTINPUTINFO lii{};
    lii.cbSize = sizeof lii;
    if (!GetLastInputInfo(&lii))
        return false;
    uint64_t nNow = GetClock()->Tick64();
    DWORD nAge = static_cast<DWORD>(nNow) - lii.dwTime;
    nTick = nAge <= nNow ? nNow - nAge : 0;
    return true;
}

eForegroundProgram CUserInputProbe::GetForegroundProgram(std::wstring& strPath) {
    DWORD nProcessId = 0;
    HWND hWnd = GetForegroundWindowProcess(nProcessId);
    if (!hWnd)
        return FOREGROUND_NO_WINDOW;
    if (hWnd == m_hLastWindow && nProcessId == m_nLastProcessId) {
        strPath = m_strLastPath;
        return FOREGROUND_OK;
    }
    eForegroundProgram eFound = GetProcessPath(nProcessId, strPath);
    m_hLastWindow = eFound == FOREGROUND_OK ? hWnd : nullptr;
    m_nLastProcessId = nProcessId;
    m_strLastPath = eFound == FOREGROUND_OK ? strPath : std::wstring();
    return eFound;
}

HWND CUserInputProbe::GetForegroundWindowProcess(DWORD& nProcessId) {
    HWND hWnd = GetForegroundWindow();
    nProcessId = 0;
    if (hWnd)
        GetWindowThreadProcessId(hWnd, &nProcessId);
    return hWnd;
}

eForegroundProgram CUserInputProbe::GetProcessPath(DWORD nProcessId, std::wstring& strPath) {
    if (!Bind())
        return FOREGROUND_NO_PROCESS;
    HANDLE hProcess = OpenProcess(kProcessAccess, FALSE, nProcessId);
    if (!hProcess)
        return FOREGROUND_NO_PROCESS;
    wchar_t szPath[MAX_PATH] = {0};
    DWORD nLen = m_pfnGetModuleFileNameExW(hProcess, nullptr, szPath, MAX_PATH);
    CloseHandle(hProcess);
    if (nLen == 0 || szPath[0] == 0)
        return FOREGROUND_NO_PROCESS;
    strPath.assign(szPath, nLen < MAX_PATH ? nLen : MAX_PATH - 1);
    return FOREGROUND_OK;
}

CUserInputProbe* GetUserInputProbe() {
    return g_pProbe.load();
}

void SetUserInputProbe(CUserInputProbe* pProbe) {
    g_pProbe.store(pProbe ? pProbe : &g_RealProbe);
}
