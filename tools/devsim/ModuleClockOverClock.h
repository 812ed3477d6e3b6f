// CModuleClockOverClock: the device modules' clock seam answered by the
// program's clock, so that a test's virtual clock (SetClock) drives the module
// code it loads or links as well: either one given clock, or whichever clock
// GetClock answers at the time of each call.
#pragma once

#include "core/Clock.h"
#include "modules/shared/ModuleClock.h"

class CModuleClockOverClock : public CModuleClock {
public:
    explicit CModuleClockOverClock(CClock* pClock = nullptr) : m_pClock(pClock) {}
    SYSTEMTIME LocalTime() override { return Clock()->LocalTime(); }
    uint64_t Tick64() override { return Clock()->Tick64(); }
    void SleepMs(DWORD ms) override { Clock()->SleepMs(ms); }

private:
    CClock* Clock() const { return m_pClock ? m_pClock : GetClock(); }
    CClock* m_pClock;
};
