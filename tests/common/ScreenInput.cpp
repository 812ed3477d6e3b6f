// Real input and screenshots for tests; see ScreenInput.h.
#include "tests/common/ScreenInput.h"

#include "tests/common/TempFolder.h"
#include "tests/common/WaitFor.h"

#include <sstream>

// Starts a shell command of the host system (Wine starts Unix programs).
// Wine does not wait for a Unix program, so callers wait for its output.
bool StartHostShell(const std::wstring& strCommand) {
    std::wstring line = L"/bin/sh -c \"" + strCommand + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(L"Z:\\bin\\sh", &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

// The screen's colours (RRGGBB) at the given points, from an xwd screenshot
// converted by ImageMagick; empty when no answer came within 10 s.
std::vector<std::string> ScreenColors(const std::vector<POINT>& points) {
    static int s_nShot = 0;
    std::wstring unixOut = L"/tmp/halvora-ui-shot-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                           std::to_wstring(++s_nShot) + L".txt";
    std::wstring format;
    for (const POINT& pt : points)
        format += L"%[hex:p{" + std::to_wstring(pt.x) + L"," + std::to_wstring(pt.y) + L"}] ";
    // Written under a temporary name and renamed, so a file that exists is whole.
    std::wstring command = L"xwd -root -silent | /usr/bin/convert xwd:- -format '" + format + L"' info:- > " +
                           unixOut + L".part; mv " + unixOut + L".part " + unixOut;
    std::vector<std::string> colors;
    if (!StartHostShell(command))
        return colors;
    std::wstring windowsOut = L"Z:" + unixOut;
    for (wchar_t& c : windowsOut)
        if (c == L'/')
            c = L'\\';
    if (!WaitFor([&] { return GetFileAttributesW(windowsOut.c_str()) != INVALID_FILE_ATTRIBUTES; }, 10000))
        return colors;
    std::istringstream words(ReadFileBytes(windowsOut));
    DeleteFileW(windowsOut.c_str());
    for (std::string word; words >> word;)
        colors.push_back(word.substr(0, 6));
    return colors;
}

POINT ClientToScreenPoint(HWND hWnd, int x, int y) {
    POINT pt{x, y};
    ClientToScreen(hWnd, &pt);
    return pt;
}

void ClickAt(POINT pt) {
    SetCursorPos(pt.x, pt.y);
    // The press carries the point itself: a press right after SetCursorPos
    // may otherwise land where the display's pointer still was.
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT inputs[3] = {};
    inputs[0].type = inputs[1].type = inputs[2].type = INPUT_MOUSE;
    inputs[0].mi.dx = static_cast<LONG>(pt.x * 65535 / (width > 1 ? width - 1 : 1));
    inputs[0].mi.dy = static_cast<LONG>(pt.y * 65535 / (height > 1 ? height - 1 : 1));
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(3, inputs, sizeof(INPUT));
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
