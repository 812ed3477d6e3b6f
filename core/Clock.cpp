// The real clock over the system's local time, GetTickCount64, Sleep and
// the system's object waits.
#include "core/Clock.h"

#include <atomic>

SYSTEMTIME CClock::LocalTime() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return now;
}

uint64_t CClock::Tick64() { return GetTickCount64(); }

void CClock::SleepMs(DWORD ms) { Sleep(ms); }

DWORD CClock::WaitAnyMs(DWORD nCount, const HANDLE* pHandles, DWORD ms, DWORD dwWakeMask) {
    if (dwWakeMask)
        return MsgWaitForMultipleObjects(nCount, pHandles, FALSE, ms, dwWakeMask);
    return WaitForMultipleObjects(nCount, pHandles, FALSE, ms);
}

namespace {
CClock g_realClock;
std::atomic<CClock*> g_pClock{&g_realClock};
} // namespace

CClock* GetClock() { return g_pClock.load(); }

void SetClock(CClock* clock) { g_pClock.store(clock ? clock : &g_realClock); }
