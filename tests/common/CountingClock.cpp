// The counting virtual clock; see CountingClock.h.
#include "tests/common/CountingClock.h"

#include "core/global.h"

#include <chrono>

void CCountingClock::Count() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_mapCounts[GetCurrentThreadId()];
}

void CCountingClock::SleepMs(DWORD ms) {
    Count();
    uint64_t nDeadline = m_nTick.load() + ms;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!Passed(nDeadline))
        m_cv.wait_for(lock, std::chrono::milliseconds(50));
}

DWORD CCountingClock::WaitAnyMs(DWORD nCount, const HANDLE* pHandles, DWORD ms, DWORD dwWakeMask) {
    Count();
    uint64_t nDeadline = ms == INFINITE ? UINT64_MAX : m_nTick.load() + ms;
    for (;;) {
        DWORD r = CClock::WaitAnyMs(nCount, pHandles, 1, dwWakeMask);
        if (r != WAIT_TIMEOUT || Passed(nDeadline))
            return r;
    }
}

bool CCountingClock::WaitSignalMs(CWakeSignal& signal, DWORD ms) {
    Count();
    uint64_t nDeadline = ms == INFINITE ? UINT64_MAX : m_nTick.load() + ms;
    for (;;) {
        if (signal.WaitMs(1))
            return true;
        if (Passed(nDeadline))
            return false;
    }
}

void CCountingClock::Run(uint64_t nTotalMs, DWORD nStepMs) {
    for (uint64_t n = 0; n < nTotalMs; n += nStepMs) {
        m_nTick += nStepMs;
        m_cv.notify_all();
        Sleep(1);
    }
}

void CCountingClock::ResetCounts() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mapCounts.clear();
}

std::map<DWORD, int> CCountingClock::Counts() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mapCounts;
}

void CCountingClock::Release() {
    m_bReleased = true;
    m_cv.notify_all();
}

std::string ThreadNameOf(DWORD dwThreadId) {
    using PFN_GET_THREAD_DESCRIPTION = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    static const auto pfnGet = reinterpret_cast<PFN_GET_THREAD_DESCRIPTION>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
    std::string strName = std::to_string(dwThreadId);
    HANDLE hThread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, dwThreadId);
    PWSTR pszName = nullptr;
    if (hThread && pfnGet && SUCCEEDED(pfnGet(hThread, &pszName)) && pszName) {
        if (*pszName)
            strName = WideToCodePage(pszName, CP_UTF8) + " (" + strName + ")";
        LocalFree(pszName);
    }
    if (hThread)
        CloseHandle(hThread);
    return strName;
}
