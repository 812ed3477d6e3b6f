// The content root; see ContentRoot.h.
#include "core/ContentRoot.h"

#include <windows.h>

#include <cwctype>
#include <mutex>

namespace {

std::mutex g_mutexRoot;
std::wstring g_strContentRoot;

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH];
    DWORD len = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, len);
    size_t cut = folder.find_last_of(L"\\/");
    return cut == std::wstring::npos ? L"." : folder.substr(0, cut);
}

// A path in a comparable form: full, '\' separators, lower case.
std::wstring Canonical(const std::wstring& path) {
    wchar_t full[MAX_PATH * 2];
    DWORD len = GetFullPathNameW(path.c_str(), MAX_PATH * 2, full, nullptr);
    std::wstring out = (len > 0 && len < MAX_PATH * 2) ? std::wstring(full, len) : path;
    for (wchar_t& c : out)
        c = (c == L'/') ? L'\\' : static_cast<wchar_t>(towlower(c));
    return out;
}

bool IsRelative(const std::wstring& strPath) {
    bool bDrive = strPath.size() >= 2 && strPath[1] == L':';
    bool bRooted = !strPath.empty() && (strPath[0] == L'\\' || strPath[0] == L'/');
    return !bDrive && !bRooted;
}

} // namespace

void SetContentRoot(const std::wstring& strFolder) {
    std::lock_guard<std::mutex> lock(g_mutexRoot);
    g_strContentRoot = strFolder;
}

std::wstring GetContentRoot() {
    std::lock_guard<std::mutex> lock(g_mutexRoot);
    if (g_strContentRoot.empty())
        g_strContentRoot = ProgramFolder();
    return g_strContentRoot;
}

bool IsUnderContentRoot(const std::wstring& strPath) {
    std::wstring path = Canonical(strPath);
    std::wstring root = Canonical(GetContentRoot());
    if (!root.empty() && root.back() != L'\\')
        root += L'\\';
    return path.compare(0, root.size(), root) == 0;
}

bool ResolveProgramFile(const std::wstring& strPath, std::wstring& strFull) {
    if (strPath.empty())
        return false;
    std::wstring path = IsRelative(strPath) ? GetContentRoot() + L"\\" + strPath : strPath;
    if (!IsUnderContentRoot(path))
        return false;
    wchar_t full[MAX_PATH * 2];
    DWORD len = GetFullPathNameW(path.c_str(), MAX_PATH * 2, full, nullptr);
    if (len == 0 || len >= MAX_PATH * 2)
        return false;
    strFull.assign(full, len);
    return true;
}
