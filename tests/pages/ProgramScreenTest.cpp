// The program as its user sees it: started from a copy of the install
// folder, it logs the demo account in automatically against the test
// server. On the very first start the pages show what the server sends
// while the program runs (the user record and profile, the weather, the
// element dictionary); on a later start the home page shows the demo user
// and a real click on the monitor tab shows the demo elements; an alert
// rule pops its alert up, and a real click on its button answers it. Each
// state is saved as a screenshot beside the test executables (pages-*.png),
// and the known texts are found by their pixels: dark text pixels where the
// page puts them, never only the grey no-data line.
#include "core/Config.h"
#include "core/global.h"
#include "tests/common/DemoProgram.h"
#include "tests/common/ScreenInput.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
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
    // The colour of a screen point as 0xRRGGBB; -1 outside the picture.
    int Pixel(POINT pt) const {
        if (pt.x < 0 || pt.y < 0 || pt.x >= m_nWidth || pt.y >= m_nHeight) return -1;
        const unsigned char* p =
            reinterpret_cast<const unsigned char*>(&m_pixels[(static_cast<size_t>(pt.y) * m_nWidth + pt.x) * 3]);
        return (p[0] << 16) | (p[1] << 8) | p[2];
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

// The first visible window of the process that pfnIs takes.
HWND FindProcessWindow(DWORD dwProcessId, bool (*pfnIs)(HWND hWnd)) {
    struct struFind {
        DWORD dwProcessId;
        bool (*pfnIs)(HWND);
        HWND hWnd;
    } find{dwProcessId, pfnIs, nullptr};
    EnumWindows(
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            struFind* pFind = reinterpret_cast<struFind*>(lParam);
            DWORD pid = 0;
            GetWindowThreadProcessId(hWnd, &pid);
            if (pid != pFind->dwProcessId || !IsWindowVisible(hWnd) || !pFind->pfnIs(hWnd))
                return TRUE;
            pFind->hWnd = hWnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.hWnd;
}

// The program's visible main window: the 800-pixel wide "Halvora" window
// of the process.
HWND FindMainWindow(DWORD dwProcessId) {
    return FindProcessWindow(dwProcessId, [](HWND hWnd) {
        wchar_t title[32] = {0};
        GetWindowTextW(hWnd, title, 32);
        RECT rc;
        GetClientRect(hWnd, &rc);
        return wcscmp(title, L"Halvora") == 0 && rc.right == 800;
    });
}

// The first column of the first row of a query on a database file, as a
// number (-1 while it cannot be read).
int QueryInt(const std::wstring& strDB, const char* szSql) {
    sqlite3* pDb = nullptr;
    int nValue = -1;
    if (sqlite3_open_v2(WideToCodePage(strDB, CP_UTF8).c_str(), &pDb, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* pStmt = nullptr;
        if (sqlite3_prepare_v2(pDb, szSql, -1, &pStmt, nullptr) == SQLITE_OK && sqlite3_step(pStmt) == SQLITE_ROW)
            nValue = sqlite3_column_int(pStmt, 0);
        sqlite3_finalize(pStmt);
    }
    sqlite3_close(pDb);
    return nValue;
}

// The number of health elements in the demo user's database (-1 while it
// cannot be read).
int UserElementCount(const std::wstring& strDB) {
    return QueryInt(strDB, "select count(*) from tHealthElement");
}

// Runs statements on a database file; false when one fails.
bool ExecDB(const std::wstring& strDB, const std::string& strSqlUtf8) {
    sqlite3* pDb = nullptr;
    bool bDone = sqlite3_open(WideToCodePage(strDB, CP_UTF8).c_str(), &pDb) == SQLITE_OK &&
                 sqlite3_exec(pDb, strSqlUtf8.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(pDb);
    return bDone;
}

// The program's visible alert pop-up: the window whose page is 150 pixels
// high (its width follows the page's layout, 300 pixels or a little more).
HWND FindAlertPopup(DWORD dwProcessId) {
    return FindProcessWindow(dwProcessId, [](HWND hWnd) {
        RECT rc;
        GetClientRect(hWnd, &rc);
        return rc.bottom == 150 && rc.right >= 300 && rc.right < 400;
    });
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
        return WaitForShot(strPng, [&](const CScreenImage& shot) {
            *pSeen = shot.DarkPixels(box);
            return *pSeen >= nPixels;
        });
    }
    // Waits until a screenshot satisfies seen (at most nLimitMs); the last
    // one stays at strPng.
    bool WaitForShot(const std::string& strPng, const std::function<bool(const CScreenImage&)>& seen,
                     DWORD nLimitMs = 60000) {
        return WaitFor(
            [&] {
                CScreenImage shot;
                return shot.Take(strPng) && seen(shot);
            },
            nLimitMs);
    }
    // The main window once it shows, in front.
    HWND WaitForMainWindow() {
        HWND hMain = nullptr;
        WaitFor([&] { return (hMain = FindMainWindow(m_process.dwProcessId)) != nullptr; }, 60000);
        if (hMain) SetForegroundWindow(hMain);
        return hMain;
    }
    // A real click at a client point of a window, once the display shows
    // the window there.
    static void ClickClient(HWND hWnd, int x, int y) {
        POINT pt = ClientToScreenPoint(hWnd, x, y);
        MovePointerUntil(pt, [&] { return WindowOwnsPoint(hWnd, pt); });
        ClickAt(pt);
    }
    std::wstring UserDB() { return m_folder.File(L"nimbo_demo\\Nimbo10_demo.db"); }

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
    std::wstring strUserDB = UserDB();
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

// The monitor list's rows, 25 pixels high from client y 100: a group row
// (an element type's name) is tinted, an element's row is white.
const int kMonitorRowColumnX = 328;
POINT MonitorRowPoint(HWND hMain, int nRow) { return ClientToScreenPoint(hMain, kMonitorRowColumnX, 100 + 25 * nRow); }
const int kGroupRowColor = 0xf0f5fb;
const int kElementRowColor = 0xffffff;

TEST_F(ProgramScreenTest, OnTheFirstStartThePagesShowWhatTheServerSendsMeanwhile) {
    CProbeServer server;
    ASSERT_TRUE(server.Start());
    WriteAutoLoginIni(m_folder.File(L"Nimbo10.ini"), server.m_server.PortText(), L"$ZGVtbzEyMzQ=");
    Start();
    HWND hMain = WaitForMainWindow();
    ASSERT_TRUE(hMain);

    // The monitor page, brought up at once: the default database knows sex
    // and age of the personal group; the server's dictionary adds height and
    // weight while the page is shown, so the next group's row moves from
    // the fourth row to the sixth.
    ClickClient(hMain, 485, 15);
    int nRow3 = 0, nRow4 = 0, nRow5 = 0;
    EXPECT_TRUE(WaitForShot(
        ShotPath("pages-first-monitor.png"),
        [&](const CScreenImage& shot) {
            nRow3 = shot.Pixel(MonitorRowPoint(hMain, 3));
            nRow4 = shot.Pixel(MonitorRowPoint(hMain, 4));
            nRow5 = shot.Pixel(MonitorRowPoint(hMain, 5));
            return nRow3 == kElementRowColor && nRow4 == kElementRowColor && nRow5 == kGroupRowColor;
        },
        90000))
        << std::hex << "rows 3 to 5: " << nRow3 << " " << nRow4 << " " << nRow5;

    // Home (its tab asks no refresh of its own): the user, the sex from the
    // profile, the weather and, among the surroundings, the outdoor
    // temperature, and the focus article's link, each arrived during this
    // run; the bottom bar the user.
    ClickClient(hMain, 345, 15);
    const struct {
        const char* szWhat;
        RECT box;
        int nPixels;
    } boxes[] = {
        {"user name", ClientBox(hMain, 56, 66, 250, 92), 20},
        {"sex", ClientBox(hMain, 56, 90, 250, 110), 10},
        {"weather", ClientBox(hMain, 585, 66, 790, 150), 60},
        {"outdoor temperature", ClientBox(hMain, 80, 308, 250, 327), 5},
        {"focus article", ClientBox(hMain, 16, 425, 288, 450), 15},
        {"bottom bar", ClientBox(hMain, 10, 572, 560, 598), 20},
    };
    for (const auto& b : boxes) {
        int nSeen = 0;
        EXPECT_TRUE(WaitForText(b.box, b.nPixels, ShotPath("pages-first-home.png"), &nSeen))
            << b.szWhat << " pixels " << nSeen;
    }
}

// An alert rule of the user's database (here from the install's default
// database, which the first login copies): a time-of-day alert at a minute
// at least 45 s ahead. The alert thread pops it up when its minute comes;
// a real click on "忽略" dismisses it: the pop-up moves on (and hides, the
// queue being empty) and the alert is kept as missed in tAlertExpired.
TEST_F(ProgramScreenTest, AnAlertPopsUpAndARealClickOnItsButtonDismissesIt) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    // The alert's minute starts at least 30 s from now, so the pop-up comes
    // once the program has started and shown its toast; a minute that had
    // begun already popped it up amid the start, where the toast could come
    // over it between the test's check and its click.
    int nAhead = (now.wHour * 3600 + now.wMinute * 60 + now.wSecond + 30 + 59) / 60 * 60;
    ASSERT_LT(nAhead, 24 * 3600) << "the alert minute would fall on the next day";
    int nAlertMinute = nAhead / 3600 * 100 + nAhead / 60 % 60;
    std::string strMinute = std::to_string(nAlertMinute);
    ASSERT_TRUE(ExecDB(
        m_folder.File(L"Nimbo10.db"),
        "insert into tAlertConfig (alertNo,alertType,alertLevel,alertMode,procMode,execNo,message,summary,"
        "duraMinute,lastAlertTime,actionNo,actionRuleFlag,startDate,endDate,repeatFlag,alertMinute,status,note)"
        " values (71,'0',2,1,0,0,'该起来活动一下了','s',0,'',9,'0',0,0,'0'," + strMinute + ",'1','');"
        "insert into tAlertConfigDetail (alertNo,no,alertType,alertLevel,alertMode,procMode,execNo,message,"
        "summary,duraMinute,lastAlertTime,actionNo,actionRuleFlag,startDate,endDate,repeatFlag,alertMinute,"
        "status,note) values (71,1,'0',2,1,0,0,'该起来活动一下了','s',0,'',9,'0',0,0,'0'," + strMinute + ",'1','');"
        "insert into tAlertConfigItem (alertNo,no,itemName,itemOperator,itemValue,duraMinute) "
        "values (71,1,'Time','=','',0);"));
    CProbeServer server;
    ASSERT_TRUE(server.Start());
    WriteAutoLoginIni(m_folder.File(L"Nimbo10.ini"), server.m_server.PortText(), L"$ZGVtbzEyMzQ=");
    Start();
    HWND hPopup = nullptr;
    ASSERT_TRUE(
        WaitFor([&] { return (hPopup = FindAlertPopup(m_process.dwProcessId)) != nullptr; },
                150000))
        << "no alert pop-up by " << strMinute;
    SetForegroundWindow(hPopup);
    // The caption's colour and the message's text pixels.
    int nCaption = 0, nText = 0;
    EXPECT_TRUE(WaitForShot(ShotPath("pages-alert.png"), [&](const CScreenImage& shot) {
        nCaption = shot.Pixel(ClientToScreenPoint(hPopup, 150, 3));
        nText = shot.DarkPixels(ClientBox(hPopup, 12, 38, 288, 102));
        return nCaption == 0xd06020 && nText >= 40;
    })) << std::hex << "caption " << nCaption << std::dec << ", message pixels " << nText;

    // The public-message toast shares the corner and may cover the buttons:
    // a click on the pop-up's caption brings it to the front, as a user's would.
    POINT ignore = ClientToScreenPoint(hPopup, 240, 125);
    if (!WindowOwnsPoint(hPopup, ignore))
        ClickClient(hPopup, 60, 8);
    ASSERT_TRUE(WaitFor([&] { return WindowOwnsPoint(hPopup, ignore); }, 10000)) << "the pop-up stays covered";
    ClickClient(hPopup, 240, 125); // "忽略"
    std::string strExpired = "select count(*) from tAlertExpired where alertNo=71 and no=1 and alertDate=" +
                             std::to_string(now.wYear * 10000 + now.wMonth * 100 + now.wDay);
    EXPECT_TRUE(WaitFor([&] { return QueryInt(UserDB(), strExpired.c_str()) == 1; }, 20000))
        << QueryInt(UserDB(), strExpired.c_str());
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(hPopup); }, 20000));
}

} // namespace
