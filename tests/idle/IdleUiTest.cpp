// A page window's thread when its page is refreshed, as the main frame's is
// by the watch, the band tips and the alerts while the program sits idle:
// thirty elements change and the page paints once. Its cost is counted as
// the idle benchmark counts it, in wake-ups of the thread's Linux task
// (every request to the wineserver is one), so a per-change request to the
// window system (finding the engine of a window, asking whether a paint is
// still due) shows here.
#include "bench/idle/LinuxProcess.h"
#include "core/ThreadName.h"
#include "tests/common/TempFolder.h"
#include "tests/engine/EngineHost.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const int kElements = 30;
const int kRounds = 5;
// The script, a paint, the batch's one look at the update region and the
// signal back cost about 20; a request per changed element costs 60 or more.
const uint64_t kMaxWakeUpsPerRefresh = 40;

std::string PageHtml() {
    std::string html = "<html><body>";
    for (int i = 0; i < kElements; ++i)
        html += "<p id='p" + std::to_string(i) + "'>0</p>";
    return html + "</body></html>";
}

// The page window on a thread of its own; a thread message WM_APP refreshes
// every element (lParam: the new text) and paints, then sets the done event.
class CPageThread {
public:
    explicit CPageThread(const std::wstring& strName)
        : m_strName(strName), m_hReady(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
          m_hDone(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
        m_hThread = CreateThread(nullptr, 0, &CPageThread::Run, this, 0, &m_dwThreadId);
    }
    ~CPageThread() {
        PostThreadMessageW(m_dwThreadId, WM_QUIT, 0, 0);
        WaitForSingleObject(m_hThread, 10000);
        CloseHandle(m_hThread);
        CloseHandle(m_hReady);
        CloseHandle(m_hDone);
    }
    bool WaitReady() { return WaitForSingleObject(m_hReady, 10000) == WAIT_OBJECT_0 && m_bLoaded; }
    bool Refresh(int n) {
        return PostThreadMessageW(m_dwThreadId, WM_APP, 0, n) &&
               WaitForSingleObject(m_hDone, 10000) == WAIT_OBJECT_0;
    }

private:
    static DWORD WINAPI Run(LPVOID pParam) {
        auto* self = static_cast<CPageThread*>(pParam);
        NameThisThread(self->m_strName.c_str());
        CEngineHost host(true, 400, 600);
        self->m_bLoaded = host.m_hWnd && host.LoadHtml(PageHtml());
        ShowWindow(host.m_hWnd, SW_SHOWNOACTIVATE);
        UpdateWindow(host.m_hWnd);
        PumpMessages();
        SetEvent(self->m_hReady);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (msg.hwnd == nullptr && msg.message == WM_APP) {
                std::wstring script = L"for (var i = 0; i < " + std::to_wstring(kElements) +
                                      L"; ++i) document.$('#p' + i).text = '" + std::to_wstring(msg.lParam) +
                                      L"';";
                host.Eval(script.c_str());
                UpdateWindow(host.m_hWnd);
                SetEvent(self->m_hDone);
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        return 0;
    }
    std::wstring m_strName;
    HANDLE m_hReady;
    HANDLE m_hDone;
    HANDLE m_hThread = nullptr;
    DWORD m_dwThreadId = 0;
    bool m_bLoaded = false;
};

uint64_t TaskSwitches(const CLinuxProcess& process, const std::string& strName) {
    for (const struTaskSample& task : process.Sample().tasks)
        if (task.strName == strName)
            return task.nSwitches;
    return 0;
}

TEST(IdleUiTest, APageRefreshCostsItsThreadAboutOnePaintWhateverItChanges) {
    // Unique among the copies of this test that may run at once.
    std::string strName = "uiref" + std::to_string(GetCurrentProcessId() % 1000000);
    CPageThread page(std::wstring(strName.begin(), strName.end()));
    ASSERT_TRUE(page.WaitReady()) << "needs a display";
    CLinuxProcess process;
    ASSERT_TRUE(process.FindByTaskName("idle_tests", strName)) << "no task named " << strName;
    // The machine is shared: the least of a few rounds is the refresh's own cost.
    std::vector<uint64_t> costs;
    for (int n = 1; n <= kRounds; ++n) {
        uint64_t nBefore = TaskSwitches(process, strName);
        ASSERT_TRUE(page.Refresh(n));
        costs.push_back(TaskSwitches(process, strName) - nBefore);
    }
    uint64_t nLeast = *std::min_element(costs.begin(), costs.end());
    EXPECT_GT(nLeast, 0u) << "the thread's task was found and counted";
    EXPECT_LE(nLeast, kMaxWakeUpsPerRefresh)
        << "a refresh of " << kElements << " elements cost its thread " << nLeast << " wake-ups";
}

} // namespace

namespace {

bool PaintDue(HWND hWnd) {
    return GetUpdateRect(hWnd, nullptr, FALSE) != FALSE;
}

} // namespace

// The pages set their fields again on every refresh (the same text, class,
// style value or state): a change that leaves the element as it was asks for
// no relayout and no paint, while a real change still does.
TEST(IdleUiTest, AChangeThatLeavesThePageAsItWasAsksForNoPaint) {
    CEngineHost host(true, 300, 200);
    ASSERT_TRUE(host.LoadHtml("<html><body><p id='t' class='value' style='color:red;width:80px'>12</p>"
                              "<p id='e'></p><div id='h'><b>x</b></div>"
                              "<div id='r'><div class=\"field\"><span>a</span></div></div></body></html>"));
    ShowWindow(host.m_hWnd, SW_SHOWNOACTIVATE);
    struct {
        const char* szWhat;
        const wchar_t* szSame;
        const wchar_t* szOther;
    } cases[] = {
        {"text", L"document.$('#t').text = '12';", L"document.$('#t').text = '13';"},
        {"empty text", L"document.$('#e').text = '';", L"document.$('#e').text = '1';"},
        {"attribute", L"document.$('#t').attr('class', 'value');",
         L"document.$('#t').attr('class', 'nodata');"},
        {"absent attribute", L"document.$('#t').attr('title', null);",
         L"document.$('#t').attr('title', 'x');"},
        {"style value", L"document.$('#t').style('color', 'red');",
         L"document.$('#t').style('color', 'blue');"},
        {"state", L"document.$('#t').setState(0, 0);", L"document.$('#t').setState(1, 0);"},
        {"markup", L"document.$('#h').innerHTML = '<b>x</b>';", L"document.$('#h').innerHTML = '<i>x</i>';"},
        // A box cleared and filled anew, as the pages refresh their boxes.
        {"rebuilt content", L"Rebuild('a');", L"Rebuild('b');"},
    };
    host.Eval(L"function Rebuild(text) { var box = document.$('#r'); box.text = '';"
              L"  var line = document.createElement('div'); line.attr('class', 'field'); box.append(line);"
              L"  var value = document.createElement('span'); line.append(value); value.text = text; }");
    for (const auto& c : cases) {
        UpdateWindow(host.m_hWnd);
        PumpMessages();
        ASSERT_FALSE(PaintDue(host.m_hWnd)) << c.szWhat << ": the window was painted";
        host.Eval(c.szSame);
        EXPECT_FALSE(PaintDue(host.m_hWnd)) << c.szWhat << " set as it was asked for a paint";
        host.Eval(c.szOther);
        EXPECT_TRUE(PaintDue(host.m_hWnd)) << c.szWhat << " changed asked for no paint";
    }
}

namespace {

// The installed home page in a shown window, with the script classes its
// boxes read standing in.
class CHomePage {
public:
    CHomePage() : m_host(true, 800, 540) {}
    bool Load() {
        // The pointer away from the window (an earlier test may have left it
        // anywhere): a hovered element that a refresh rebuilds is a change of
        // its own, which these tests do not count.
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
        std::string strPath = std::string(HALVORA_DIST_DIR) + "/content/homepage/default.htm";
        std::ifstream in(strPath.c_str(), std::ios::binary);
        std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::wstring url = L"file://" + WindowsPathOf(HALVORA_DIST_DIR) + L"\\content\\homepage\\default.htm";
        for (wchar_t& c : url)
            if (c == L'\\')
                c = L'/';
        if (html.empty() || !m_host.LoadHtml(html, url.c_str()))
            return false;
        ShowWindow(m_host.m_hWnd, SW_SHOWNOACTIVATE);
        m_host.Eval(L"user = { userID: 'demo', userRegName: '演示用户', pointNo: 0 };"
                    L"realWeather = { realMessNo: 3, realWeatherName: '多云', realTemperature: 3,"
                    L"  realMinTemperature: -6, realMaxTemperature: 5, realHumidity: 35,"
                    L"  realWindDirectionName: '北风', realWindLevel: 3 };"
                    L"userOp = { computerUseSecond: 0, mskbUseSecond: 0, browerUseSecond: 0,"
                    L"  GetLastUserOpGraphData: function () { return ''; } };"
                    L"lifeIndex = { getLifeIndex: function () { return [{ indexID: 'ct', indexLevel: '冷',"
                    L"  indexNote: '天气冷，建议着棉衣、羽绒服。' }, { indexID: 'gm', indexLevel: '较易发',"
                    L"  indexNote: '昼夜温差大，注意增减衣服。' }]; } };"
                    L"alert = { GetToDayShowAlertInfo: function () { return [{ alertMinute: 930, message: "
                    L"'喝水' }]; } };");
        return true;
    }
    // The program's refresh of every box, as its posted commands call it.
    void RefreshAll() {
        for (const char* szFunc :
             {"HomePageUserInfo", "HomePageLastAssess", "HomePageRealWeather", "HomePageLifeIndex",
              "HomePageUserEnv", "HomePageUserOpData", "HomePageAlertToday", "HomePageArticleToday"}) {
            CScriptValue result;
            SciterCallScriptFunction(m_host.Root(), szFunc, nullptr, 0, &result);
        }
    }
    CEngineHost m_host;
};

} // namespace

// The program refreshes the home page's boxes when their data may have
// changed (the watch, the heartbeat's replies, the alerts); each box is
// cleared and filled anew. A refresh with the same data asks for no layout
// and no paint; one that changed a value does.
TEST(IdleUiTest, AHomePageRefreshWithTheSameDataAsksForNoPaint) {
    CHomePage page;
    ASSERT_TRUE(page.Load());
    page.RefreshAll();
    UpdateWindow(page.m_host.m_hWnd);
    PumpMessages();
    ASSERT_FALSE(PaintDue(page.m_host.m_hWnd)) << "the window was painted";
    ASSERT_NE(SciterGetElementText(SciterSelectElement(page.m_host.Root(), L"#home_user")).find(L"演示用户"),
              std::wstring::npos);
    page.RefreshAll();
    EXPECT_FALSE(PaintDue(page.m_host.m_hWnd)) << "a refresh with the same data asked for a paint";
    PumpMessages();
    EXPECT_FALSE(PaintDue(page.m_host.m_hWnd)) << "the refresh asked for a paint once settled";

    page.m_host.Eval(L"user.pointNo = 5;");
    page.RefreshAll();
    EXPECT_TRUE(PaintDue(page.m_host.m_hWnd)) << "a changed value asked for no paint";
    UpdateWindow(page.m_host.m_hWnd);
    EXPECT_NE(SciterGetElementText(SciterSelectElement(page.m_host.Root(), L"#home_user")).find(L"积分：5"),
              std::wstring::npos);
}
