// CVirtualClock: a clock the test moves. Sleeping through it advances its
// time at once (after yielding), so loops that sleep run on virtual time.
#pragma once

#include "core/Clock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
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

// A local time of the calendar, for a virtual clock's SetLocalTime (and any
// test that needs a SYSTEMTIME of a given date).
SYSTEMTIME LocalTimeOf(int nYear, int nMonth, int nDay, int nHour = 0, int nMinute = 0, int nSecond = 0,
                       int nMillis = 0);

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

// A virtual clock whose sleeps wait while it is held (within a real time
// limit), so a device read that sleeps through it stays pending until the
// test lets time go on. Over the paced clock for threads that loop on it.
template <class TBase> class CHeldClockOver : public TBase {
public:
    void SleepMs(DWORD ms) override {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            ++m_nSleepers;
            m_cv.wait_for(lock, std::chrono::seconds(20), [this] { return !m_bHeld; });
            --m_nSleepers;
        }
        TBase::SleepMs(ms);
    }
    void Hold(bool bHeld) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bHeld = bHeld;
        }
        m_cv.notify_all();
    }
    int Sleepers() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nSleepers;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bHeld = false;
    int m_nSleepers = 0;
};
using CHeldClock = CHeldClockOver<CVirtualClock>;
using CHeldPacedClock = CHeldClockOver<CPacedClock>;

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
