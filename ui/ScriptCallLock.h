// CScriptCallLock: the process-wide page-call lock. Recursive (a page may
// call a class that calls another page of the same thread), and it knows
// its owner, so a thread that must wait for a page on another thread can
// set down every hold it has while it waits and take them up again after:
// the other thread needs the lock to run the call, and a waiting caller
// does nothing meanwhile, so serialisation is kept. Method names follow the
// standard lockable form, so std::lock_guard works with it.
#pragma once

#include <windows.h>

#include <atomic>

class CScriptCallLock {
public:
    CScriptCallLock();
    ~CScriptCallLock();
    CScriptCallLock(const CScriptCallLock&) = delete;
    CScriptCallLock& operator=(const CScriptCallLock&) = delete;

    void lock();
    void unlock();
    bool try_lock();
    // Releases every hold of the calling thread; answers how many there were.
    int ReleaseAll();
    // Takes the lock nDepth times (the answer of ReleaseAll).
    void Reacquire(int nDepth);

private:
    CRITICAL_SECTION m_cs;
    std::atomic<DWORD> m_dwOwner{0};
    int m_nDepth = 0; // changed only by the owner
};
