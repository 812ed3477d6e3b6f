// The INI file of a program run started by a test: the "Login" section that
// logs the demo account in automatically against a test server, and a key's
// value. The file is made UTF-16LE first, so that every text round-trips.
#pragma once

#include <windows.h>

#include <string>
#include <utility>

inline void WriteIniKey(const std::wstring& strIni, const wchar_t* szKey, const std::wstring& strValue) {
    WritePrivateProfileStringW(L"Login", szKey, strValue.c_str(), strIni.c_str());
}

// Logs the demo account in automatically against the server at port
// strPort (primary and backup), with the stored password in its stored form.
inline void WriteAutoLoginIni(const std::wstring& strIni, const std::wstring& strPort,
                              const std::wstring& strStored) {
    HANDLE hIni = CreateFileW(strIni.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD nWritten = 0;
    WriteFile(hIni, "\xFF\xFE", 2, &nWritten, nullptr);
    CloseHandle(hIni);
    const std::pair<const wchar_t*, std::wstring> keys[] = {
        {L"LoginURL", L"127.0.0.1"},    {L"LoginPort", strPort},     {L"SocketType", L"TCP"},
        {L"LoginURLBak", L"127.0.0.1"}, {L"LoginPortBak", strPort},  {L"SocketTypeBak", L"TCP"},
        {L"LoginAccount", L"demo"},     {L"UserID", L"demo"},        {L"UserNo", L"10001"},
        {L"RememberPassword", L"1"},    {L"AutoLoginWhenRun", L"1"}, {L"LoginPassword", strStored},
    };
    for (const auto& key : keys)
        WriteIniKey(strIni, key.first, key.second);
}

inline std::wstring IniValue(const std::wstring& strIni, const wchar_t* szKey) {
    wchar_t sz[4096] = {0};
    GetPrivateProfileStringW(L"Login", szKey, L"", sz, 4096, strIni.c_str());
    return sz;
}
