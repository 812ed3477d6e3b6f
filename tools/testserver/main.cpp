// halvora-testserver.exe: the project's server for the client, on loopback.
//   halvora-testserver.exe --demo [--port N] [--db FILE] [--fixture FILE]
// --demo serves the demo data (fixture beside the program) from the
// database beside the program, on the port the installed INI names.
// It runs until it is ended.
#include "tools/testserver/TestServer.h"

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

// The port of the install's INI ("LoginPort" and "LoginPortBak").
const int kDefaultPort = 6600;

std::wstring ProgramFolder() {
    wchar_t szPath[MAX_PATH] = {0};
    GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    std::wstring strPath = szPath;
    size_t nCut = strPath.find_last_of(L"\\/");
    return nCut == std::wstring::npos ? L"." : strPath.substr(0, nCut);
}

int Usage() {
    fwprintf(stderr, L"usage: halvora-testserver --demo [--port N] [--db FILE] [--fixture FILE]\n");
    return 2;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    bool bDemo = false;
    int nPort = kDefaultPort;
    std::wstring strFolder = ProgramFolder();
    std::wstring strDb = strFolder + L"\\halvora-testserver.db";
    std::wstring strFixture = strFolder + L"\\testserver-fixture.sql";
    for (int i = 1; i < argc; ++i) {
        std::wstring strArg = argv[i];
        bool bHasValue = i + 1 < argc;
        if (strArg == L"--demo")
            bDemo = true;
        else if (strArg == L"--port" && bHasValue)
            nPort = _wtoi(argv[++i]);
        else if (strArg == L"--db" && bHasValue)
            strDb = argv[++i];
        else if (strArg == L"--fixture" && bHasValue)
            strFixture = argv[++i];
        else
            return Usage();
    }
    if (!bDemo)
        return Usage();
    CTestServerData data;
    if (!data.Open(strDb, strFixture)) {
        fprintf(stderr, "halvora-testserver: %s\n", data.LastError().c_str());
        return 1;
    }
    CTestServer server(&data);
    if (!server.Start(nPort)) {
        fprintf(stderr, "halvora-testserver: cannot listen on 127.0.0.1:%d\n", nPort);
        return 1;
    }
    printf("halvora-testserver: listening on 127.0.0.1:%d\n", server.Port());
    fflush(stdout);
    for (;;)
        Sleep(1000);
}
