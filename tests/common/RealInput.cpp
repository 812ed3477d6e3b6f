// Real input for the screen tests; see RealInput.h.
#include "tests/common/RealInput.h"

#include "tests/common/WaitFor.h"

POINT ClientToScreenPoint(HWND hWnd, int x, int y) {
    POINT pt{x, y};
    ClientToScreen(hWnd, &pt);
    return pt;
}

void ClickAt(POINT pt) {
    SetCursorPos(pt.x, pt.y);
    // Every event carries the point itself: under load a pointer motion of
    // the display's, reported late, may otherwise move the press or the
    // release back to where the pointer was before.
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    const DWORD kFlags[3] = {0, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
    INPUT inputs[3] = {};
    for (int i = 0; i < 3; ++i) {
        inputs[i].type = INPUT_MOUSE;
        inputs[i].mi.dx = static_cast<LONG>(pt.x * 65535 / (width > 1 ? width - 1 : 1));
        inputs[i].mi.dy = static_cast<LONG>(pt.y * 65535 / (height > 1 ? height - 1 : 1));
        inputs[i].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | kFlags[i];
    }
    SendInput(3, inputs, sizeof(INPUT));
}

void SendKey(WORD wKey, bool bShift) {
    INPUT inputs[4] = {};
    UINT n = 0;
    auto add = [&](WORD key, DWORD flags) {
        inputs[n].type = INPUT_KEYBOARD;
        inputs[n].ki.wVk = key;
        inputs[n].ki.dwFlags = flags;
        ++n;
    };
    if (bShift)
        add(VK_SHIFT, 0);
    add(wKey, 0);
    add(wKey, KEYEVENTF_KEYUP);
    if (bShift)
        add(VK_SHIFT, KEYEVENTF_KEYUP);
    SendInput(n, inputs, sizeof(INPUT));
}

void SendKeyText(const std::wstring& text) {
    for (wchar_t c : text) {
        INPUT inputs[2] = {};
        inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
        inputs[0].ki.wScan = inputs[1].ki.wScan = c;
        inputs[0].ki.dwFlags = KEYEVENTF_UNICODE;
        inputs[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
        SendInput(2, inputs, sizeof(INPUT));
    }
}

bool WindowOwnsPoint(HWND hWnd, POINT pt) {
    HWND under = WindowFromPoint(pt);
    return under == hWnd || GetParent(under) == hWnd;
}

bool MovePointerUntil(POINT pt, const std::function<bool()>& arrived, DWORD limitMs) {
    int step = 0;
    return WaitFor(
        [&] {
            SetCursorPos(pt.x + (step++ & 1), pt.y);
            return arrived();
        },
        limitMs);
}
