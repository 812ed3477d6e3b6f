// CModuleClock: the device modules' one source of time. Local time for the
// answers' dates, a 64-bit monotonic tick in milliseconds for periods and
// time-outs, and the sleep the reading threads wait through. A module DLL runs
// on the system's clock; tests hand over a virtual one (SetModuleClock, or the
// test seam when the DLL is loaded by a test executable).
#pragma once

#include <windows.h>

#include <cstdint>

class CModuleClock {
public:
    virtual ~CModuleClock() = default;
    virtual SYSTEMTIME LocalTime();
    virtual uint64_t Tick64();
    virtual void SleepMs(DWORD ms);
};

// The clock in use; the system's unless a test replaced it.
CModuleClock* GetModuleClock();
// Replaces the clock (tests only); nullptr restores the system's.
void SetModuleClock(CModuleClock* pClock);
