// CWakeSignal: a flag that one thread sets to end another thread's pause at
// once (CClock::WaitSignalMs), for a loop that pauses often and is rarely
// woken. It lives in the process: under Wine a wait on an event is a
// request to the wineserver and its reply (two wake-ups per pause), a wait
// on a condition variable a futex wait (one). Once set it stays set.
#pragma once

#include <windows.h>

class CWakeSignal {
public:
    CWakeSignal() {
        InitializeSRWLock(&m_lock);
        InitializeConditionVariable(&m_cv);
    }
    CWakeSignal(const CWakeSignal&) = delete;
    CWakeSignal& operator=(const CWakeSignal&) = delete;

    void Set() {
        AcquireSRWLockExclusive(&m_lock);
        m_bSet = true;
        ReleaseSRWLockExclusive(&m_lock);
        WakeAllConditionVariable(&m_cv);
    }
    // Waits until set or ms of real time pass; true when set.
    bool WaitMs(DWORD ms) {
        ULONGLONG nEnd = GetTickCount64() + ms;
        AcquireSRWLockExclusive(&m_lock);
        while (!m_bSet) {
            ULONGLONG nNow = GetTickCount64();
            if (nNow >= nEnd ||
                !SleepConditionVariableSRW(&m_cv, &m_lock, static_cast<DWORD>(nEnd - nNow), 0))
                break;
        }
        bool bSet = m_bSet;
        ReleaseSRWLockExclusive(&m_lock);
        return bSet;
    }

private:
    SRWLOCK m_lock;
    CONDITION_VARIABLE m_cv;
    bool m_bSet = false;
};
