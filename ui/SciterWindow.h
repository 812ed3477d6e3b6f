// CSciterWindow: the base of every window of the program. A window that owns
// a UI thread is started with StartWin; its state goes 0 (constructed) ->
// 1 (started) -> 2 (page loaded and initialised).
#pragma once

#include <windows.h>

#include <atomic>

class CSciterWindow {
public:
    CSciterWindow() = default;
    virtual ~CSciterWindow() = default;
    CSciterWindow(const CSciterWindow&) = delete;
    CSciterWindow& operator=(const CSciterWindow&) = delete;

    // Starts the window on a UI thread of its own; answers 0 on success.
    virtual int StartWin();
    int GetWinState() const { return m_nWinState.load(); }
    // True once the window's UI thread has ended (or never started).
    bool IsThreadEnded() const;

    HWND m_hWnd = nullptr;
    bool m_bVisible = false;

protected:
    std::atomic<int> m_nWinState{0};
    HANDLE m_hThread = nullptr;
};
