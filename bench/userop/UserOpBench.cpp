// Idle cost of computer-use monitoring, on real time:
// - the monitor thread sampling the real desktop (GetLastInputInfo, the
//   foreground window's program) for 60 s, alone in this process: its CPU
//   time as a share of one core;
// - the whole program after an automatic login against the test server,
//   all its threads running, for 60 s, measured beside a bare Win32 window
//   program (this executable with "--bare") started at the same moment
//   under the same Wine: each one's CPU share, their ratio and difference.
//   (Wine may answer another process's times with the caller's own: equal
//   figures for both processes mean the comparison was not measured.)
// Prints "name: value" lines.
#include "reminders/UserOpLink.h"
#include "reminders/UserOperation.h"
#include "tests/common/TempFolder.h"
#include "tools/testserver/TestServer.h"
#include "tools/testserver/TestServerData.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

const DWORD kMeasureMs = 60000;
const DWORD kSettleMs = 20000;

// Everything out of the monitor goes nowhere; the page is "up".
class CQuietLink : public CUserOpLink {
public:
    int GetLoginUserNo() override { return 7; }
    bool IsWorkReady() override { return true; }
    int RecordElementValues(const CScriptValue&) override { return 0; }
    int UploadUserOpData(const struUserOpData&) override { return 0; }
    void ResetRecordTimer() override {}
    bool IsChartShown() override { return false; }
    void PostFloatUserOpInfo() override {}
};

double CpuSeconds(HANDLE hProcess) {
    FILETIME c, e, k, u;
    if (!GetProcessTimes(hProcess, &c, &e, &k, &u))
        return 0;
    auto seconds = [](const FILETIME& t) {
        return double((ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    return seconds(k) + seconds(u);
}

void MonitorThreadAlone() {
    CQuietLink link;
    SetUserOpLink(&link);
    CUserOperation monitor;
    monitor.StartWork();
    double dStart = CpuSeconds(GetCurrentProcess());
    Sleep(kMeasureMs);
    double dUsed = CpuSeconds(GetCurrentProcess()) - dStart;
    monitor.StopWork(2000);
    SetUserOpLink(nullptr);
    printf("monitor_thread_cpu_seconds_in_60_s: %.4f\n", dUsed);
    printf("monitor_thread_cpu_percent_of_one_core: %.4f\n", dUsed / (kMeasureMs / 1000.0) * 100);
}

int BareWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"BareBenchWindow";
    RegisterClassW(&wc);
    CreateWindowExW(0, wc.lpszClassName, L"bare", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                    nullptr, wc.hInstance, nullptr);
    SetTimer(nullptr, 0, kSettleMs + kMeasureMs + 10000, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER)
            break;
        DispatchMessageW(&msg);
    }
    return 0;
}

bool StartProcess(const std::wstring& strExe, const std::wstring& strArgs, PROCESS_INFORMATION& pi) {
    std::wstring command = L"\"" + strExe + L"\"" + strArgs;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    return CreateProcessW(strExe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                          &pi) != 0;
}

void WriteAutoLoginIni(const std::wstring& strIni, const std::wstring& strPort) {
    HANDLE hIni = CreateFileW(strIni.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD nWritten = 0;
    WriteFile(hIni, "\xFF\xFE", 2, &nWritten, nullptr);
    CloseHandle(hIni);
    const std::pair<const wchar_t*, std::wstring> keys[] = {
        {L"LoginURL", L"127.0.0.1"},    {L"LoginPort", strPort},     {L"SocketType", L"TCP"},
        {L"LoginURLBak", L"127.0.0.1"}, {L"LoginPortBak", strPort},  {L"SocketTypeBak", L"TCP"},
        {L"LoginAccount", L"demo"},     {L"UserID", L"demo"},        {L"UserNo", L"10001"},
        {L"RememberPassword", L"1"},    {L"AutoLoginWhenRun", L"1"}, {L"LoginPassword", L"$ZGVtbzEyMzQ="},
    };
    for (const auto& key : keys)
        WritePrivateProfileStringW(L"Login", key.first, key.second.c_str(), strIni.c_str());
}

void ProgramBesideBareWindow() {
    CTempFolder folder;
    if (!CopyFolder(WindowsPathOf(HALVORA_DIST_DIR), folder.Path())) {
        printf("program: the install folder cannot be copied\n");
        return;
    }
    CTestServerData data;
    std::wstring strFixture = HALVORA_TESTSERVER_FIXTURE_W;
    CTestServer server(&data);
    if (!data.Open(L":memory:", L"Z:" + strFixture) || !server.Start(0)) {
        printf("program: the test server cannot start\n");
        return;
    }
    WriteAutoLoginIni(folder.File(L"Nimbo10.ini"), server.PortText());
    wchar_t szSelf[MAX_PATH] = {0};
    GetModuleFileNameW(nullptr, szSelf, MAX_PATH);
    PROCESS_INFORMATION program{}, bare{};
    if (!StartProcess(folder.File(L"halvora.exe"), L"", program) || !StartProcess(szSelf, L" --bare", bare)) {
        printf("program: cannot start\n");
        return;
    }
    Sleep(kSettleMs); // login, loading and the main frame
    double dProgram = CpuSeconds(program.hProcess), dBare = CpuSeconds(bare.hProcess);
    Sleep(kMeasureMs);
    double dProgramUsed = CpuSeconds(program.hProcess) - dProgram;
    double dBareUsed = CpuSeconds(bare.hProcess) - dBare;
    bool bAlive = WaitForSingleObject(program.hProcess, 0) == WAIT_TIMEOUT;
    TerminateProcess(program.hProcess, 0);
    TerminateProcess(bare.hProcess, 0);
    double dSeconds = kMeasureMs / 1000.0;
    double pProgram = dProgramUsed / dSeconds * 100, pBare = dBareUsed / dSeconds * 100;
    printf("program_running_throughout: %s\n", bAlive ? "yes" : "no");
    printf("program_logins_seen_by_server: %d\n", static_cast<int>(server.RequestCount()));
    printf("program_cpu_seconds_in_60_s: %.4f\n", dProgramUsed);
    printf("bare_window_cpu_seconds_in_60_s: %.4f\n", dBareUsed);
    printf("program_idle_cpu_percent_of_one_core: %.4f\n", pProgram);
    printf("bare_window_idle_cpu_percent_of_one_core: %.4f\n", pBare);
    printf("program_minus_bare_percent: %.4f\n", pProgram - pBare);
    printf("program_over_bare_ratio: %.2f\n", pBare > 0 ? pProgram / pBare : 0.0);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--bare")
        return BareWindow();
    MonitorThreadAlone();
    ProgramBesideBareWindow();
    return 0;
}
