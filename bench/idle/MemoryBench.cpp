// The memory bench: what each kind of owner the idle program holds costs in
// private memory under Wine, measured in this process step by step (each
// step keeps what the steps before it built):
//   - idle threads (every worker of the program is one; Wine reserves a
//     stack and a kernel stack per thread, whatever size is asked for);
//   - the user database read whole through the database layer, with the
//     connection kept open as the SQL writer keeps its own (SQLite's own
//     count beside the process's);
//   - page engine windows the size of the main frame, each with one of the
//     program's pages loaded and painted (document, style, layout, script
//     heap, back buffer).
// Private memory is the Linux process's anonymous resident memory (Wine
// answers no private bytes of its own). The bench starts itself again with
// a tag on its command line, by which that copy finds its own Linux task.
// Prints "name: value" lines in megabytes.
//   memory_bench.exe
#include "bench/idle/LinuxProcess.h"
#include "core/CppSQLite3DB.h"
#include "core/CppSQLite3Query.h"
#include "engine/nimboUI.h"
#include "tests/common/TempFolder.h"

#include <sqlite3.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const int kThreads = 4;
const int kWindowWidth = 1000, kWindowHeight = 700;
const wchar_t* const kPages[] = {L"home", L"monitor", L"archives"};

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

double AnonMb(const CLinuxProcess& self) { return double(self.Sample().nAnonKb) / 1024.0; }

void PrintStep(const char* szStep, double fBefore, double fAfter, int nCount) {
    printf("%s private MB: %.2f (%.2f each of %d)\n", szStep, fAfter - fBefore, (fAfter - fBefore) / nCount,
           nCount);
}

DWORD WINAPI IdleThread(LPVOID pEnd) {
    WaitForSingleObject(static_cast<HANDLE>(pEnd), INFINITE);
    return 0;
}

void ReadWholeDatabase(CppSQLite3DB& db) {
    std::vector<std::wstring> tables;
    {
        CppSQLite3Query q = db.RunQuery(L"select name from sqlite_master where type='table';");
        for (; !q.IsEof(); q.MoveNext())
            tables.push_back(q.GetFieldText(0));
    }
    for (const std::wstring& strTable : tables) {
        CppSQLite3Query q = db.RunQuery(L"select * from \"" + strTable + L"\";");
        for (; !q.IsEof(); q.MoveNext())
            q.GetFieldText(0);
    }
}

LRESULT CALLBACK PageProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    BOOL handled = FALSE;
    LRESULT result = SciterProcND(hWnd, msg, wParam, lParam, &handled);
    return handled ? result : DefWindowProcW(hWnd, msg, wParam, lParam);
}

HWND OpenPage(const std::wstring& strPage) {
    HWND hWnd = CreateWindowExW(0, L"MemoryBenchPage", strPage.c_str(), WS_POPUP | WS_VISIBLE, 0, 0,
                                kWindowWidth, kWindowHeight, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!hWnd)
        return nullptr;
    std::wstring strFile = WindowsPathOf(HALVORA_DIST_DIR) + L"\\content\\" + strPage + L"\\default.htm";
    SciterLoadFile(hWnd, strFile.c_str());
    UpdateWindow(hWnd);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    return hWnd;
}

int Measure(const std::string& strTag) {
    CLinuxProcess self;
    if (!self.FindByCommandLine(strTag)) {
        fprintf(stderr, "memory_bench: its own Linux task is not found\n");
        return 1;
    }
    double fStart = AnonMb(self);
    printf("start private MB: %.2f\n", fStart);

    HANDLE hEnd = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::vector<HANDLE> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.push_back(CreateThread(nullptr, 0, IdleThread, hEnd, 0, nullptr));
    Sleep(200);
    double fThreads = AnonMb(self);
    PrintStep("idle thread", fStart, fThreads, kThreads);

    CTempFolder folder;
    std::wstring strDb = folder.File(L"Nimbo10.db");
    CopyFileW((WindowsPathOf(HALVORA_DIST_DIR) + L"\\Nimbo10.db").c_str(), strDb.c_str(), FALSE);
    CppSQLite3DB db;
    db.Open(strDb);
    ReadWholeDatabase(db);
    double fDatabase = AnonMb(self);
    PrintStep("user database read whole, connection open", fThreads, fDatabase, 1);
    printf("sqlite's own MB: %.2f (high water %.2f)\n", double(sqlite3_memory_used()) / 1048576.0,
           double(sqlite3_memory_highwater(0)) / 1048576.0);

    WNDCLASSW wc{};
    wc.lpfnWndProc = PageProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"MemoryBenchPage";
    RegisterClassW(&wc);
    double fBefore = fDatabase;
    std::vector<HWND> windows;
    for (const wchar_t* szPage : kPages) {
        windows.push_back(OpenPage(szPage));
        double fAfter = AnonMb(self);
        PrintStep(("page window " + Narrow(szPage)).c_str(), fBefore, fAfter, 1);
        fBefore = fAfter;
    }
    printf("total private MB: %.2f\n", fBefore);

    for (HWND hWnd : windows)
        DestroyWindow(hWnd);
    db.Close();
    SetEvent(hEnd);
    for (HANDLE h : threads) {
        WaitForSingleObject(h, 5000);
        CloseHandle(h);
    }
    CloseHandle(hEnd);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc >= 2)
        return Measure(Narrow(argv[1]));
    wchar_t szSelf[MAX_PATH];
    GetModuleFileNameW(nullptr, szSelf, MAX_PATH);
    std::wstring strTag = L"memory-bench-" + std::to_wstring(GetCurrentProcessId());
    std::wstring strCommand = L"\"" + std::wstring(szSelf) + L"\" " + strTag;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(szSelf, &strCommand[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return 1;
    WaitForSingleObject(pi.hProcess, 120000);
    DWORD dwCode = 1;
    GetExitCodeProcess(pi.hProcess, &dwCode);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return static_cast<int>(dwCode);
}
