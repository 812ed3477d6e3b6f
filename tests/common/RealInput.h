// Real input for the tests that run windows on the test display: mouse
// clicks and keys go through SendInput, as a user's would, so they take the
// whole way through the system (activation, focus, the window's messages).
// The tests that use them hold the display (the ctest resource lock
// "halvora_display") and keep their window on top while they type.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

POINT ClientToScreenPoint(HWND hWnd, int x, int y);
// Moves the mouse to pt and presses and releases the left button.
void ClickAt(POINT pt);
// Presses and releases a virtual key, with Shift held when bShift.
void SendKey(WORD wKey, bool bShift = false);
// Types text as Unicode key strokes.
void SendKeyText(const std::wstring& text);
// Moves the pointer to pt (and a pixel beside it, back and forth) until
// arrived() holds, at most limitMs. The display delivers input to a window
// only once it has mapped it, which can come after the window reports
// itself shown: a test waits this way before its first real click.
bool MovePointerUntil(POINT pt, const std::function<bool()>& arrived, DWORD limitMs = 10000);
// True when the point shows hWnd or one of its children.
bool WindowOwnsPoint(HWND hWnd, POINT pt);
