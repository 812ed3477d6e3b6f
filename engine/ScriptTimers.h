// CScriptTimers: the setTimeout / setInterval timers of one engine window's
// documents. One Win32 timer of the window, armed for the earliest due
// timer, drives the queue; each firing runs every timer that is due by the
// engine clock (CEngineClock), on the window's own thread. A timer belongs
// to the script environment of the document that started it and ends with
// it; one whose callback threw ends there (the error is logged by the VM).
//
// Threading: used only on the window's thread, like the rest of the window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>

class CScriptTimers {
public:
    // The id of the window timer (WM_TIMER wParam) that drives the queue.
    static const UINT_PTR kWindowTimerId = 0x4E494D42;

    explicit CScriptTimers(HWND hWnd) : m_hWnd(hWnd) {}
    ~CScriptTimers();
    CScriptTimers(const CScriptTimers&) = delete;
    CScriptTimers& operator=(const CScriptTimers&) = delete;

    // A new timer of environment nEnvId due in nDelayMs (negative: 0); an
    // interval repeats every nDelayMs (at least 1 ms). Answers its id (> 0).
    int Start(int nEnvId, int nDelayMs, bool bRepeat);
    void Stop(int nId);
    void StopEnv(int nEnvId);
    size_t GetCount() const { return m_mapTimers.size(); }

    // Runs the timers due now, earliest first, each through fnRun(env, id,
    // bLast), which answers false when the callback threw (the timer then
    // ends). A timer started during the run waits for the next one.
    // Answers the number run.
    int RunDue(const std::function<bool(int nEnvId, int nId, bool bLast)>& fnRun);

private:
    struct struTimer {
        int nEnvId;
        uint64_t nDue;
        uint32_t nInterval; // 0: runs once
    };
    void Arm();

    HWND m_hWnd;
    int m_nNextId = 1;
    std::map<int, struTimer> m_mapTimers;
};
