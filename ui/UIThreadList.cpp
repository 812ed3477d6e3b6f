// The UI thread table; see UIThreadList.h.
#include "ui/UIThreadList.h"

#include "core/Clock.h"
#include "core/CxLog.h"
#include "core/ProcessState.h"

CUIThreadList g_UIThreadList;

namespace {
// A window busy for longer than this is given up on by QuitAllWindows.
const UINT kQuitSendTimeoutMs = 5000;
} // namespace

CUIThreadList::CUIThreadList() : m_hAdded(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

CUIThreadList::~CUIThreadList() {
    if (m_hAdded)
        CloseHandle(m_hAdded);
}

bool CUIThreadList::AddThread(HANDLE hThread) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!hThread || m_nCount >= MAX_THREADS)
            return false;
        m_hThreads[m_nCount] = hThread;
        m_hWnds[m_nCount] = nullptr;
        ++m_nCount;
    }
    SetEvent(m_hAdded);
    return true;
}

void CUIThreadList::SetThreadWindow(HANDLE hThread, HWND hWnd) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int i = 0; i < m_nCount; ++i)
        if (m_hThreads[i] == hThread)
            m_hWnds[i] = hWnd;
}

void CUIThreadList::RemoveThread(int nPos) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (nPos < 0 || nPos >= m_nCount)
        return;
    CloseHandle(m_hThreads[nPos]);
    int last = m_nCount - 1;
    m_hThreads[nPos] = m_hThreads[last];
    m_hWnds[nPos] = m_hWnds[last];
    m_hThreads[last] = nullptr;
    m_hWnds[last] = nullptr;
    m_nCount = last;
}

int CUIThreadList::GetCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nCount;
}

HANDLE CUIThreadList::GetThread(int nPos) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return (nPos >= 0 && nPos < m_nCount) ? m_hThreads[nPos] : nullptr;
}

HWND CUIThreadList::GetWindow(int nPos) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return (nPos >= 0 && nPos < m_nCount) ? m_hWnds[nPos] : nullptr;
}

bool CUIThreadList::SetWindowOfThreadId(DWORD dwThreadId, HWND hWnd) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int i = 0; i < m_nCount; ++i) {
        if (GetThreadId(m_hThreads[i]) == dwThreadId) {
            m_hWnds[i] = hWnd;
            return true;
        }
    }
    return false;
}

void CUIThreadList::SetMainFrameThreadId(DWORD dwThreadId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dwMainFrameThreadId = dwThreadId;
}

int CUIThreadList::WaitAllThreads() {
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    bool failedBefore = false;
    for (;;) {
        // The threads, then the added-thread event while there is room for
        // one more handle (a full table cannot grow until a thread ends).
        HANDLE handles[MAX_THREADS];
        int count = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            count = m_nCount;
            for (int i = 0; i < count; ++i)
                handles[i] = m_hThreads[i];
        }
        if (count == 0)
            break;
        DWORD nHandles = static_cast<DWORD>(count);
        if (count < MAX_THREADS && m_hAdded)
            handles[nHandles++] = m_hAdded;
        DWORD result = GetClock()->WaitAnyMs(nHandles, handles, INFINITE, QS_ALLINPUT);
        if (result == WAIT_FAILED) {
            HLOG(LOG_LEVEL_ERROR, L"wait for the UI threads failed (%lu)", GetLastError());
            // A failure that persists ends the wait instead of showing box after box.
            if (failedBefore)
                break;
            failedBefore = true;
            MessageBoxW(nullptr, L"ERROR: Wait for multiple objects failed!!!", L"sciter", MB_OK);
            continue;
        }
        failedBefore = false;
        if (result >= WAIT_OBJECT_0 + static_cast<DWORD>(count))
            continue; // a thread added, or input for the main thread
        HANDLE ended = handles[result - WAIT_OBJECT_0];
        bool mainFrame = false;
        int position = -1;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            mainFrame = m_dwMainFrameThreadId != 0 && GetThreadId(ended) == m_dwMainFrameThreadId;
            for (int i = 0; i < m_nCount; ++i)
                if (m_hThreads[i] == ended)
                    position = i;
        }
        RemoveThread(position);
        if (mainFrame)
            break;
    }
    return 0;
}

void CUIThreadList::QuitAllWindows() {
    g_nRunState = RUN_STATE_ENDING;
    HWND windows[MAX_THREADS];
    int count = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        count = m_nCount;
        for (int i = 0; i < count; ++i)
            windows[i] = m_hWnds[i];
    }
    for (int i = 0; i < count; ++i) {
        if (!windows[i])
            continue;
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(windows[i], WM_QUIT, 0, 0, SMTO_NORMAL, kQuitSendTimeoutMs, &ignored);
    }
}
