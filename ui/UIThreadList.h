// CUIThreadList: the table of UI threads the main thread waits on. Every
// window that owns a UI thread adds its thread here before the thread runs
// and sets its window handle once the window exists. The main thread waits
// on all listed threads (and its own message queue) until the table is
// empty or the main frame's thread (known by its id) has ended; a forced
// exit tells every listed window to end.
//
// Threading: add, set-window, remove and quit-all take the table's lock;
// the wait copies the handles under the lock and waits outside it. An added
// thread wakes the wait (an event beside the threads), so it is watched from
// the next round on, at once; with nothing added or ended the wait sleeps.
// Nothing is sent to a window while the lock is held.
#pragma once

#include <windows.h>

#include <mutex>

class CUIThreadList {
public:
    // 63, not 64: the wait also watches the main thread's message queue.
    enum { MAX_THREADS = 63 };

    CUIThreadList();
    ~CUIThreadList();
    CUIThreadList(const CUIThreadList&) = delete;
    CUIThreadList& operator=(const CUIThreadList&) = delete;

    // Appends hThread with no window; false (nothing added) when full.
    bool AddThread(HANDLE hThread);
    // Sets the window of every entry of hThread.
    void SetThreadWindow(HANDLE hThread, HWND hWnd);
    // Closes entry nPos's handle; the last entry moves into its place.
    void RemoveThread(int nPos);
    // Waits until no UI thread is left or the main frame's thread has ended.
    // Answers 0.
    int WaitAllThreads();
    // Sets the run state to ending and sends WM_QUIT to every listed window.
    void QuitAllWindows();

    // Sets the window of the entry whose thread has id dwThreadId; false
    // when no entry has it. One lookup under the lock, so a concurrent
    // removal cannot hand the window another thread's entry.
    bool SetWindowOfThreadId(DWORD dwThreadId, HWND hWnd);
    // Names the main frame's UI thread by its id. The table's handles are
    // duplicates, and the main frame's global is cleared during shutdown,
    // so the wait knows the main frame's thread only by this id.
    void SetMainFrameThreadId(DWORD dwThreadId);

    int GetCount() const;
    HANDLE GetThread(int nPos) const;
    HWND GetWindow(int nPos) const;

private:
    mutable std::mutex m_mutex;
    int m_nCount = 0;
    HANDLE m_hThreads[MAX_THREADS] = {};
    HWND m_hWnds[MAX_THREADS] = {};
    DWORD m_dwMainFrameThreadId = 0;
    // Set by AddThread; wakes the wait to take in the new thread.
    HANDLE m_hAdded = nullptr;
};

extern CUIThreadList g_UIThreadList;
