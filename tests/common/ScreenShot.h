// The test display seen from outside the program: screen colours at points
// from the X server's own screenshot tool (xwd, converted by ImageMagick),
// and real mouse input through SendInput. Tests that use them take the ctest
// resource lock halvora_display.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Starts a shell command of the host system (Wine starts Unix programs).
// Wine does not wait for a Unix program, so callers wait for its output.
bool StartHostShell(const std::wstring& strCommand);
// The screen's colours (RRGGBB) at the given points; empty when no answer
// came within 10 s.
std::vector<std::string> ScreenColors(const std::vector<POINT>& points);
POINT ClientToScreenPoint(HWND hWnd, int x, int y);
// Moves the cursor there and clicks the left button.
void ClickAt(POINT pt);
