// CWindowThreadCall: runs a piece of work on the thread that owns a window and
// waits for it with a time limit. This is how work that must happen on a
// window's own thread (its page's script engine, its destruction, the main
// frame's shutdown) is handed over from any other thread.
//
// The work travels in a heap task shared by the caller and the window's
// thread, so a caller that gives up on time-out leaves nothing dangling: the
// task still runs (or is dropped with the window) and frees itself.
#pragma once

#include <windows.h>

#include <functional>

// The private message that carries a task; window procedures pass it to
// CWindowThreadCall::Dispatch.
const UINT WM_HALVORA_THREADCALL = WM_APP + 0x3F0;

class CWindowThreadCall {
public:
    // Runs fn on hWnd's thread: directly when the caller is that thread, else
    // posted there. Answers true when fn finished within timeoutMs.
    static bool Run(HWND hWnd, const std::function<void()>& fn, DWORD timeoutMs);

    // For window procedures: runs the task of a WM_HALVORA_THREADCALL message.
    // Answers true when msg was such a message.
    static bool Dispatch(UINT msg, WPARAM wParam, LPARAM lParam);
};
