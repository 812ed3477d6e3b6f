// The shared helpers; see global.h.
#include "core/global.h"

#include "core/CxLog.h"

#include <iphlpapi.h>
#include <objbase.h>

#include <cstring>
#include <vector>

// ---------------------------------------------------------------- fields

namespace {

// The walk of GetValue and GetValueA: skip to field n, copy up to the limit.
// Answers true when the field was cut.
template <typename Char>
bool CopyField(const Char* szSource, Char* szDest, int n, Char chSeparator, int nMaxLen) {
    if (nMaxLen <= 0)
        return false;
    szDest[0] = 0;
    if (!szSource || n < 1)
        return false;
    const Char* p = szSource;
    for (int nSkip = n; nSkip != 1 && *p; ++p)
        if (*p == chSeparator)
            --nSkip;
    int nCopied = 0;
    for (; *p && *p != chSeparator; ++p) {
        if (nCopied == nMaxLen - 1) {
            szDest[nCopied] = 0;
            return true;
        }
        szDest[nCopied++] = *p;
    }
    szDest[nCopied] = 0;
    return false;
}

} // namespace

wchar_t* GetValue(const wchar_t* szSource, wchar_t* szDest, int n, wchar_t chSeparator, int nMaxLen) {
    if (CopyField(szSource, szDest, n, chSeparator, nMaxLen))
        // Never the source text: a record may hold the password.
        HLOG(LOG_LEVEL_ERROR, L"GetValue(field %d) len > %d (record of %d characters)", n, nMaxLen,
             static_cast<int>(wcslen(szSource)));
    return szDest;
}

std::wstring GetValue(const std::wstring& strSource, int n, wchar_t chSeparator, int nMaxLen) {
    std::vector<wchar_t> buffer(nMaxLen > 0 ? nMaxLen : 1, 0);
    return GetValue(strSource.c_str(), buffer.data(), n, chSeparator, nMaxLen);
}

char* GetValueA(const char* szSource, char* szDest, int n, char chSeparator, int nMaxLen) {
    CopyField(szSource, szDest, n, chSeparator, nMaxLen);
    if (nMaxLen > 0)
        TrimA(szDest);
    return szDest;
}

// ---------------------------------------------------------------- trims

namespace {
bool IsBlankA(char ch) {
    return ch == ' ' || ch == '\t';
}
} // namespace

void TrimLeftA(char* sz) {
    if (!sz)
        return;
    size_t nLead = 0;
    while (IsBlankA(sz[nLead]))
        ++nLead;
    if (nLead)
        memmove(sz, sz + nLead, strlen(sz + nLead) + 1);
}

void TrimRightA(char* sz) {
    if (!sz)
        return;
    size_t nLen = strlen(sz);
    while (nLen > 1 && (IsBlankA(sz[nLen - 1]) || sz[nLen - 1] == '\r' || sz[nLen - 1] == '\n'))
        --nLen;
    sz[nLen] = 0;
}

void TrimA(char* sz) {
    TrimLeftA(sz);
    TrimRightA(sz);
}

// ---------------------------------------------------------------- Base64

namespace {

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Index(char ch) {
    if (ch >= 'A' && ch <= 'Z')
        return ch - 'A';
    if (ch >= 'a' && ch <= 'z')
        return ch - 'a' + 26;
    if (ch >= '0' && ch <= '9')
        return ch - '0' + 52;
    if (ch == '+')
        return 62;
    if (ch == '/')
        return 63;
    if (ch == '=')
        return 64;
    return -1;
}

} // namespace

int Base64Decode(const char* szText, unsigned char* pOut, int nLen) {
    int nOut = 0, nGroup = 0, nPad = 0;
    unsigned int nBits = 0;
    bool bEnded = false; // a group with '=' was the last one
    for (int i = 0; i < nLen && szText[i]; ++i) {
        char ch = szText[i];
        if (ch == '\r' || ch == '\n')
            continue;
        int nIndex = Base64Index(ch);
        if (nIndex < 0 || bEnded)
            return -1;
        if (nIndex == 64) {
            if (nGroup < 2)
                return -1;
            ++nPad;
            nIndex = 0;
        } else if (nPad) {
            return -1; // a character after '=' in its group
        }
        nBits = (nBits << 6) | static_cast<unsigned int>(nIndex);
        if (++nGroup < 4)
            continue;
        pOut[nOut++] = static_cast<unsigned char>(nBits >> 16);
        if (nPad < 2)
            pOut[nOut++] = static_cast<unsigned char>(nBits >> 8);
        if (nPad < 1)
            pOut[nOut++] = static_cast<unsigned char>(nBits);
        bEnded = nPad > 0;
        nGroup = 0;
        nPad = 0;
        nBits = 0;
    }
    if (nGroup != 0)
        return -1;
    pOut[nOut] = 0;
    return nOut;
}

int Base64Encode(const unsigned char* pBytes, char* szOut, int nCount, int nLineLen) {
    int nOut = 0, nLine = 0, i = 0;
    for (; i + 3 <= nCount; i += 3) {
        unsigned int nBits = (pBytes[i] << 16) | (pBytes[i + 1] << 8) | pBytes[i + 2];
        for (int k = 3; k >= 0; --k)
            szOut[nOut++] = kBase64[(nBits >> (6 * k)) & 0x3F];
        nLine += 4;
        if (nLineLen > 0 && nLine > nLineLen - 4) {
            szOut[nOut++] = '\r';
            szOut[nOut++] = '\n';
            nLine = 0;
        }
    }
    int nRest = nCount - i;
    if (nRest > 0) {
        unsigned int nBits = pBytes[i] << 16;
        if (nRest == 2)
            nBits |= pBytes[i + 1] << 8;
        szOut[nOut++] = kBase64[(nBits >> 18) & 0x3F];
        szOut[nOut++] = kBase64[(nBits >> 12) & 0x3F];
        szOut[nOut++] = nRest == 2 ? kBase64[(nBits >> 6) & 0x3F] : '=';
        szOut[nOut++] = '=';
    }
    szOut[nOut] = 0;
    return nOut;
}

// ---------------------------------------------------------------- texts

std::string WideToCodePage(const std::wstring& strText, UINT nCodePage) {
    if (strText.empty())
        return std::string();
    int nLen = WideCharToMultiByte(nCodePage, 0, strText.c_str(), static_cast<int>(strText.size()), nullptr,
                                   0, nullptr, nullptr);
    std::string strOut(nLen > 0 ? nLen : 0, '\0');
    if (nLen > 0)
        WideCharToMultiByte(nCodePage, 0, strText.c_str(), static_cast<int>(strText.size()), &strOut[0], nLen,
                            nullptr, nullptr);
    return strOut;
}

std::wstring CodePageToWide(const std::string& strText, UINT nCodePage) {
    if (strText.empty())
        return std::wstring();
    int nLen =
        MultiByteToWideChar(nCodePage, 0, strText.c_str(), static_cast<int>(strText.size()), nullptr, 0);
    std::wstring strOut(nLen > 0 ? nLen : 0, L'\0');
    if (nLen > 0)
        MultiByteToWideChar(nCodePage, 0, strText.c_str(), static_cast<int>(strText.size()), &strOut[0],
                            nLen);
    return strOut;
}

void ReplaceAll(std::wstring& strText, const std::wstring& strFrom, const std::wstring& strTo) {
    if (strFrom.empty())
        return;
    for (size_t nPos = 0; (nPos = strText.find(strFrom, nPos)) != std::wstring::npos; nPos += strTo.size())
        strText.replace(nPos, strFrom.size(), strTo);
}

// ---------------------------------------------------------------- system

bool IsForegroundFullScreen() {
    return false;
}

// The charts are drawn by the UI engine's own chart element (the pages' movies
// are never played), so they are always available.
bool IsFlashInstalled() {
    return true;
}

bool GetMacAddress(std::wstring& strMac) {
    ULONG nSize = 0;
    if (GetAdaptersInfo(nullptr, &nSize) != ERROR_BUFFER_OVERFLOW || nSize == 0)
        return false;
    std::vector<unsigned char> block(nSize, 0);
    PIP_ADAPTER_INFO pInfo = reinterpret_cast<PIP_ADAPTER_INFO>(block.data());
    if (GetAdaptersInfo(pInfo, &nSize) != ERROR_SUCCESS)
        return false;
    wchar_t szMac[16];
    const BYTE* a = pInfo->Address;
    swprintf(szMac, 16, L"%02X%02X%02X%02X%02X%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
    strMac = szMac;
    return true;
}

bool SetAutoRun(bool bOn) {
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0,
                      KEY_SET_VALUE, &hKey) != ERROR_SUCCESS)
        return false;
    LONG nRet;
    if (bOn) {
        wchar_t szPath[MAX_PATH];
        DWORD nLen = GetModuleFileNameW(nullptr, szPath, MAX_PATH);
        std::wstring strValue = L"\"" + std::wstring(szPath, nLen) + L"\" /autoRun";
        nRet = RegSetValueExW(hKey, L"Halvora", 0, REG_SZ, reinterpret_cast<const BYTE*>(strValue.c_str()),
                              static_cast<DWORD>((strValue.size() + 1) * sizeof(wchar_t)));
    } else {
        nRet = RegDeleteValueW(hKey, L"Halvora");
    }
    RegCloseKey(hKey);
    return nRet == ERROR_SUCCESS;
}
