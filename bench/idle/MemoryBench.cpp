// The memory bench: what each kind of owner the idle program holds costs in
// private memory under Wine, measured in this process step by step (each
// step keeps what the steps before it built):
//   - idle threads begun as the program's threads begin (BeginThisThread:
//     under Wine a new thread starts with almost a megabyte of its stack
//     resident, which that gives back), and bare ones beside them;
//   - the user database read whole through the database layer with its
//     connection open (SQLite's own count and the connection's page cache,
//     schema and statements beside the process's), then what SQLite keeps
//     once it is closed, as the program closes every connection after its
//     statement;
//   - the idle program's page windows, each with its page, sized by its
//     page as the program sizes it, shown and painted where the program
//     shows it (the main frame and the floating bar) and left hidden where
//     it is (the panels, the alert pop-up, the toast, the missed alerts);
//     the toast is shown once and hidden again, as after the login. Each
//     window prints what its engine holds by owner (back buffer, elements,
//     fonts, images; the script heap of its thread, shared by the windows
//     of that thread) beside its private memory.
// Private memory is the Linux process's anonymous resident memory (Wine
// answers no private bytes of its own). The bench starts itself again with
// a tag on its command line, by which that copy finds its own Linux task.
// Prints "name: value" lines in megabytes.
//   memory_bench.exe
#include "bench/idle/LinuxProcess.h"
#include "core/CppSQLite3DB.h"
#include "core/CppSQLite3Query.h"
#include "core/ThreadStart.h"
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
const ULONGLONG kQuietMs = 3000;

// The idle program's page windows, in the order it makes them.
enum struPageShow { PAGE_HIDDEN, PAGE_SHOWN, PAGE_SHOWN_ONCE };
struct struPageWindow {
    const char* szName;
    const wchar_t* szPage; // under the install's content folder
    struPageShow nShow;
};
const struPageWindow kWindows[] = {
    {"main frame", L"halvora.htm", PAGE_SHOWN},
    {"floating bar", L"popNimbo.htm", PAGE_SHOWN},
    {"note panel", L"float-h-note/default.htm", PAGE_HIDDEN},
    {"surroundings panel", L"float-userenv/default.htm", PAGE_HIDDEN},
    {"navigation panel", L"float-navigation/default.htm", PAGE_HIDDEN},
    {"computer use panel", L"float-userop/default.htm", PAGE_HIDDEN},
    {"alerts panel", L"float-alert/default.htm", PAGE_HIDDEN},
    {"alert pop-up", L"assistant/alert-popwin/default.htm", PAGE_HIDDEN},
    {"toast", L"common-message/default.htm", PAGE_SHOWN_ONCE},
    {"missed alerts", L"assistant/expired-alert/expired-alert.htm", PAGE_HIDDEN},
};

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

double AnonMb(const CLinuxProcess& self) { return double(self.Sample().nAnonKb) / 1024.0; }

void PrintStep(const char* szStep, double fBefore, double fAfter, int nCount) {
    printf("%s private MB: %.2f (%.2f each of %d)\n", szStep, fAfter - fBefore, (fAfter - fBefore) / nCount,
           nCount);
}

DWORD WINAPI BareIdleThread(LPVOID pEnd) {
    WaitForSingleObject(static_cast<HANDLE>(pEnd), INFINITE);
    return 0;
}

DWORD WINAPI IdleThread(LPVOID pEnd) {
    BeginThisThread(L"bench idle");
    return BareIdleThread(pEnd);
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

void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

// Made hidden, its page loaded, sized by its page (as the program's windows
// are), then shown and painted as the program does.
HWND OpenPage(const struPageWindow& window) {
    HWND hWnd = CreateWindowExW(0, L"MemoryBenchPage", L"", WS_POPUP, 0, 0, kWindowWidth, kWindowHeight,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!hWnd)
        return nullptr;
    std::wstring strContent = WindowsPathOf(HALVORA_DIST_DIR) + L"\\content\\";
    SciterSetHomeURL(hWnd, strContent.c_str());
    SciterLoadFile(hWnd, (strContent + window.szPage).c_str());
    int nWidth = static_cast<int>(SciterGetMinWidth(hWnd));
    int nHeight = static_cast<int>(SciterGetMinHeight(hWnd, nWidth));
    if (nWidth > 0 && nHeight > 0 && nWidth < GetSystemMetrics(SM_CXSCREEN) &&
        nHeight < GetSystemMetrics(SM_CYSCREEN))
        MoveWindow(hWnd, 0, 0, nWidth, nHeight, FALSE);
    if (window.nShow != PAGE_HIDDEN) {
        ShowWindow(hWnd, SW_SHOW);
        UpdateWindow(hWnd);
        PumpMessages();
    }
    if (window.nShow == PAGE_SHOWN_ONCE)
        ShowWindow(hWnd, SW_HIDE);
    PumpMessages();
    return hWnd;
}

double Mb(size_t nBytes) { return double(nBytes) / 1048576.0; }

void PrintWindow(const struPageWindow& window, HWND hWnd, double fPrivateMb) {
    struNimboMemoryUse use;
    SciterGetMemoryUse(hWnd, &use);
    RECT rc{0, 0, 0, 0};
    GetClientRect(hWnd, &rc);
    printf("%-20s %4ldx%-4ld %-7s %8.2f %8.2f %8zu %6zu %7.1f %7zu %8.2f %8.2f\n", window.szName, rc.right,
           rc.bottom, IsWindowVisible(hWnd) ? "shown" : "hidden", fPrivateMb, Mb(use.nBackBufferBytes),
           use.nElements, use.nFonts, double(use.nFontBytes) / 1024.0, use.nImages, Mb(use.nImageBytes),
           Mb(use.nVMHeapBytes));
}

void PrintBackBuffers(const std::vector<HWND>& windows) {
    size_t nBuffers = 0, nHiddenBuffers = 0;
    for (HWND hWnd : windows) {
        struNimboMemoryUse use;
        SciterGetMemoryUse(hWnd, &use);
        nBuffers += use.nBackBufferBytes;
        if (!IsWindowVisible(hWnd))
            nHiddenBuffers += use.nBackBufferBytes;
    }
    printf("back buffers MB: %.2f (of hidden windows %.2f)\n", Mb(nBuffers), Mb(nHiddenBuffers));
}

void PrintConnection(sqlite3* pDb) {
    static const struct {
        int nOp;
        const char* szName;
    } kStatus[] = {{SQLITE_DBSTATUS_CACHE_USED, "page cache"},
                   {SQLITE_DBSTATUS_SCHEMA_USED, "schema"},
                   {SQLITE_DBSTATUS_STMT_USED, "statements"}};
    for (const auto& status : kStatus) {
        int nCurrent = 0, nHigh = 0;
        sqlite3_db_status(pDb, status.nOp, &nCurrent, &nHigh, 0);
        printf("connection %s MB: %.2f\n", status.szName, Mb(size_t(nCurrent)));
    }
    int nLookaside = 0, nHigh = 0;
    sqlite3_db_status(pDb, SQLITE_DBSTATUS_LOOKASIDE_USED, &nLookaside, &nHigh, 0);
    printf("connection lookaside slots: %d (high %d)\n", nLookaside, nHigh);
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
    for (int i = 0; i < kThreads; ++i)
        threads.push_back(CreateThread(nullptr, 0, BareIdleThread, hEnd, 0, nullptr));
    Sleep(200);
    double fBareThreads = AnonMb(self);
    PrintStep("bare idle thread", fThreads, fBareThreads, kThreads);

    CTempFolder folder;
    std::wstring strDb = folder.File(L"Nimbo10.db");
    CopyFileW((WindowsPathOf(HALVORA_DIST_DIR) + L"\\Nimbo10.db").c_str(), strDb.c_str(), FALSE);
    CppSQLite3DB db;
    db.Open(strDb);
    ReadWholeDatabase(db);
    double fDatabase = AnonMb(self);
    PrintStep("user database read whole, connection open", fBareThreads, fDatabase, 1);
    printf("sqlite's own MB: %.2f (high water %.2f)\n", double(sqlite3_memory_used()) / 1048576.0,
           double(sqlite3_memory_highwater(0)) / 1048576.0);
    sqlite3_stmt* pProbe = db.Prepare(L"select 1;");
    PrintConnection(sqlite3_db_handle(pProbe));
    sqlite3_finalize(pProbe);
    // The program opens a connection per statement or query and closes it:
    // what SQLite keeps while the program idles.
    db.Close();
    printf("sqlite's own MB once the connection is closed: %.2f\n", double(sqlite3_memory_used()) / 1048576.0);

    WNDCLASSW wc{};
    wc.lpfnWndProc = PageProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"MemoryBenchPage";
    RegisterClassW(&wc);
    double fBefore = fDatabase;
    std::vector<HWND> windows;
    printf("%-20s %9s %-7s %8s %8s %8s %6s %7s %7s %8s %8s\n", "window", "size", "state", "privMB", "bufferMB",
           "elements", "fonts", "fontKB", "images", "imageMB", "vmMB");
    for (const struPageWindow& window : kWindows) {
        HWND hWnd = OpenPage(window);
        windows.push_back(hWnd);
        double fAfter = AnonMb(self);
        PrintWindow(window, hWnd, fAfter - fBefore);
        fBefore = fAfter;
    }
    printf("page windows private MB: %.2f\n", fBefore - fDatabase);
    PrintBackBuffers(windows);
    printf("total private MB: %.2f\n", fBefore);

    // The idle program: nothing has painted for a while.
    ULONGLONG nQuietEnd = GetTickCount64() + kQuietMs;
    while (GetTickCount64() < nQuietEnd) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        PumpMessages();
    }
    double fQuiet = AnonMb(self);
    printf("after %u s without a paint:\n", unsigned(kQuietMs / 1000));
    PrintBackBuffers(windows);
    printf("page windows private MB: %.2f\n", fQuiet - fDatabase);
    printf("total private MB: %.2f\n", fQuiet);

    for (HWND hWnd : windows)
        DestroyWindow(hWnd);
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
