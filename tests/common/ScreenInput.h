// Real input and real pixels for tests on the test display: mouse clicks and
// typed text go through SendInput like a user's, and the screen's colours
// come from a screenshot taken by the X server's own tool (xwd, converted by
// ImageMagick), so they show what the display really shows.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The screen's colours (RRGGBB) at the given points; empty when no answer
// came within 10 s.
std::vector<std::string> ScreenColors(const std::vector<POINT>& points);
// Moves the cursor to pt (screen coordinates) and clicks the left button.
void ClickAt(POINT pt);
// Types the text as Unicode key presses.
void SendKeyText(const std::wstring& text);
