// The pieces of a test that starts the built program against the test
// server: the server in-process with the demo data on a port of its own,
// and an INI file that logs the demo account in automatically. Header only:
// the executables that use it link the test server's library.
#pragma once

#include "tools/testserver/TestServer.h"
#include "tools/testserver/TestServerData.h"

#include <windows.h>

#include <string>

// The test server in-process on a port of its own, with the demo data.
class CProbeServer {
public:
    bool Start() {
        std::string fixture = HALVORA_TESTSERVER_FIXTURE;
        return m_data.Open(L":memory:", L"Z:" + std::wstring(fixture.begin(), fixture.end())) && m_server.Start(0);
    }
    ~CProbeServer() { m_server.Stop(); }
    CTestServerData m_data;
    CTestServer m_server{&m_data};
};

inline void WriteIniKey(const std::wstring& strIni, const wchar_t* szKey, const std::wstring& strValue) {
    WritePrivateProfileStringW(L"Login", szKey, strValue.c_str(), strIni.c_str());
}

// An INI that logs the demo account in automatically against the server
// at port strPort, with the stored password in its stored form.
inline void WriteAutoLoginIni(const std::wstring& strIni, const std::wstring& strPort, const std::wstring& strStored) {
    // UTF-16LE, so that every text round-trips.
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
    for (const auto& key : keys) WriteIniKey(strIni, key.first, key.second);
}
