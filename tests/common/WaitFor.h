// WaitFor: polls a condition until it holds or the real-time limit passes.
#pragma once

#include <windows.h>

#include <functional>

inline bool WaitFor(const std::function<bool()>& condition, DWORD limitMs = 10000) {
    ULONGLONG end = GetTickCount64() + limitMs;
    while (!condition()) {
        if (GetTickCount64() > end) return false;
        Sleep(2);
    }
    return true;
}
