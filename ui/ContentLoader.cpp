// CContentLoader; see ContentLoader.h.
#include "ui/ContentLoader.h"

#include "core/CxLog.h"
#include "core/PellixScript.h"
#include "engine/nimboUI.h"

#include <mutex>
#include <new>
#include <vector>

namespace {

std::mutex g_mutexRoot;
std::wstring g_strContentRoot;

bool EndsWith(const std::wstring& text, const wchar_t* szSuffix) {
    size_t n = wcslen(szSuffix);
    return text.size() >= n && text.compare(text.size() - n, n, szSuffix) == 0;
}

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

} // namespace

void CContentLoader::SetContentRoot(const std::wstring& strFolder) {
    std::lock_guard<std::mutex> lock(g_mutexRoot);
    g_strContentRoot = strFolder;
}

std::wstring CContentLoader::GetContentRoot() {
    std::lock_guard<std::mutex> lock(g_mutexRoot);
    if (g_strContentRoot.empty())
        g_strContentRoot = ProgramFolder();
    return g_strContentRoot;
}

namespace {

bool IsUnderRoot(const std::wstring& strPath) {
    std::wstring path = Canonical(strPath);
    std::wstring root = Canonical(CContentLoader::GetContentRoot());
    if (!root.empty() && root.back() != L'\\')
        root += L'\\';
    return path.compare(0, root.size(), root) == 0;
}

bool IsRelative(const std::wstring& strPath) {
    bool bDrive = strPath.size() >= 2 && strPath[1] == L':';
    bool bRooted = !strPath.empty() && (strPath[0] == L'\\' || strPath[0] == L'/');
    return !bDrive && !bRooted;
}

} // namespace

bool CContentLoader::IsAllowedUrl(const std::wstring& strUrl) {
    if (strUrl.compare(0, 7, L"file://") != 0)
        return false;
    return IsUnderRoot(strUrl.substr(7));
}

bool CContentLoader::ResolveProgramFile(const std::wstring& strPath, std::wstring& strFull) {
    if (strPath.empty())
        return false;
    std::wstring path = IsRelative(strPath) ? GetContentRoot() + L"\\" + strPath : strPath;
    if (!IsUnderRoot(path))
        return false;
    wchar_t full[MAX_PATH * 2];
    DWORD len = GetFullPathNameW(path.c_str(), MAX_PATH * 2, full, nullptr);
    if (len == 0 || len >= MAX_PATH * 2)
        return false;
    strFull.assign(full, len);
    return true;
}

bool CContentLoader::TwinPathOf(const std::wstring& strUrl, std::wstring& strTwin) {
    if (EndsWith(strUrl, L".htm"))
        strTwin = strUrl.substr(0, strUrl.size() - 4) + L".uih";
    else if (EndsWith(strUrl, L"/halvora/main.tis"))
        return false;
    else if (EndsWith(strUrl, L".tis"))
        strTwin = strUrl.substr(0, strUrl.size() - 4) + L".uis";
    else
        return false;
    if (strTwin.compare(0, 7, L"file://") == 0)
        strTwin = strTwin.substr(7);
    return true;
}

void CContentLoader::ServeTwin(HWND hWnd, const wchar_t* szUrl, const std::wstring& strTwin) {
    HANDLE file =
        CreateFileW(strTwin.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        HLOG(LOG_LEVEL_ERROR, L"open encodeFile[%ls]fail!", strTwin.c_str());
        return;
    }
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    int fileSize = size.QuadPart > 0x7FFFFFFF ? -1 : static_cast<int>(size.QuadPart);
    HANDLE mapping = fileSize > 0 ? CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr) : nullptr;
    const unsigned char* view =
        mapping ? static_cast<const unsigned char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0)) : nullptr;
    unsigned char* decoded = view ? new (std::nothrow) unsigned char[static_cast<size_t>(fileSize)] : nullptr;
    if (view && !decoded)
        HLOG(LOG_LEVEL_ERROR, L"new decodeBuff[%ls]fail!", strTwin.c_str());
    if (decoded) {
        int len = PellixScriptDecode(view, fileSize, decoded);
        if (len < 0 || fileSize != len + PELLIX_TRAILER_LEN) {
            HLOG(LOG_LEVEL_ERROR, L"PellixScriptDecode len[%d][%ls]fail!", fileSize, strTwin.c_str());
        } else if (!SciterDataReady(hWnd, szUrl, decoded, static_cast<UINT>(len))) {
            HLOG(LOG_LEVEL_ERROR, L"SciterDataReady[%ls]fail!", strTwin.c_str());
        }
    } else if (!view) {
        HLOG(LOG_LEVEL_ERROR, L"PellixScriptDecode len[%d][%ls]fail!", fileSize, strTwin.c_str());
    }
    delete[] decoded;
    if (view)
        UnmapViewOfFile(view);
    if (mapping)
        CloseHandle(mapping);
    CloseHandle(file);
}

UINT CContentLoader::OnLoadData(HWND hWnd, const wchar_t* szUrl) {
    if (!szUrl)
        return NIMBO_LOAD_DISCARD;
    std::wstring url = szUrl;
    if (!IsAllowedUrl(url)) {
        HLOG(LOG_LEVEL_ERROR, L"refused content outside the program folder: %ls", szUrl);
        return NIMBO_LOAD_DISCARD;
    }
    std::wstring twin;
    if (!TwinPathOf(url, twin))
        return NIMBO_LOAD_DEFAULT;
    if (GetFileAttributesW(twin.c_str()) == INVALID_FILE_ATTRIBUTES)
        return NIMBO_LOAD_DEFAULT;
    ServeTwin(hWnd, szUrl, twin);
    return NIMBO_LOAD_DEFAULT;
}
