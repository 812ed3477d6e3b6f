// CCountingClock: virtual time that the test moves on in small steps, and a
// count of every sleep and wait each thread makes through it.
//
// A sleep blocks until virtual time has passed its length; a wait on objects
// (or on a wake signal) ends when one of them is signalled (looked at every real millisecond) or
// its length of virtual time has passed. Run moves time on step by step, one
// real millisecond per step, so each thread's waits keep the rhythm they
// would have on the real clock, however fast the test runs.
#pragma once

#include "core/Clock.h"

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

class CCountingClock : public CClock {
public:
    uint64_t Tick64() override { return m_nTick.load(); }
    void SleepMs(DWORD ms) override;
    DWORD WaitAnyMs(DWORD nCount, const HANDLE* pHandles, DWORD ms, DWORD dwWakeMask) override;
    bool WaitSignalMs(CWakeSignal& signal, DWORD ms) override;

    // Moves virtual time on by nTotalMs in steps of nStepMs.
    void Run(uint64_t nTotalMs, DWORD nStepMs = 5);
    // Forgets the counts so far.
    void ResetCounts();
    // Sleeps and waits per thread since the last reset, by thread id.
    std::map<DWORD, int> Counts();
    // Ends every sleep and wait at once (virtual time stops mattering), so
    // that threads under test see their stop signals.
    void Release();

private:
    void Count();
    bool Passed(uint64_t nDeadline) { return m_bReleased || m_nTick.load() >= nDeadline; }

    std::atomic<uint64_t> m_nTick{1000000};
    std::atomic<bool> m_bReleased{false};
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::map<DWORD, int> m_mapCounts;
};

// The name a thread gave itself (NameThisThread), else its id.
std::string ThreadNameOf(DWORD dwThreadId);
