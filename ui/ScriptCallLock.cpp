// The page-call lock; see ScriptCallLock.h.
#include "ui/ScriptCallLock.h"

CScriptCallLock::CScriptCallLock() {
    InitializeCriticalSection(&m_cs);
}

CScriptCallLock::~CScriptCallLock() {
    DeleteCriticalSection(&m_cs);
}

void CScriptCallLock::lock() {
    EnterCriticalSection(&m_cs);
    m_dwOwner = GetCurrentThreadId();
    ++m_nDepth;
}

bool CScriptCallLock::try_lock() {
    if (!TryEnterCriticalSection(&m_cs))
        return false;
    m_dwOwner = GetCurrentThreadId();
    ++m_nDepth;
    return true;
}

void CScriptCallLock::unlock() {
    if (--m_nDepth == 0)
        m_dwOwner = 0;
    LeaveCriticalSection(&m_cs);
}

int CScriptCallLock::ReleaseAll() {
    if (m_dwOwner.load() != GetCurrentThreadId())
        return 0;
    int depth = m_nDepth;
    for (int i = 0; i < depth; ++i)
        unlock();
    return depth;
}

void CScriptCallLock::Reacquire(int nDepth) {
    for (int i = 0; i < nDepth; ++i)
        lock();
}
