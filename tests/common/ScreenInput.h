// Real input and real pixels for tests on the test display: mouse clicks and
// typed text go through SendInput like a user's, and the screen's colours
// come from a screenshot taken by the X server's own tool (xwd, converted by
// ImageMagick), so they show what the display really shows.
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
// Moves the cursor to pt (screen coordinates) and clicks the left button.
void ClickAt(POINT pt);
// Types the text as Unicode key presses.
void SendKeyText(const std::wstring& text);
