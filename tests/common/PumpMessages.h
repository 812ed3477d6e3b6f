// PumpMessages: dispatches the calling thread's pending messages, for tests
// that run a window on their own thread (a window's work arrives as posted
// commands, so a test pumps before it looks).
#pragma once

#include <windows.h>

inline void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}
