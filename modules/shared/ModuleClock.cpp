// The modules' system clock over the local time, GetTickCount64 and Sleep.
#include "modules/shared/ModuleClock.h"

#include <atomic>

SYSTEMTIME CModuleClock::LocalTime() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return now;
}

uint64_t CModuleClock::Tick64() { return GetTickCount64(); }

void CModuleClock::SleepMs(DWORD ms) { Sleep(ms); }

namespace {
CModuleClock g_systemClock;
std::atomic<CModuleClock*> g_pModuleClock{&g_systemClock};
} // namespace

CModuleClock* GetModuleClock() { return g_pModuleClock.load(); }

void SetModuleClock(CModuleClock* pClock) { g_pModuleClock.store(pClock ? pClock : &g_systemClock); }
