// Real input and screenshots for tests; see ScreenInput.h.
#include "tests/common/ScreenInput.h"

#include "tests/common/TempFolder.h"
#include "tests/common/WaitFor.h"

#include <fstream>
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

BITMAPINFOHEADER Bmp24Info(int nWidth, int nHeight) {
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = nWidth;
    info.biHeight = nHeight;
    info.biPlanes = 1;
    info.biBitCount = 24;
    return info;
}

int Bmp24Stride(int nWidth) {
    return (nWidth * 3 + 3) & ~3;
}

std::string Bmp24File(const BITMAPINFOHEADER& info, const std::string& pixels) {
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = static_cast<DWORD>(file.bfOffBits + pixels.size());
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
    return bytes + pixels;
}

bool SaveScreenshot(const std::wstring& strPath) {
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFOHEADER info = Bmp24Info(width, height);
    std::string pixels(static_cast<size_t>(Bmp24Stride(width)) * height, '\0');
    GetDIBits(memory, bitmap, 0, height, &pixels[0], reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    std::string bytes = Bmp24File(info, pixels);
    std::ofstream out(strPath.c_str(), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out.good();
}
