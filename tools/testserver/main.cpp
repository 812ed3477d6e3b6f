// halvora-testserver.exe: the project's server for the client, on loopback.
//   halvora-testserver.exe --demo [--port N] [--db FILE] [--fixture FILE]
//   halvora-testserver.exe --publish-weather TEMPERATURE [WEATHERNO NAME] [--area N] [--db FILE]
// --demo serves the demo data (fixture beside the program) from the
// database beside the program, on the port the installed INI names.
// It runs until it is ended. --publish-weather adds a new current weather
// report of the area (the demo area by default) to that database and ends;
// a running server reports it with its next heartbeat reply.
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
    fwprintf(
        stderr,
        L"usage: halvora-testserver --demo [--port N] [--db FILE] [--fixture FILE]\n"
        L"       halvora-testserver --publish-weather TEMPERATURE [WEATHERNO NAME] [--area N] [--db FILE]\n");
    return 2;
}

std::string Utf8(const std::wstring& strText) {
    int n = WideCharToMultiByte(CP_UTF8, 0, strText.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    if (n > 1)
        WideCharToMultiByte(CP_UTF8, 0, strText.c_str(), -1, &out[0], n, nullptr, nullptr);
    return out;
}

// The weather published by --publish-weather.
struct struPublish {
    bool bPublish = false;
    int nAreaCodeNo = 101010100; // the demo account's area
    int nTemperature = 0;
    int nWeatherNo = 1;
    std::wstring strWeatherName = L"多云";
};

int Publish(CTestServerData& data, const struPublish& publish) {
    int nMessNo = data.PublishRealWeather(publish.nAreaCodeNo, publish.nTemperature, publish.nWeatherNo,
                                          Utf8(publish.strWeatherName));
    if (nMessNo < 0) {
        fprintf(stderr, "halvora-testserver: area %d has no weather report\n", publish.nAreaCodeNo);
        return 1;
    }
    printf("halvora-testserver: real weather %d published for area %d\n", nMessNo, publish.nAreaCodeNo);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    bool bDemo = false;
    int nPort = kDefaultPort;
    std::wstring strFolder = ProgramFolder();
    std::wstring strDb = strFolder + L"\\halvora-testserver.db";
    std::wstring strFixture = strFolder + L"\\testserver-fixture.sql";
    struPublish publish;
    for (int i = 1; i < argc; ++i) {
        std::wstring strArg = argv[i];
        bool bHasValue = i + 1 < argc;
        if (strArg == L"--demo")
            bDemo = true;
        else if (strArg == L"--publish-weather" && bHasValue) {
            publish.bPublish = true;
            publish.nTemperature = _wtoi(argv[++i]);
            if (i + 2 < argc && argv[i + 1][0] != L'-') {
                publish.nWeatherNo = _wtoi(argv[++i]);
                publish.strWeatherName = argv[++i];
            }
        } else if (strArg == L"--area" && bHasValue)
            publish.nAreaCodeNo = _wtoi(argv[++i]);
        else if (strArg == L"--port" && bHasValue)
            nPort = _wtoi(argv[++i]);
        else if (strArg == L"--db" && bHasValue)
            strDb = argv[++i];
        else if (strArg == L"--fixture" && bHasValue)
            strFixture = argv[++i];
        else
            return Usage();
    }
    if (bDemo == publish.bPublish)
        return Usage();
    CTestServerData data;
    if (!data.Open(strDb, strFixture)) {
        fprintf(stderr, "halvora-testserver: %s\n", data.LastError().c_str());
        return 1;
    }
    if (publish.bPublish)
        return Publish(data, publish);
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
