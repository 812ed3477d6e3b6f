// The real clock over the system's local time, GetTickCount64 and Sleep.
#include "core/Clock.h"

#include <atomic>

SYSTEMTIME CClock::LocalTime() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return now;
}

uint64_t CClock::Tick64() { return GetTickCount64(); }

void CClock::SleepMs(DWORD ms) { Sleep(ms); }

namespace {
CClock g_realClock;
std::atomic<CClock*> g_pClock{&g_realClock};
} // namespace

CClock* GetClock() { return g_pClock.load(); }

void SetClock(CClock* clock) { g_pClock.store(clock ? clock : &g_realClock); }
