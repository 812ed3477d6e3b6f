// CClock: the program's one source of time. Local time for dates and texts,
// a 64-bit monotonic tick in milliseconds for periods and time-outs (never
// GetTickCount, which wraps after 49.7 days), and the sleep every worker
// loop waits through. Tests install a virtual clock with SetClock.
#pragma once

#include "core/WakeSignal.h"

#include <windows.h>

#include <cstdint>

class CClock {
public:
    virtual ~CClock() = default;
    virtual SYSTEMTIME LocalTime();
    virtual uint64_t Tick64();
    virtual void SleepMs(DWORD ms);
    // Waits until hObject is signalled or ms pass (WaitForSingleObject's
    // answer). A worker with nothing to do waits here on the event that
    // brings it work, so that tests can count every thread's wake-ups.
    DWORD WaitMs(HANDLE hObject, DWORD ms) { return WaitAnyMs(1, &hObject, ms, 0); }
    // Waits until one of the objects is signalled, ms pass or (with a wake
    // mask) input of that kind arrives: MsgWaitForMultipleObjects' answer,
    // WaitForMultipleObjects' without a mask.
    virtual DWORD WaitAnyMs(DWORD nCount, const HANDLE* pHandles, DWORD ms, DWORD dwWakeMask);
    // Waits until the signal is set or ms pass; true when set. The pause of
    // a loop that comes round often: it costs one wake-up (see WakeSignal.h).
    virtual bool WaitSignalMs(CWakeSignal& signal, DWORD ms) { return signal.WaitMs(ms); }
};

// The clock in use; the real one unless a test replaced it.
CClock* GetClock();
// Replaces the clock (tests only); nullptr restores the real one.
void SetClock(CClock* clock);
