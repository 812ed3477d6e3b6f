// ScreenColors: the colours the X display shows at screen points, from a
// screenshot taken with the X server's own tool (xwd) and read by
// ImageMagick: what a user sees, not what the program thinks it painted.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The colours (RRGGBB) at the points; empty when no answer came within 10 s.
std::vector<std::string> ScreenColors(const std::vector<POINT>& points);
