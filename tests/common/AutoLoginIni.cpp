// The automatic-login INI the program-run tests and the idle benchmark share.
#include "tests/common/AutoLoginIni.h"

#include <windows.h>

#include <utility>

void WriteAutoLoginIni(const std::wstring& strIni, const std::wstring& strPort, const std::wstring& strStored) {
    HANDLE hIni = CreateFileW(strIni.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD nWritten = 0;
    WriteFile(hIni, "\xFF\xFE", 2, &nWritten, nullptr);
    CloseHandle(hIni);
    const std::pair<const wchar_t*, std::wstring> keys[] = {
        {L"LoginURL", L"127.0.0.1"}, {L"LoginPort", strPort},   {L"SocketType", L"TCP"},
        {L"LoginURLBak", L"127.0.0.1"}, {L"LoginPortBak", strPort}, {L"SocketTypeBak", L"TCP"},
        {L"LoginAccount", L"demo"},  {L"UserID", L"demo"},      {L"UserNo", L"10001"},
        {L"RememberPassword", L"1"}, {L"AutoLoginWhenRun", L"1"}, {L"LoginPassword", strStored},
    };
    for (const auto& key : keys)
        WritePrivateProfileStringW(L"Login", key.first, key.second.c_str(), strIni.c_str());
}
