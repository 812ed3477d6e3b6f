// CClock: the program's one source of time. Local time for dates and texts,
// a 64-bit monotonic tick in milliseconds for periods and time-outs (never
// GetTickCount, which wraps after 49.7 days), and the sleep every worker
// loop waits through. Tests install a virtual clock with SetClock.
#pragma once

#include <windows.h>

#include <cstdint>

class CClock {
public:
    virtual ~CClock() = default;
    virtual SYSTEMTIME LocalTime();
    virtual uint64_t Tick64();
    virtual void SleepMs(DWORD ms);
};

// The clock in use; the real one unless a test replaced it.
CClock* GetClock();
// Replaces the clock (tests only); nullptr restores the real one.
void SetClock(CClock* clock);
