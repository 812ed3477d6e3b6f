// The pieces of a test that starts the built program against the test
// server: the server in-process with the demo data on a port of its own,
// and (ProgramIni.h) an INI file that logs the demo account in automatically. Header only:
// the executables that use it link the test server's library.
#pragma once

#include "tests/common/ProgramIni.h"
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
