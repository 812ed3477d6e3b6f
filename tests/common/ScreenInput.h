// Real input and real pixels for tests on the test display: mouse clicks and
// typed text go through SendInput like a user's, and the screen's colours
// come from a screenshot taken by the X server's own tool (xwd, converted by
// ImageMagick), so they show what the display really shows.
#pragma once

#include "tests/common/RealInput.h"

#include <windows.h>

#include <string>
#include <vector>

// Starts a shell command of the host system (Wine starts Unix programs).
// Wine does not wait for a Unix program, so callers wait for its output.
bool StartHostShell(const std::wstring& strCommand);
// The screen's colours (RRGGBB) at the given points; empty when no answer
// came within 10 s.
std::vector<std::string> ScreenColors(const std::vector<POINT>& points);
// A bottom-up 24-bit picture of the size: its header, the bytes of one of
// its rows (padded to 4 bytes), and a BMP file's bytes with its rows.
BITMAPINFOHEADER Bmp24Info(int nWidth, int nHeight);
int Bmp24Stride(int nWidth);
std::string Bmp24File(const BITMAPINFOHEADER& info, const std::string& pixels);
// Saves the whole screen as a 24-bit BMP file (kept beside the tests, so
// that a reviewer can look at what a test saw).
bool SaveScreenshot(const std::wstring& strPath);
