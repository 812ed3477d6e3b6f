// The idle benchmark: what the installed program costs while nothing
// happens, against a bare window program, in one run.
//
// The program runs from a fresh copy of the install folder, logged in
// automatically with the demo account against the test server (in this
// process, on a loopback port of its own). Once it is up (its main frame
// shown), done with the first catch-up of its fresh database (a heartbeat
// period with no request but the heartbeat) and quiet, each side is measured alone for the same period:
// its CPU time, the wineserver's CPU time over that period less what the
// wineserver spends over the same period with neither side running (the
// session's own processes, the benchmark's test server), each thread's wake-ups
// per second (Linux context switches of the Wine task, named after the
// thread) and its private memory (anonymous resident memory). Prints the per-thread tables, then "name:
// value" lines and "ratio" lines against the bare window.
//   idle_bench.exe [--seconds N]
#include "bench/idle/LinuxProcess.h"
#include "core/Config.h"
#include "core/global.h"
#include "tests/common/ProgramIni.h"
#include "tests/common/TempFolder.h"
#include "tools/testserver/TestServer.h"
#include "tools/testserver/TestServerData.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace {

const DWORD kStartLimitMs = 120000;
const DWORD kQuietLimitMs = 120000;
const DWORD kQuietWindowMs = 5000;
const double kQuietCorePercent = 1.0;
const DWORD kHeartbeatMs = 30000;
const int kHeartbeatCommand = 4112;
const DWORD kSyncLimitMs = 300000;

struct struSideResult {
    std::string strName;
    double fCpuPercent = 0;        // of one core
    double fWineserverPercent = 0; // of one core
    // Private memory: the Linux process's anonymous resident memory (Wine
    // answers no private bytes of its own).
    double fPrivateMb = 0;
    std::vector<std::pair<struTaskSample, struTaskSample>> tasks; // first, last
    std::vector<struMappingMemory> memory;                        // at the end
};

// A started side: its Windows process and its Linux task folder.
struct struSide {
    PROCESS_INFORMATION process{};
    CLinuxProcess linuxSide;
};

std::string Narrow(const std::wstring& w) { return WideToCodePage(w, CP_UTF8); }

bool WaitUntil(const std::function<bool()>& condition, DWORD nLimitMs) {
    ULONGLONG nEnd = GetTickCount64() + nLimitMs;
    while (!condition()) {
        if (GetTickCount64() > nEnd)
            return false;
        Sleep(200);
    }
    return true;
}

std::wstring BenchFolder() {
    wchar_t sz[MAX_PATH];
    GetModuleFileNameW(nullptr, sz, MAX_PATH);
    std::wstring s = sz;
    return s.substr(0, s.rfind(L'\\'));
}

bool StartSide(const std::wstring& strExe, const std::wstring& strTag, struSide& side) {
    // The tag, an argument the side ignores, tells its Linux task folder
    // apart from every other Wine process's.
    std::wstring strCommand = L"\"" + strExe + L"\" " + strTag;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    if (!CreateProcessW(strExe.c_str(), &strCommand[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &side.process)) {
        fprintf(stderr, "idle_bench: cannot start %s (%lu)\n", Narrow(strExe).c_str(), GetLastError());
        return false;
    }
    if (!WaitUntil([&] { return side.linuxSide.FindByCommandLine(Narrow(strTag)); }, 10000)) {
        fprintf(stderr, "idle_bench: the Linux task of %s is not found\n", Narrow(strExe).c_str());
        return false;
    }
    return true;
}

void EndSide(struSide& side) {
    if (!side.process.hProcess)
        return;
    TerminateProcess(side.process.hProcess, 1);
    WaitForSingleObject(side.process.hProcess, 10000);
    CloseHandle(side.process.hProcess);
    CloseHandle(side.process.hThread);
    side.process = PROCESS_INFORMATION{};
}

double PercentOfCore(uint64_t nRunNs, DWORD nMs) { return 100.0 * double(nRunNs) / (double(nMs) * 1e6); }

// Waits until the side used under kQuietCorePercent over a whole window.
bool WaitQuiet(const struSide& side) {
    return WaitUntil([&] {
        uint64_t nBefore = side.linuxSide.Sample().nRunNs;
        Sleep(kQuietWindowMs);
        return PercentOfCore(side.linuxSide.Sample().nRunNs - nBefore, kQuietWindowMs) < kQuietCorePercent;
    }, kQuietLimitMs);
}

struSideResult Measure(const char* szName, const struSide& side, DWORD nMs, double fSessionPercent) {
    CLinuxProcess wineserver;
    wineserver.UseWineserver();
    uint64_t nServerFirstNs = wineserver.MainTaskRunNs();
    struProcessSample first = side.linuxSide.Sample();
    Sleep(nMs);
    struProcessSample last = side.linuxSide.Sample();
    uint64_t nServerLastNs = wineserver.MainTaskRunNs();
    struSideResult r;
    r.strName = szName;
    r.fCpuPercent = PercentOfCore(last.nRunNs - first.nRunNs, nMs);
    r.fWineserverPercent = std::max(0.0, PercentOfCore(nServerLastNs - nServerFirstNs, nMs) - fSessionPercent);
    r.fPrivateMb = double(last.nAnonKb) / 1024.0;
    r.memory = side.linuxSide.MemoryByOwner();
    std::map<std::string, struTaskSample> firstByTid;
    for (const struTaskSample& t : first.tasks)
        firstByTid[t.strTid] = t;
    for (const struTaskSample& t : last.tasks) {
        struTaskSample begin = t;
        begin.nRunNs = begin.nSwitches = 0; // started during the period
        auto it = firstByTid.find(t.strTid);
        if (it != firstByTid.end())
            begin = it->second;
        r.tasks.emplace_back(begin, t);
    }
    return r;
}

void PrintTable(const struSideResult& r, DWORD nMs) {
    printf("%s threads (%lu s):\n", r.strName.c_str(), nMs / 1000);
    printf("  %-16s %8s %10s %9s\n", "thread", "tid", "wakeups/s", "cpu %");
    auto tasks = r.tasks;
    std::sort(tasks.begin(), tasks.end(), [](const auto& a, const auto& b) {
        return a.second.nSwitches - a.first.nSwitches > b.second.nSwitches - b.first.nSwitches;
    });
    for (const auto& t : tasks)
        printf("  %-16s %8s %10.2f %9.3f\n", t.second.strName.c_str(), t.second.strTid.c_str(),
               double(t.second.nSwitches - t.first.nSwitches) * 1000.0 / nMs,
               PercentOfCore(t.second.nRunNs - t.first.nRunNs, nMs));
}

// What the program asked the server while it was measured: each exchange
// wakes its send-queue thread.
void PrintRequests(const std::vector<struServerRequest>& requests, DWORD nMs) {
    std::map<int, int> byCommand;
    for (const struServerRequest& r : requests)
        ++byCommand[r.nCommand];
    printf("program requests to the server (%lu s): %zu\n", nMs / 1000, requests.size());
    for (const auto& c : byCommand)
        printf("  command %d: %d\n", c.first, c.second);
}

// The owners that hold the private memory (anonymous resident pages), the
// largest first, down to a tenth of a megabyte.
void PrintMemory(const struSideResult& r) {
    printf("%s private memory by mapping (MB anonymous / resident):\n", r.strName.c_str());
    for (const struMappingMemory& m : r.memory)
        if (m.nAnonKb >= 100)
            printf("  %7.1f %7.1f  %s\n", double(m.nAnonKb) / 1024.0, double(m.nRssKb) / 1024.0,
                   m.strOwner.c_str());
}

void PrintSide(const struSideResult& r) {
    const char* n = r.strName.c_str();
    printf("%s cpu %% of a core: %.3f\n", n, r.fCpuPercent);
    printf("%s share of wineserver cpu %% of a core: %.3f\n", n, r.fWineserverPercent);
    printf("%s plus wineserver cpu %% of a core: %.3f\n", n, r.fCpuPercent + r.fWineserverPercent);
    printf("%s private MB: %.1f\n", n, r.fPrivateMb);
}

void PrintRatio(const char* szWhat, double fProgram, double fBare) {
    if (fBare > 0)
        printf("ratio program/bare %s: %.2f\n", szWhat, fProgram / fBare);
    else
        printf("ratio program/bare %s: %s (bare 0)\n", szWhat, fProgram > 0 ? "inf" : "1.00");
}

int MaxWakeups(const struSideResult& r, DWORD nMs, std::string& strThread) {
    double fMax = 0;
    for (const auto& t : r.tasks) {
        double f = double(t.second.nSwitches - t.first.nSwitches) * 1000.0 / nMs;
        if (f > fMax) {
            fMax = f;
            strThread = t.second.strName;
        }
    }
    return static_cast<int>(fMax + 0.5);
}

// The program logged in and its main frame shown.
bool ProgramUp(DWORD dwProcessId) {
    HWND hWnd = FindWindowW(L"NimboBaseWindow", L"Halvora");
    DWORD dwOwner = 0;
    GetWindowThreadProcessId(hWnd, &dwOwner);
    return hWnd && IsWindowVisible(hWnd) && dwOwner == dwProcessId;
}

// The first heartbeats after a login start the catch-up of every table the
// fresh user database lacks (the element dictionary, the sources, the
// articles), one record per request. The program is idle once a whole
// heartbeat period has passed with the heartbeat as its only request.
bool WaitSynced(CTestServer& server) {
    return WaitUntil([&] {
        server.ClearRequests();
        Sleep(kHeartbeatMs + kQuietWindowMs);
        std::vector<struServerRequest> requests = server.Requests();
        bool bHeartbeat = false, bOther = false;
        for (const struServerRequest& r : requests)
            (r.nCommand == kHeartbeatCommand ? bHeartbeat : bOther) = true;
        return bHeartbeat && !bOther;
    }, kSyncLimitMs);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    DWORD nMs = 60000;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::wstring(argv[i]) == L"--seconds")
            nMs = static_cast<DWORD>(_wtoi(argv[++i])) * 1000;
    std::string strFixture = HALVORA_TESTSERVER_FIXTURE;
    CTestServerData data;
    CTestServer server(&data);
    if (!data.Open(L":memory:", L"Z:" + std::wstring(strFixture.begin(), strFixture.end())) || !server.Start(0)) {
        fprintf(stderr, "idle_bench: the test server cannot start\n");
        return 1;
    }
    std::wstring strTag = L"idle-bench-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                          std::to_wstring(GetTickCount64());

    CLinuxProcess wineserver;
    wineserver.UseWineserver();
    uint64_t nSessionFirstNs = wineserver.MainTaskRunNs();
    Sleep(nMs);
    double fSessionPercent = PercentOfCore(wineserver.MainTaskRunNs() - nSessionFirstNs, nMs);

    struSide bare;
    if (!StartSide(BenchFolder() + L"\\bare_window.exe", strTag + L"-bare", bare) || !WaitQuiet(bare))
        return 1;
    struSideResult bareResult = Measure("bare", bare, nMs, fSessionPercent);
    EndSide(bare);

    CTempFolder folder;
    if (!CopyFolder(WindowsPathOf(HALVORA_DIST_DIR), folder.Path()))
        return 1;
    WriteAutoLoginIni(folder.File(L"Nimbo10.ini"), server.PortText(), CConfig::ProtectPassword(L"demo1234"));
    struSide program;
    if (!StartSide(folder.File(L"halvora.exe"), strTag + L"-program", program))
        return 1;
    if (!WaitUntil([&] { return ProgramUp(program.process.dwProcessId); }, kStartLimitMs)) {
        fprintf(stderr, "idle_bench: the program did not log in and show its main frame\n");
        EndSide(program);
        return 1;
    }
    if (!WaitSynced(server))
        fprintf(stderr, "idle_bench: the program still asks the server more than its heartbeat\n");
    if (!WaitQuiet(program))
        fprintf(stderr, "idle_bench: the program did not become quiet; measured all the same\n");
    server.ClearRequests();
    struSideResult programResult = Measure("program", program, nMs, fSessionPercent);
    std::vector<struServerRequest> requests = server.Requests();
    EndSide(program);

    PrintTable(bareResult, nMs);
    PrintTable(programResult, nMs);
    PrintRequests(requests, nMs);
    PrintMemory(bareResult);
    PrintMemory(programResult);
    printf("session wineserver cpu %% of a core (neither side running): %.3f\n", fSessionPercent);
    PrintSide(bareResult);
    PrintSide(programResult);
    PrintRatio("cpu", programResult.fCpuPercent, bareResult.fCpuPercent);
    PrintRatio("wineserver cpu", programResult.fWineserverPercent, bareResult.fWineserverPercent);
    PrintRatio("private memory", programResult.fPrivateMb, bareResult.fPrivateMb);
    printf("program private MB above bare: %.1f (goal at most 8)\n", programResult.fPrivateMb - bareResult.fPrivateMb);
    printf("program plus wineserver idle cpu %%: %.3f (goal at most 0.3)\n",
           programResult.fCpuPercent + programResult.fWineserverPercent);
    std::string strThread;
    int nMax = MaxWakeups(programResult, nMs, strThread);
    printf("program busiest thread wakeups/s: %d (%s; goal at most 4)\n", nMax, strThread.c_str());
    return 0;
}
