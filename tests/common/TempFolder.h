// CTempFolder: a fresh folder for one test, removed with everything in it
// when the test ends.
#pragma once

#include <windows.h>

#include <string>

class CTempFolder {
public:
    CTempFolder();
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::wstring& Path() const { return m_strPath; }
    // path + L"\\" + name
    std::wstring File(const std::wstring& name) const;

private:
    std::wstring m_strPath;
};

// Reads a whole file as bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::wstring& path);
// Copies folder `from` into `to` (created), recursively.
bool CopyFolder(const std::wstring& from, const std::wstring& to);
// The Windows form of a build-time folder (the macros HALVORA_SOURCE_DIR and
// HALVORA_DIST_DIR hold Linux paths).
std::wstring WindowsPathOf(const char* linuxPath);
