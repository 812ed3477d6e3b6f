// The window base: a window with its own UI thread creates its window,
// loads its page and initialises (state 2); a window without one is made on
// the caller's thread; WM_CLOSE hides, WM_QUIT sent destroys and ends the
// thread, a posted WM_QUIT ends the loop, run state 4 ends it at the next
// message; failures leave state 1 and end the thread; the right button is
// swallowed where the window says so; shell-exec opens only web and mail
// addresses.
#include "core/Halvora.h"
#include "tests/common/WaitFor.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/MainFrame.h"
#include "ui/UIThreadList.h"

#include <gtest/gtest.h>

namespace {

const char kEventsPage[] = "<html><body style='width:200px;height:100px'><div id=d style='left:0px;top:0px;"
                           "width:200px;height:100px'></div><script>var rights = 0;"
                           "document.$('#d').on('contextmenu', function () { rights++; });"
                           "</script></body></html>";

int RightPresses(CTestWin& win) {
    return win.Eval(L"rights").GetInt(-1);
}

// A main frame that only records the device broadcasts routed to it.
class CDeviceProbeFrame : public CMainFrame {
public:
    void OnDeviceChange(PDEV_BROADCAST_HDR, const wchar_t* szDeviceName, bool bArrival) override {
        m_strLast = std::wstring(bArrival ? L"+" : L"-") + szDeviceName;
        ++m_nCalls;
    }
    std::wstring m_strLast;
    int m_nCalls = 0;
};

// A device broadcast record with the given type and name.
std::vector<BYTE> DeviceBroadcast(DWORD dwType, const wchar_t* szName) {
    size_t size = sizeof(DEV_BROADCAST_DEVICEINTERFACE_W) + wcslen(szName) * sizeof(wchar_t);
    std::vector<BYTE> bytes(size, 0);
    auto* record = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(bytes.data());
    record->dbcc_size = static_cast<DWORD>(size);
    record->dbcc_devicetype = dwType;
    wcscpy(record->dbcc_name, szName);
    return bytes;
}

} // namespace

TEST(SciterWindow, AWindowWithItsOwnThreadLoadsItsPageAndInitialises) {
    CPageFolder pages;
    CTestWin win(pages.Page(L"test/plain.htm"), true);
    EXPECT_EQ(win.GetWinState(), 0);
    ASSERT_TRUE(win.StartAndWait());
    EXPECT_NE(win.GetThreadId(), GetCurrentThreadId());
    EXPECT_NE(win.GetVM(), nullptr);
    EXPECT_GE(win.m_nInitRuns.load(), 1) << "document complete and Create both run Init";
    EXPECT_EQ(win.Eval(L"Kind()").GetString(), L"plain");
    EXPECT_FALSE(win.IsThreadEnded());
    EXPECT_FALSE(IsWindowVisible(win.m_hWnd));
    win.End();
    EXPECT_TRUE(win.IsThreadEnded());
}

TEST(SciterWindow, AWindowWithoutAThreadIsMadeOnTheCallersThread) {
    CPageFolder pages;
    CTestWin win(pages.Page(L"test/plain.htm"), false);
    EXPECT_EQ(win.StartWin(), 0);
    EXPECT_EQ(win.GetWinState(), 2);
    ASSERT_NE(win.m_hWnd, nullptr);
    EXPECT_EQ(GetWindowThreadProcessId(win.m_hWnd, nullptr), GetCurrentThreadId());
    EXPECT_EQ(CSciterWindow::CallScriptFunction(win.GetRootElement(), "Kind").GetString(), L"plain");
}

TEST(SciterWindow, CloseHidesQuitSentDestroysAndEndsTheThread) {
    CPageFolder pages;
    CTestWin win(pages.Page(L"test/plain.htm"), true);
    ASSERT_TRUE(win.StartAndWait());
    HWND hWnd = win.m_hWnd;
    PostMessageW(hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(win.Eval(L"Kind()").GetString(), L"plain") << "still alive after WM_CLOSE";
    EXPECT_TRUE(IsWindow(hWnd));
    SendMessageW(hWnd, WM_QUIT, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return win.IsThreadEnded(); }, 5000));
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(win.m_hWnd, nullptr);
}

TEST(SciterWindow, APostedQuitEndsTheLoopAndRunStateFourEndsItAtTheNextMessage) {
    CPageFolder pages;
    {
        CTestWin win(pages.Page(L"test/plain.htm"), true);
        ASSERT_TRUE(win.StartAndWait());
        PostThreadMessageW(win.GetThreadId(), WM_QUIT, 7, 0);
        EXPECT_TRUE(WaitFor([&] { return win.IsThreadEnded(); }, 5000));
        DWORD code = 0;
        GetExitCodeThread(win.GetThreadHandle(), &code);
        EXPECT_EQ(code, 7u);
    }
    CTestWin win(pages.Page(L"test/plain.htm"), true);
    ASSERT_TRUE(win.StartAndWait());
    std::atomic<int> dispatched{0};
    win.m_fnOnCommand = [&](WPARAM) { ++dispatched; };
    g_nRunState = RUN_STATE_ENDING;
    PostMessageW(win.m_hWnd, WM_COMMAND, 40000, 0);
    bool ended = WaitFor([&] { return win.IsThreadEnded(); }, 5000);
    g_nRunState = RUN_STATE_RUNNING;
    EXPECT_TRUE(ended);
    EXPECT_EQ(dispatched.load(), 0)
        << "the message that arrived after the run state became 4 is not dispatched";
}

TEST(SciterWindow, AMissingPageLeavesStateOneLogsThePathAndEndsTheThread) {
    CPageFolder pages;
    CTestWin win(pages.Page(L"test/does-not-exist.htm"), true);
    EXPECT_FALSE(win.StartAndWait());
    EXPECT_EQ(win.GetWinState(), 1);
    EXPECT_TRUE(WaitFor([&] { return win.IsThreadEnded(); }, 5000));
    EXPECT_EQ(win.m_nInitRuns.load(), 0);
    EXPECT_TRUE(WaitForLog(L"SciterLoadFile[0][" + pages.Page(L"test/does-not-exist.htm") + L"]"));
    EXPECT_TRUE(WaitForLog(L"UI thread of TestWin ends"));
}

TEST(SciterWindow, MalformedHtmlAndAThrowingScriptAreLoggedAndThePageWorks) {
    CPageFolder pages;
    CTestWin win(pages.Page(L"test/broken.htm"), true);
    ASSERT_TRUE(win.StartAndWait());
    EXPECT_EQ(win.Eval(L"Alive()").GetString(), L"alive");
    EXPECT_EQ(win.Eval(L"document.$('#b').text").GetString(), L"text");
    EXPECT_TRUE(WaitForLog(L"malformed HTML repaired"));
    EXPECT_TRUE(WaitForLog(L"script error in file://"));
}

TEST(SciterWindow, TheRightButtonIsSwallowedWhereTheWindowSaysSo) {
    CPageFolder pages;
    pages.Write(L"test/events.htm", kEventsPage);
    for (bool allow : {true, false}) {
        CTestWin win(pages.Page(L"test/events.htm"), true);
        win.m_bAllowRButton = allow;
        ASSERT_TRUE(win.StartAndWait());
        SendMessageW(win.m_hWnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
        EXPECT_EQ(RightPresses(win), allow ? 1 : 0) << "allowed: " << allow;
    }
}

TEST(SciterWindow, ShellExecOpensOnlyWebAndMailAddresses) {
    CPageFolder pages;
    CTestWin win(pages.Page(L"test/plain.htm"), true);
    ASSERT_TRUE(win.StartAndWait());
    win.Eval(L"view.xcall('shell-exec', 'C:\\\\windows\\\\system32\\\\calc.exe')");
    EXPECT_TRUE(WaitForLog(L"shell-exec refused: C:\\windows\\system32\\calc.exe"));
    win.Eval(L"view.xcall('debug', 'page says', 42)");
    EXPECT_TRUE(WaitForLog(L"page says 42"));
}

TEST(SciterWindow, DeviceInterfaceBroadcastsToAnyWindowReachTheMainFrame) {
    CPageFolder pages;
    CTestWin win(pages.Page(L"test/plain.htm"), true);
    ASSERT_TRUE(win.StartAndWait());
    CMainFrame* saved = g_pMainFrame;
    CDeviceProbeFrame* probe = new CDeviceProbeFrame();
    g_pMainFrame = probe;
    std::vector<BYTE> arrival = DeviceBroadcast(DBT_DEVTYP_DEVICEINTERFACE, L"\\\\?\\hid#vid_1234&pid_5678");
    std::vector<BYTE> volume = DeviceBroadcast(DBT_DEVTYP_VOLUME, L"E:");
    LPARAM data = reinterpret_cast<LPARAM>(arrival.data());
    EXPECT_EQ(SendMessageW(win.m_hWnd, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, data), 0);
    EXPECT_EQ(probe->m_strLast, L"+\\\\?\\hid#vid_1234&pid_5678");
    EXPECT_EQ(SendMessageW(win.m_hWnd, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, data), 0);
    EXPECT_EQ(probe->m_strLast[0], L'-');
    EXPECT_EQ(
        SendMessageW(win.m_hWnd, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(volume.data())),
        0);
    EXPECT_EQ(SendMessageW(win.m_hWnd, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0), 0);
    EXPECT_EQ(probe->m_nCalls, 2) << "other device types and other events are ignored";
    g_pMainFrame = saved;
    // The probe stays allocated: windows are never freed while the program runs.
}
