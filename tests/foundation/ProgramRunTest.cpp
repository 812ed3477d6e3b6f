// The built program in a fresh copy of the install folder: its day log's
// first entry, and the warning box of a second instance.
#include "core/Config.h"
#include "core/global.h"
#include "tests/common/DemoProgram.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WaitFor.h"
#include "tools/testserver/TestServer.h"
#include "tools/testserver/TestServerData.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <regex>
#include <string>

namespace {

// A copy of the install folder with the program started in it.
class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CopyFolder(WindowsPathOf(HALVORA_DIST_DIR), m_folder.Path())); }

    void TearDown() override {
        if (m_process.hProcess) {
            if (WaitForSingleObject(m_process.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(m_process.hProcess, 1);
            CloseHandle(m_process.hProcess);
            CloseHandle(m_process.hThread);
        }
    }

    void Start() {
        std::wstring exe = m_folder.File(L"halvora.exe");
        std::wstring command = L"\"" + exe + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        // Started from another folder: the program makes its own folder current.
        ASSERT_TRUE(CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                                   &m_process));
    }

    DWORD WaitExit(DWORD limitMs) {
        if (WaitForSingleObject(m_process.hProcess, limitMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
        DWORD code = 0;
        GetExitCodeProcess(m_process.hProcess, &code);
        return code;
    }

    // The first line of the day log, or empty while there is none.
    std::wstring FirstLogLine() {
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW(m_folder.File(L"Log\\*.log").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) return L"";
        FindClose(find);
        m_strLogName = data.cFileName;
        std::string bytes = ReadFileBytes(m_folder.File(L"Log\\") + data.cFileName);
        std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
        size_t end = text.find(L"\r\n");
        return end == std::wstring::npos ? L"" : text.substr(0, end);
    }

    CTempFolder m_folder;
    PROCESS_INFORMATION m_process{};
    std::wstring m_strLogName;
};

TEST_F(ProgramRun, AFreshInstallLogsItsStartFirst) {
    Start();
    std::wstring line;
    ASSERT_TRUE(WaitFor([&] { return !(line = FirstLogLine()).empty(); }, 30000));
    std::wsmatch match;
    ASSERT_TRUE(std::regex_match(
        line, match,
        std::wregex(L"(\\d{4})-(\\d{2})-(\\d{2}) \\d{2}:\\d{2}:\\d{2}\\.\\d{3} Message Halvora\\.cpp\\(wWinMain, "
                    L"\\d+\\): Start\\.{21}")))
        << std::string(line.begin(), line.end());
    EXPECT_EQ(m_strLogName, match[1].str() + match[2].str() + match[3].str() + L".log");
}

TEST_F(ProgramRun, ASecondInstanceWarnsAndEnds) {
    // This test plays the first instance: it holds the program's mutex.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, L"halvora.exe");
    ASSERT_NE(mutex, nullptr);
    ASSERT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "no other instance may run";
    Start();
    HWND box = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (box = FindWindowW(nullptr, L"警示")) != nullptr; }, 30000));
    wchar_t text[256] = {0};
    GetDlgItemTextW(box, 0xFFFF, text, 256);
    HWND ok = GetDlgItem(box, IDOK);
    ASSERT_NE(ok, nullptr);
    SendMessageW(ok, BM_CLICK, 0, 0);
    EXPECT_EQ(WaitExit(30000), 0u);
    EXPECT_EQ(GetFileAttributesW(m_folder.File(L"Log").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the second instance ends before anything else";
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << "the first instance still holds its mutex";
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

// A start that cannot go on says why in one box, then ends: a damaged
// default database, a missing login page.
TEST_F(ProgramRun, AFailedStartShowsItsReasonAndEnds) {
    std::string good = ReadFileBytes(m_folder.File(L"Nimbo10.db"));
    struct {
        const char* szName;
        const wchar_t* szFile; // what the case damages or removes
        std::string strBytes;  // its new bytes; "-" removes it
        const wchar_t* szReason;
    } cases[] = {
        {"default database with a junk header", L"Nimbo10.db", std::string(100, '\x5A') + good.substr(100),
         L"Nimbo10.db"},
        {"default database cut short", L"Nimbo10.db", good.substr(0, good.size() / 3), L"Nimbo10.db"},
        {"default database empty", L"Nimbo10.db", "", L"Nimbo10.db"},
        {"login page missing", L"content\\user-login\\default", "-", L"user-login/default.htm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        std::wstring strFile = m_folder.File(c.szFile);
        std::wstring strGoodCopy = m_folder.File(L"good.keep");
        if (c.strBytes == "-") {
            // The page and its encoded twin.
            MoveFileW((strFile + L".htm").c_str(), (strFile + L".htm.keep").c_str());
            MoveFileW((strFile + L".uih").c_str(), (strFile + L".uih.keep").c_str());
        } else {
            CopyFileW(strFile.c_str(), strGoodCopy.c_str(), FALSE);
            HANDLE hFile = CreateFileW(strFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            DWORD nWritten = 0;
            WriteFile(hFile, c.strBytes.data(), static_cast<DWORD>(c.strBytes.size()), &nWritten, nullptr);
            CloseHandle(hFile);
        }
        Start();
        HWND box = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (box = FindWindowW(nullptr, L"警示")) != nullptr; }, 30000));
        wchar_t text[1024] = {0};
        GetDlgItemTextW(box, 0xFFFF, text, 1024);
        std::wstring strText = text;
        EXPECT_EQ(0u, strText.find(L"Halvora无法启动")) << WideToCodePage(strText, CP_UTF8);
        EXPECT_NE(std::wstring::npos, strText.find(c.szReason)) << WideToCodePage(strText, CP_UTF8);
        HWND ok = GetDlgItem(box, IDOK);
        ASSERT_NE(ok, nullptr);
        SendMessageW(ok, BM_CLICK, 0, 0);
        EXPECT_EQ(static_cast<DWORD>(-1), WaitExit(30000));
        EXPECT_EQ(nullptr, FindWindowW(nullptr, L"警示")) << "one box";
        CloseHandle(m_process.hProcess);
        CloseHandle(m_process.hThread);
        m_process = PROCESS_INFORMATION{};
        if (c.strBytes == "-") {
            MoveFileW((strFile + L".htm.keep").c_str(), (strFile + L".htm").c_str());
            MoveFileW((strFile + L".uih.keep").c_str(), (strFile + L".uih").c_str());
        } else {
            CopyFileW(strGoodCopy.c_str(), strFile.c_str(), FALSE);
        }
    }
}

std::wstring ProgramLogText(const std::wstring& strFolder) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((strFolder + L"\\Log\\*.log").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return L"";
    FindClose(find);
    std::string bytes = ReadFileBytes(strFolder + L"\\Log\\" + data.cFileName);
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
}


// A missing default database ends the start with its box and -1, and the
// log names the file and the failed configuration.
TEST_F(ProgramRun, AMissingDefaultDatabaseEndsWithItsBoxAndLogLine) {
    ASSERT_TRUE(DeleteFileW(m_folder.File(L"Nimbo10.db").c_str()));
    Start();
    HWND box = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (box = FindWindowW(nullptr, L"警示")) != nullptr; }, 30000));
    wchar_t text[1024] = {0};
    GetDlgItemTextW(box, 0xFFFF, text, 1024);
    EXPECT_EQ(0u, std::wstring(text).find(L"Halvora无法启动")) << WideToCodePage(text, CP_UTF8);
    HWND ok = GetDlgItem(box, IDOK);
    ASSERT_NE(ok, nullptr);
    SendMessageW(ok, BM_CLICK, 0, 0);
    EXPECT_EQ(static_cast<DWORD>(-1), WaitExit(30000));
    std::wstring strLog = ProgramLogText(m_folder.Path());
    EXPECT_NE(std::wstring::npos, strLog.find(L"ReadDBConfigToMap:[")) << WideToCodePage(strLog, CP_UTF8);
    EXPECT_NE(std::wstring::npos, strLog.find(L"Nimbo10.db]fail!!!")) << WideToCodePage(strLog, CP_UTF8);
    EXPECT_NE(std::wstring::npos, strLog.find(L"g_Config.InitConfig() < 0 !!!")) << WideToCodePage(strLog, CP_UTF8);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(m_folder.File(L"Nimbo10.db").c_str()))
        << "no database is made in its place";
}

// Clicks the left button at a point of a window's client area.
void ClickClient(HWND hWnd, int x, int y) {
    POINT point = {x, y};
    ClientToScreen(hWnd, &point);
    SetForegroundWindow(hWnd);
    SetCursorPos(point.x, point.y);
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, inputs, sizeof(INPUT));
}

// The probe: an old-style ('$' + Base64) remembered password, used by the
// automatic login and by the page's login (a real click on its button with
// the remembered password's mask), is stored protected by the first login.
TEST_F(ProgramRun, AnOldStyleRememberedPasswordIsStoredProtectedByTheFirstLogin) {
    CProbeServer probe;
    ASSERT_TRUE(probe.Start());
    std::wstring strIni = m_folder.File(L"Nimbo10.ini");
    for (bool bAutomatic : {true, false}) {
        SCOPED_TRACE(bAutomatic ? "automatic login" : "the page's login");
        WriteAutoLoginIni(strIni, probe.m_server.PortText(), L"$ZGVtbzEyMzQ=");
        if (!bAutomatic) WriteIniKey(strIni, L"AutoLoginWhenRun", L"0");
        Start();
        if (!bAutomatic) {
            HWND login = nullptr;
            ASSERT_TRUE(WaitFor([&] {
                login = FindWindowW(L"NimboBaseWindow", nullptr);
                return login && IsWindowVisible(login);
            }, 30000));
            // The login button at 100,162 (220 x 30) of the page.
            ClickClient(login, 210, 177);
        }
        std::wstring strStored;
        EXPECT_TRUE(WaitFor([&] {
            strStored = IniValue(strIni, L"LoginPassword");
            return !strStored.empty() && strStored[0] != L'$';
        }, 60000)) << WideToCodePage(ProgramLogText(m_folder.Path()), CP_UTF8);
        EXPECT_EQ(L"demo1234", CConfig::UnprotectPassword(strStored));
        TerminateProcess(m_process.hProcess, 1);
        WaitForSingleObject(m_process.hProcess, 10000);
        CloseHandle(m_process.hProcess);
        CloseHandle(m_process.hThread);
        m_process = PROCESS_INFORMATION{};
    }
}

// The probe: the main page missing. The automatic login against the test
// server loads the user's data; the main frame cannot start, so the login
// window shows itself on that step's text, and its close button (a real
// click) ends the program.
TEST_F(ProgramRun, AMainFrameThatCannotStartShowsTheLoginWindowWhoseCloseEndsTheProgram) {
    CProbeServer probe;
    ASSERT_TRUE(probe.Start());
    CTestServer& server = probe.m_server;
    ASSERT_TRUE(DeleteFileW(m_folder.File(L"content\\halvora.htm").c_str()));
    DeleteFileW(m_folder.File(L"content\\halvora.uih").c_str());
    WriteAutoLoginIni(m_folder.File(L"Nimbo10.ini"), server.PortText(), CConfig::ProtectPassword(L"demo1234"));
    Start();
    ASSERT_TRUE(WaitFor([&] { return ProgramLogText(m_folder.Path()).find(L"did not start") != std::wstring::npos; },
                        60000))
        << WideToCodePage(ProgramLogText(m_folder.Path()), CP_UTF8);
    HWND login = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        login = FindWindowW(L"NimboBaseWindow", nullptr);
        return login && IsWindowVisible(login);
    }, 30000)) << "the login window shows the stopped step";
    EXPECT_EQ(STILL_ACTIVE, WaitExit(0));
    // The page's close button sits at 330,4 (24 x 22) of the window.
    ClickClient(login, 342, 15);
    EXPECT_EQ(0u, WaitExit(30000)) << "closing the login window ends the program\n"
                                   << WideToCodePage(ProgramLogText(m_folder.Path()), CP_UTF8);
}

// An integer a query answers on a database file, -1 without a row (or the
// file: it is opened read-only, so the probe never makes it).
int QueryFileInt(const std::wstring& strDB, const wchar_t* szSql) {
    sqlite3* pDb = nullptr;
    int nResult = -1;
    if (sqlite3_open_v2(WideToCodePage(strDB, CP_UTF8).c_str(), &pDb, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_busy_timeout(pDb, 1000);
        sqlite3_stmt* pStmt = nullptr;
        if (sqlite3_prepare16_v2(pDb, szSql, -1, &pStmt, nullptr) == SQLITE_OK &&
            sqlite3_step(pStmt) == SQLITE_ROW)
            nResult = sqlite3_column_int(pStmt, 0);
        sqlite3_finalize(pStmt);
    }
    sqlite3_close(pDb);
    return nResult;
}

// The probe: after the automatic login the demo area's weather (the current
// report, 14 forecast entries, 6 life indexes) reaches the user's database
// through the heartbeat, and a report the server publishes while the
// program runs follows with a later heartbeat (every 30 s).
TEST_F(ProgramRun, TheDemoAreasWeatherArrivesAndANewReportFollows) {
    CProbeServer probe;
    ASSERT_TRUE(probe.Start());
    WriteAutoLoginIni(m_folder.File(L"Nimbo10.ini"), probe.m_server.PortText(), L"$ZGVtbzEyMzQ=");
    Start();
    std::wstring strDB = m_folder.File(L"nimbo_demo\\Nimbo10_demo.db");
    EXPECT_TRUE(WaitFor(
        [&] {
            return QueryFileInt(strDB, L"select realMessNo from tRealWeather;") == 1 &&
                   QueryFileInt(strDB, L"select count(*) from tWeatherForecast;") == 14 &&
                   QueryFileInt(strDB, L"select count(*) from tLiveIndex;") == 6;
        },
        60000))
        << WideToCodePage(ProgramLogText(m_folder.Path()), CP_UTF8);
    EXPECT_EQ(3, QueryFileInt(strDB, L"select realTemperature from tRealWeather;"));
    EXPECT_EQ(3, QueryFileInt(strDB,
                              L"select valueNo from tHealthElement where healthElementID='realTemperature';"))
        << "the element value is recorded with the report";
    ASSERT_EQ(2, probe.m_data.PublishRealWeather(101010100, 12, 0, u8"晴"));
    EXPECT_TRUE(WaitFor(
        [&] { return QueryFileInt(strDB, L"select realTemperature from tRealWeather;") == 12; }, 75000))
        << WideToCodePage(ProgramLogText(m_folder.Path()), CP_UTF8);
    EXPECT_EQ(2, QueryFileInt(strDB, L"select realMessNo from tRealWeather;"));
    TerminateProcess(m_process.hProcess, 1);
    WaitForSingleObject(m_process.hProcess, 10000);
}

} // namespace

namespace {

// The program's own resources, read from the built executable.
TEST(ProgramResources, IconsSoundAndTrayMenu) {
    std::wstring exe = WindowsPathOf(HALVORA_DIST_DIR) + L"\\halvora.exe";
    HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    for (int id : {129, 143, 130, 131, 132, 135})
        EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */), nullptr)
            << id;
    HRSRC wave = FindResourceW(module, MAKEINTRESOURCEW(134), L"WAVE");
    ASSERT_NE(wave, nullptr);
    const char* riff = static_cast<const char*>(LockResource(LoadResource(module, wave)));
    EXPECT_EQ(std::string(riff, 4), "RIFF");

    HMENU menu = LoadMenuW(module, MAKEINTRESOURCEW(109));
    ASSERT_NE(menu, nullptr);
    HMENU tray = GetSubMenu(menu, 0);
    ASSERT_NE(tray, nullptr);
    struct {
        UINT id;
        const wchar_t* text;
    } items[] = {{32772, L"Halvora主窗体"}, {32784, L"显示快捷功能悬浮窗"}, {32786, L"天气资讯"},
                 {32788, L"资讯导航"},      {32789, L"今日提醒"},           {32790, L"电脑使用"},
                 {32791, L"Nimbo笔记"},     {32793, L"Halvora帮助中心"},    {32794, L"关于"},
                 {105, L"退出(&X)"}};
    for (const auto& item : items) {
        wchar_t text[64] = {0};
        GetMenuStringW(tray, item.id, text, 64, MF_BYCOMMAND);
        EXPECT_STREQ(text, item.text) << item.id;
    }
    EXPECT_EQ(GetMenuItemCount(tray), 14);
    DestroyMenu(menu);
    FreeLibrary(module);
}

} // namespace
