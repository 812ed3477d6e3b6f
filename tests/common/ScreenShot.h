// SaveScreenshot: the whole screen (the test display) as a 24-bit BMP file,
// kept beside the tests so that a reviewer can look at what a test saw.
#pragma once

#include <windows.h>

#include <string>

bool SaveScreenshot(const std::wstring& strPath);
