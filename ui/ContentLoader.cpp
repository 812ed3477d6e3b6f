// CContentLoader; see ContentLoader.h.
#include "ui/ContentLoader.h"

#include "core/ContentRoot.h"
#include "core/CxLog.h"
#include "core/PellixScript.h"
#include "engine/nimboUI.h"

#include <new>
#include <vector>

namespace {

bool EndsWith(const std::wstring& text, const wchar_t* szSuffix) {
    size_t n = wcslen(szSuffix);
    return text.size() >= n && text.compare(text.size() - n, n, szSuffix) == 0;
}

bool IsAllowedControl(unsigned int c) {
    return c >= 0x20 || c == L'\t' || c == L'\n' || c == L'\f' || c == L'\r';
}

// Decodes the UTF-8 sequence at p; 0 for a malformed, overlong or
// surrogate sequence, else its length (code point in c).
size_t Utf8Sequence(const unsigned char* p, size_t nLeft, unsigned int& c) {
    unsigned char b = p[0];
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || n > nLeft)
        return 0;
    static const unsigned int kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    c = n == 1 ? b : b & (0xFF >> (n + 1));
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (p[i] & 0x3F);
    }
    if (c < kMin[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return n;
}

// The first character that is not blank, or 0; false for malformed text.
bool ScanUtf8(const unsigned char* p, size_t nLen, unsigned int& first) {
    for (size_t i = 0; i < nLen;) {
        unsigned int c = 0;
        size_t n = Utf8Sequence(p + i, nLen - i, c);
        if (n == 0 || !IsAllowedControl(c))
            return false;
        if (!first && !iswspace(static_cast<wint_t>(c)))
            first = c;
        i += n;
    }
    return true;
}

bool ScanUtf16(const unsigned char* p, size_t nLen, unsigned int& first) {
    if (nLen % 2 != 0)
        return false;
    for (size_t i = 0; i < nLen; i += 2) {
        unsigned int c = p[i] | (p[i + 1] << 8);
        if (c >= 0xD800 && c <= 0xDBFF) {
            unsigned int low = i + 3 < nLen ? (p[i + 2] | (p[i + 3] << 8)) : 0;
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            i += 2;
        } else if ((c >= 0xDC00 && c <= 0xDFFF) || !IsAllowedControl(c)) {
            return false;
        }
        if (!first && !iswspace(static_cast<wint_t>(c)))
            first = c;
    }
    return true;
}

} // namespace

bool CContentLoader::IsUsableText(const unsigned char* pData, size_t nLen, bool bPage) {
    unsigned int first = 0;
    bool bText;
    if (nLen >= 2 && pData[0] == 0xFF && pData[1] == 0xFE)
        bText = ScanUtf16(pData + 2, nLen - 2, first);
    else if (nLen >= 3 && pData[0] == 0xEF && pData[1] == 0xBB && pData[2] == 0xBF)
        bText = ScanUtf8(pData + 3, nLen - 3, first);
    else
        bText = ScanUtf8(pData, nLen, first);
    return bText && (!bPage || first == L'<');
}

void CContentLoader::SetContentRoot(const std::wstring& strFolder) {
    ::SetContentRoot(strFolder);
}

std::wstring CContentLoader::GetContentRoot() {
    return ::GetContentRoot();
}

bool CContentLoader::ResolveProgramFile(const std::wstring& strPath, std::wstring& strFull) {
    return ::ResolveProgramFile(strPath, strFull);
}

bool CContentLoader::IsAllowedUrl(const std::wstring& strUrl) {
    if (strUrl.compare(0, 7, L"file://") != 0)
        return false;
    return IsUnderContentRoot(strUrl.substr(7));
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
        } else if (!IsUsableText(decoded, static_cast<size_t>(len), EndsWith(strTwin, L".uih"))) {
            // A damaged body behind an intact trailer decodes into garbage.
            HLOG(LOG_LEVEL_ERROR, L"PellixScriptDecode text[%d][%ls]fail!", fileSize, strTwin.c_str());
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
