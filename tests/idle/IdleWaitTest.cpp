// The idle program's threads, with nothing to do, for 20 s of the program's
// clock: the SQL writer with an empty queue, the UI thread table's wait with
// one window thread, the health watch, the computer-use monitor and the
// test reminders waiting for their main frame, and a send-queue thread with
// an empty queue. Every
// sleep and wait goes through the clock, which counts them per thread; no
// thread may wait more often than 4 times a second, so that a change that
// adds a busy poll fails here. Also the running watch over elements of
// which none is due: it wakes for its passes only.
#include "core/Config.h"
#include "core/MyDatabase.h"
#include "core/ProcessState.h"
#include "health/HealthResources.h"
#include "reminders/Testing.h"
#include "reminders/UserOperation.h"
#include "server/Communication.h"
#include "server/SocketThread.h"
#include "tests/common/CountingClock.h"
#include "tests/common/WaitFor.h"
#include "tests/health/HealthFixture.h"
#include "ui/TrayIcon.h"
#include "ui/UIThreadList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

const uint64_t kIdleMs = 20000;
const int kMaxWaitsPerSecond = 4;

// A window thread that has nothing to do until it is told to end.
class CQuietUiThread {
public:
    CQuietUiThread() : m_hEnd(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        m_hThread = CreateThread(nullptr, 0, &CQuietUiThread::Run, m_hEnd, 0, nullptr);
    }
    ~CQuietUiThread() {
        End();
        WaitForSingleObject(m_hThread, 5000);
        CloseHandle(m_hThread);
        CloseHandle(m_hEnd);
    }
    void End() { SetEvent(m_hEnd); }
    HANDLE Thread() const { return m_hThread; }
    // A handle of its own for the thread table, which keeps and closes it.
    HANDLE ListedHandle() const {
        HANDLE hListed = nullptr;
        DuplicateHandle(GetCurrentProcess(), m_hThread, GetCurrentProcess(), &hListed, 0, FALSE,
                        DUPLICATE_SAME_ACCESS);
        return hListed;
    }

private:
    static DWORD WINAPI Run(LPVOID pParam) {
        WaitForSingleObject(static_cast<HANDLE>(pParam), 30000);
        return 0;
    }
    HANDLE m_hEnd;
    HANDLE m_hThread = nullptr;
};

class IdleWaitTest : public HealthTest {
protected:
    void SetUp() override {
        HealthTest::SetUp();
        SetClock(&m_counting);
    }
    void TearDown() override {
        m_counting.Release();
        g_nRunState = RUN_STATE_ENDING;
        m_pHealth->StopWatch(5000);
        g_nRunState = RUN_STATE_RUNNING;
        SetClock(&m_clock.Get());
        HealthTest::TearDown();
    }
    // Twenty elements of source type 7 with the given options, the type in
    // the given state, and the page list ready for them.
    void LoadTwentyElements(const std::wstring& strPrefix, const wchar_t* szOptions, int nSourceStatus) {
        SetHealthLink(&m_ready);
        g_Config.SetLoadPageState(L"healthElement", 1);
        AddSourceTypeRow(7, L"环境传感器", L"3", 0xFFFF, 0x0002);
        for (int i = 0; i < 20; ++i)
            AddElementRow(strPrefix + std::to_wstring(i), 30, 7, 0, szOptions);
        LoadAll();
        m_pSourceTypes->SetSourceTypeStatus(7, nSourceStatus);
    }
    // Starts the watch, lets it settle, counts its waits over kIdleMs of the
    // clock, and stops it again.
    int WatchWaitsWhileIdle() {
        EXPECT_EQ(m_pHealth->StartWork(), 1);
        EXPECT_TRUE(WaitFor([this] {
            m_counting.Run(5, 5);
            return m_pHealth->IsWatchRunning() == 1;
        }));
        m_counting.Run(1000);
        m_counting.ResetCounts();
        m_counting.Run(kIdleMs);
        int nWaits = 0;
        for (const auto& c : m_counting.Counts())
            if (ThreadNameOf(c.first).rfind("health watch", 0) == 0) // named while it runs
                nWaits = c.second;
        m_counting.Release();
        EXPECT_TRUE(m_pHealth->StopWatch(5000));
        g_Config.SetLoadPageState(L"healthElement", 0);
        SetHealthLink(&m_link);
        return nWaits;
    }
    CCountingClock m_counting;
    CReadyLink m_ready;
};

TEST_F(IdleWaitTest, NoIdleThreadWaitsMoreThanFourTimesASecond) {
    CMyDatabase db;
    ASSERT_EQ(db.Init(), 0);
    CUIThreadList list;
    CQuietUiThread window;
    HANDLE hListed = window.ListedHandle();
    ASSERT_TRUE(list.AddThread(hListed));
    std::thread waiter([&list] { list.WaitAllThreads(); });
    ASSERT_EQ(m_pHealth->StartWork(), 1);
    CUserOperation monitor;
    ASSERT_EQ(monitor.StartWork(), 0);
    CTesting reminders;
    ASSERT_EQ(reminders.StartWork(), 1);
    CCommunication comm;
    CSocketThread socket(&comm);
    ASSERT_EQ(socket.Star(0), 0);

    m_counting.Run(1000); // every thread in its idle wait
    m_counting.ResetCounts();
    m_counting.Run(kIdleMs);
    std::map<DWORD, int> counts = m_counting.Counts();

    window.End();
    waiter.join();
    m_counting.Release();
    EXPECT_TRUE(monitor.StopWork(5000));
    g_nRunState = RUN_STATE_ENDING;
    EXPECT_TRUE(reminders.WaitForThread(5000));
    socket.Stop(5000);
    g_nRunState = RUN_STATE_RUNNING;
    EXPECT_GE(counts.size(), 6u) << "every idle thread waits through the clock";
    for (const auto& c : counts)
        EXPECT_LE(c.second, kMaxWaitsPerSecond * static_cast<int>(kIdleMs / 1000))
            << ThreadNameOf(c.first) << " waited " << c.second << " times in " << kIdleMs / 1000 << " s";
}

// The main thread's wait sleeps until a listed thread ends or one is added:
// a window thread started during the wait is watched at once, not after a
// time slice, so the wait needs no slice to find it. The virtual clock
// stands still here: only a wake by the added thread can end the wait.
TEST_F(IdleWaitTest, AThreadAddedDuringTheWaitIsWatchedAtOnce) {
    CUIThreadList list;
    CQuietUiThread login;
    HANDLE hLogin = login.ListedHandle();
    ASSERT_TRUE(list.AddThread(hLogin));
    std::atomic<bool> bDone{false};
    std::thread waiter([&] {
        list.WaitAllThreads();
        bDone = true;
    });
    ASSERT_TRUE(WaitFor([this] { return !m_counting.Counts().empty(); })) << "the wait goes through the clock";

    CQuietUiThread mainFrame;
    HANDLE hMainFrame = mainFrame.ListedHandle();
    list.SetMainFrameThreadId(GetThreadId(mainFrame.Thread()));
    ASSERT_TRUE(list.AddThread(hMainFrame));
    mainFrame.End();
    EXPECT_TRUE(WaitFor([&] { return bDone.load(); }, 5000))
        << "the main frame's thread ended but the wait had not taken it in";

    login.End();
    m_counting.Release();
    waiter.join();
}

// A device's elements with nothing due (periods of an hour, no validity):
// each pass of the running watch costs its one pause, never a pause per
// element, so twenty elements cost no more wake-ups than one.
TEST_F(IdleWaitTest, TheRunningWatchWakesOnlyForItsPassesWhenNothingIsDue) {
    LoadTwentyElements(L"idle", L"changeCycle=3600,reDispCycle=3600,valueValidity=0", SOURCE_STATUS_PRESENT);
    int nWatchWaits = WatchWaitsWhileIdle();
    EXPECT_GT(nWatchWaits, 0) << "the watch ran its passes";
    EXPECT_LE(nWatchWaits, kMaxWaitsPerSecond * static_cast<int>(kIdleMs / 1000))
        << "health watch waited " << nWatchWaits << " times in " << kIdleMs / 1000 << " s";
}

// The elements of a device that is not there, due at every pass: the watch
// has nothing to read for them, so each pass costs its one pause and no
// pause per element.
TEST_F(IdleWaitTest, WithoutItsDeviceTheWatchPausesOnlyBetweenPasses) {
    LoadTwentyElements(L"absent", L"changeCycle=1,reDispCycle=1,valueValidity=0", SOURCE_STATUS_ABSENT);
    int nWatchWaits = WatchWaitsWhileIdle();
    const int kPasses = static_cast<int>(kIdleMs / 500);
    EXPECT_GT(nWatchWaits, 0) << "the watch ran its passes";
    EXPECT_LE(nWatchWaits, kPasses + 2)
        << "health watch waited " << nWatchWaits << " times in " << kPasses << " passes";
}

// The computer-use figures stand still while the user is away: the watch
// shows an unchanged figure once, not at every display period (each showing
// is a page call and a page refresh on the main frame's thread).
TEST_F(IdleWaitTest, AnUnchangedComputerUseFigureIsShownOnce) {
    class CStillFigures : public CReadyLink {
    public:
        bool GetComputerUseSecond(const std::wstring&, int& nSeconds) override {
            nSeconds = 120;
            return true;
        }
    } still;
    SetHealthLink(&still);
    g_Config.SetLoadPageState(L"healthElement", 1);
    AddSourceTypeRow(8, L"本机程序", L"1", 0, 0);
    AddElementRow(L"computerUseSecond", 50, 8, 0, L"changeCycle=0,reDispCycle=1,valueValidity=0");
    LoadAll();
    ASSERT_EQ(m_pHealth->StartWork(), 1);
    ASSERT_TRUE(WaitFor([this] {
        m_counting.Run(5, 5);
        return m_pHealth->IsWatchRunning() == 1;
    }));
    m_counting.Run(3000);
    int nBefore = still.ElementListPosts();
    m_counting.Run(10000);
    int nShown = still.ElementListPosts() - nBefore;

    m_counting.Release();
    EXPECT_TRUE(m_pHealth->StopWatch(5000));
    g_Config.SetLoadPageState(L"healthElement", 0);
    SetHealthLink(&m_link);
    EXPECT_GE(nBefore, 2) << "the whole list, then the figure";
    EXPECT_EQ(nShown, 0) << "the same figure was shown " << nShown << " times more in 10 s";
}

// The tray icon's animation timer wakes the main frame's thread twice a
// second: it runs only while the icon flickers.
TEST(IdleTrayTest, TheAnimationTimerRunsOnlyWhileTheIconFlickers) {
    HWND hWnd = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(hWnd, nullptr);
    CTrayIcon tray(GetModuleHandleW(nullptr), hWnd);
    EXPECT_FALSE(KillTimer(hWnd, TRAY_TIMER_ID)) << "a steady icon has no timer";
    tray.SetFlicker(true);
    EXPECT_TRUE(KillTimer(hWnd, TRAY_TIMER_ID)) << "a flickering icon animates";
    tray.SetFlicker(true);
    tray.SetFlicker(false);
    EXPECT_FALSE(KillTimer(hWnd, TRAY_TIMER_ID)) << "the timer ends with the flicker";
    tray.NotifyIcon(TRAY_ICON_DELETE);
    DestroyWindow(hWnd);
}

// The alert engine switches the flicker off at each evaluation that finds no
// missed alert: a steady icon that shows its picture is not set again (each
// setting is a system call and a window message on the main frame's thread).
TEST(IdleTrayTest, ASteadyIconIsNotSetAgainWhenTheFlickerIsSwitchedOff) {
    static int s_nIconSets = 0;
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (msg == WM_SETICON)
            ++s_nIconSets;
        return DefWindowProcW(hWnd, msg, wParam, lParam);
    };
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"IdleTrayTest";
    RegisterClassW(&wc);
    HWND hWnd =
        CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(hWnd, nullptr);
    CTrayIcon tray(GetModuleHandleW(nullptr), hWnd);
    tray.SetFlicker(false); // the main frame's start: the net state's picture
    s_nIconSets = 0;
    for (int i = 0; i < 10; ++i)
        tray.SetFlicker(false);
    tray.UpdateNetState();
    EXPECT_EQ(s_nIconSets, 0) << "ten evaluations and a heartbeat set a steady icon again";
    tray.SetFlicker(true);
    tray.OnTimer();
    tray.OnTimer();
    tray.SetFlicker(false);
    EXPECT_EQ(s_nIconSets, 3) << "the flicker's two pictures, then the net state's back";
    tray.NotifyIcon(TRAY_ICON_DELETE);
    DestroyWindow(hWnd);
}

} // namespace
