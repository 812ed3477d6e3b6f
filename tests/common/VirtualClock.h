// CVirtualClock: a clock the test moves. Sleeping through it advances its
// time at once (after yielding), so loops that sleep run on virtual time.
#pragma once

#include "core/Clock.h"

#include <atomic>
#include <mutex>

class CVirtualClock : public CClock {
public:
    explicit CVirtualClock(uint64_t nStartTick = 1000000);

    SYSTEMTIME LocalTime() override;
    uint64_t Tick64() override { return m_nTick.load(); }
    void SleepMs(DWORD ms) override;

    void Advance(uint64_t ms);
    void SetLocalTime(const SYSTEMTIME& time);

private:
    std::atomic<uint64_t> m_nTick;
    std::mutex m_mutex;
    ULONGLONG m_nBaseFileTime = 0; // local time at tick m_nBaseTick, in 100 ns
    uint64_t m_nBaseTick = 0;
};

// Virtual time that passes 1 ms of real time per sleep, so threads that loop
// on the clock (module reading threads, the watch thread) move on quickly
// without spinning a processor.
class CPacedClock : public CVirtualClock {
public:
    void SleepMs(DWORD ms) override {
        Sleep(1);
        Advance(ms);
    }
};

// Installs a virtual clock for the scope of a test.
class CScopedVirtualClock {
public:
    CScopedVirtualClock() { SetClock(&m_clock); }
    ~CScopedVirtualClock() { SetClock(nullptr); }
    CVirtualClock* operator->() { return &m_clock; }
    CVirtualClock& Get() { return m_clock; }

private:
    CVirtualClock m_clock;
};
