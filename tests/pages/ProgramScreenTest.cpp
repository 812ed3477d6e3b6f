// The program as its user sees it: started from a copy of the install
// folder, it logs the demo account in automatically against the test
// server (a second start, after the first brought the dictionary); the home page shows the demo user, a real click on the monitor
// tab shows the monitor page with the demo elements. Each state is saved as
// a screenshot beside the test executables (pages-home.png,
// pages-monitor.png, pages-archives.png), and the known texts are found by their pixels: dark
// text pixels where the page puts them, never only the grey no-data line.
#include "core/Config.h"
#include "core/global.h"
#include "tests/common/DemoProgram.h"
#include "tests/common/ScreenInput.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sstream>
#include <vector>

namespace {

// One screenshot of the whole display, kept as a PNG file and read back
// as its pixels.
class CScreenImage {
public:
    // Takes the screenshot and saves it at strUnixPng; false when the
    // display gave no picture within 10 s.
    bool Take(const std::string& strUnixPng) {
        std::string ppm = strUnixPng + ".ppm";
        std::wstring command = CodePageToWide(
            "xwd -root -silent | /usr/bin/convert xwd:- '" + strUnixPng + "' && /usr/bin/convert '" + strUnixPng +
                "' ppm:'" + ppm + ".part' && mv '" + ppm + ".part' '" + ppm + "'",
            CP_UTF8);
        std::wstring windowsPpm = L"Z:" + CodePageToWide(ppm, CP_UTF8);
        for (wchar_t& c : windowsPpm)
            if (c == L'/') c = L'\\';
        DeleteFileW(windowsPpm.c_str());
        if (!StartHostShell(command)) return false;
        if (!WaitFor([&] { return GetFileAttributesW(windowsPpm.c_str()) != INVALID_FILE_ATTRIBUTES; }, 10000))
            return false;
        std::string bytes = ReadFileBytes(windowsPpm);
        DeleteFileW(windowsPpm.c_str());
        std::istringstream in(bytes);
        std::string magic;
        int max = 0;
        in >> magic;
        SkipComments(in);
        in >> m_nWidth;
        SkipComments(in);
        in >> m_nHeight;
        SkipComments(in);
        in >> max;
        in.get();
        if (magic != "P6" || max != 255 || m_nWidth <= 0 || m_nHeight <= 0) return false;
        m_pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(in.tellg()), bytes.end());
        return m_pixels.size() >= static_cast<size_t>(m_nWidth) * m_nHeight * 3;
    }
    // Pixels of a screen box dark enough to be text (the pages' text
    // colours; the no-data grey and the backgrounds are lighter).
    int DarkPixels(const RECT& box) const {
        int count = 0;
        for (int y = box.top; y < box.bottom && y < m_nHeight; ++y)
            for (int x = box.left; x < box.right && x < m_nWidth; ++x) {
                const unsigned char* p = reinterpret_cast<const unsigned char*>(&m_pixels[(static_cast<size_t>(y) * m_nWidth + x) * 3]);
                if (p[0] + p[1] + p[2] < 300) ++count;
            }
        return count;
    }

private:
    // The header may carry comment lines ("#xwdump").
    static void SkipComments(std::istringstream& in) {
        in >> std::ws;
        while (in.peek() == '#') {
            std::string line;
            std::getline(in, line);
            in >> std::ws;
        }
    }

    int m_nWidth = 0, m_nHeight = 0;
    std::string m_pixels;
};

// The program's visible main window: the 800-pixel wide "Halvora" window
// of the process.
HWND FindMainWindow(DWORD dwProcessId) {
    struct struFind {
        DWORD dwProcessId;
        HWND hWnd;
    } find{dwProcessId, nullptr};
    EnumWindows(
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            struFind* pFind = reinterpret_cast<struFind*>(lParam);
            DWORD pid = 0;
            GetWindowThreadProcessId(hWnd, &pid);
            wchar_t title[32] = {0};
            GetWindowTextW(hWnd, title, 32);
            RECT rc;
            GetClientRect(hWnd, &rc);
            if (pid == pFind->dwProcessId && IsWindowVisible(hWnd) && wcscmp(title, L"Halvora") == 0 &&
                rc.right == 800) {
                pFind->hWnd = hWnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.hWnd;
}

// The number of health elements in the demo user's database (-1 while it
// cannot be read).
int UserElementCount(const std::wstring& strDB) {
    sqlite3* pDb = nullptr;
    int nCount = -1;
    if (sqlite3_open_v2(WideToCodePage(strDB, CP_UTF8).c_str(), &pDb, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* pStmt = nullptr;
        if (sqlite3_prepare_v2(pDb, "select count(*) from tHealthElement", -1, &pStmt, nullptr) == SQLITE_OK &&
            sqlite3_step(pStmt) == SQLITE_ROW)
            nCount = sqlite3_column_int(pStmt, 0);
        sqlite3_finalize(pStmt);
    }
    sqlite3_close(pDb);
    return nCount;
}

RECT ClientBox(HWND hWnd, int left, int top, int right, int bottom) {
    POINT a = ClientToScreenPoint(hWnd, left, top), b = ClientToScreenPoint(hWnd, right, bottom);
    return RECT{a.x, a.y, b.x, b.y};
}

class ProgramScreenTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CopyFolder(WindowsPathOf(HALVORA_DIST_DIR), m_folder.Path())); }
    void TearDown() override {
        if (m_process.hProcess) Stop();
    }
    void Stop() {
        TerminateProcess(m_process.hProcess, 1);
        WaitForSingleObject(m_process.hProcess, 10000);
        CloseHandle(m_process.hProcess);
        CloseHandle(m_process.hThread);
        m_process = PROCESS_INFORMATION{};
    }
    void Start() {
        std::wstring exe = m_folder.File(L"halvora.exe");
        std::wstring command = L"\"" + exe + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        ASSERT_TRUE(CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                                   &m_process));
    }
    // Waits until the box shows at least nPixels text pixels; the last
    // screenshot stays at strPng.
    bool WaitForText(const RECT& box, int nPixels, const std::string& strPng, int* pSeen) {
        return WaitFor(
            [&] {
                CScreenImage shot;
                *pSeen = shot.Take(strPng) ? shot.DarkPixels(box) : -1;
                return *pSeen >= nPixels;
            },
            60000);
    }

    CTempFolder m_folder;
    PROCESS_INFORMATION m_process{};
};

// Screenshots go beside the test executables, where a reviewer finds them.
std::string ShotPath(const char* szName) { return std::string(HALVORA_DIST_DIR) + "/../tests/" + szName; }

TEST_F(ProgramScreenTest, AfterTheDemoLoginHomeAndMonitorShowTheDemoData) {
    CProbeServer server;
    ASSERT_TRUE(server.Start());
    // The old stored form of the remembered password ('$' and Base64 of "demo1234").
    WriteAutoLoginIni(m_folder.File(L"Nimbo10.ini"), server.m_server.PortText(), L"$ZGVtbzEyMzQ=");
    // The first login brings the element dictionary from the server; the
    // program lists the elements it loaded at its start, so the user sees
    // them from the next start on, as a returning user does.
    Start();
    std::wstring strUserDB = m_folder.File(L"nimbo_demo\\Nimbo10_demo.db");
    int nElements = atoi(server.m_data.QueryText("select count(*) from tDictHealthElementOp").c_str());
    ASSERT_GT(nElements, 0);
    ASSERT_TRUE(WaitFor([&] { return UserElementCount(strUserDB) == nElements; }, 90000))
        << UserElementCount(strUserDB);
    Stop();
    Start();
    HWND hMain = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (hMain = FindMainWindow(m_process.dwProcessId)) != nullptr; }, 60000));
    SetForegroundWindow(hMain);

    // Home: the user panel's first line holds the demo user's name (after
    // "用户："), and the bottom bar the user.
    int nSeen = 0;
    EXPECT_TRUE(WaitForText(ClientBox(hMain, 56, 66, 250, 92), 20, ShotPath("pages-home.png"), &nSeen))
        << "user name pixels " << nSeen;
    EXPECT_TRUE(WaitForText(ClientBox(hMain, 10, 572, 560, 598), 20, ShotPath("pages-home.png"), &nSeen))
        << "bottom bar pixels " << nSeen;

    // A real click on the monitor tab; the element list fills its rows
    // (group rows and the elements' names in the first column).
    ClickAt(ClientToScreenPoint(hMain, 485, 15));
    EXPECT_TRUE(WaitForText(ClientBox(hMain, 12, 88, 160, 330), 300, ShotPath("pages-monitor.png"), &nSeen))
        << "monitor list pixels " << nSeen;
    // The source and state columns are filled as well.
    EXPECT_TRUE(WaitForText(ClientBox(hMain, 520, 88, 790, 330), 100, ShotPath("pages-monitor.png"), &nSeen))
        << "source and state pixels " << nSeen;

    // The archives tab: the account line and the demo user's name in its field.
    ClickAt(ClientToScreenPoint(hMain, 555, 15));
    EXPECT_TRUE(WaitForText(ClientBox(hMain, 12, 66, 300, 150), 100, ShotPath("pages-archives.png"), &nSeen))
        << "archives pixels " << nSeen;
}

} // namespace
