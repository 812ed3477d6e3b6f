// The UI thread table: the wait returns when the table empties or when the
// main frame's thread ends (other threads still listed); removal moves the
// last entry into the gap and QuitAllWindows still reaches it; input for
// the main thread does not end the wait; a 64th thread is refused.
#include "ui/UIThreadList.h"
#include "core/Halvora.h"
#include "tests/common/WaitFor.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// A thread that ends when its event is set.
struct struWaiter {
    HANDLE hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE hThread = nullptr;
    struWaiter() {
        hThread = CreateThread(
            nullptr, 0, [](LPVOID p) -> DWORD { return WaitForSingleObject(static_cast<HANDLE>(p), 20000); },
            hEvent, 0, nullptr);
    }
    ~struWaiter() {
        SetEvent(hEvent);
        CloseHandle(hEvent);
    }
    // The table closes what it is given: hand it a duplicate.
    HANDLE Duplicate() const {
        HANDLE copy = nullptr;
        DuplicateHandle(GetCurrentProcess(), hThread, GetCurrentProcess(), &copy, 0, FALSE,
                        DUPLICATE_SAME_ACCESS);
        return copy;
    }
};

// Runs the wait on a thread of its own; answers once it has returned.
struct struWaitRun {
    CUIThreadList& list;
    std::atomic<bool> bReturned{false};
    std::atomic<DWORD> dwThreadId{0};
    std::thread thread;
    explicit struWaitRun(CUIThreadList& l)
        : list(l), thread([this] {
              dwThreadId = GetCurrentThreadId();
              list.WaitAllThreads();
              bReturned = true;
          }) {}
    ~struWaitRun() { thread.join(); }
};

} // namespace

TEST(UIThreadList, TheWaitReturnsWhenTheTableEmpties) {
    CUIThreadList list;
    struWaiter a, b;
    ASSERT_TRUE(list.AddThread(a.Duplicate()));
    ASSERT_TRUE(list.AddThread(b.Duplicate()));
    struWaitRun run(list);
    SetEvent(a.hEvent);
    EXPECT_TRUE(WaitFor([&] { return list.GetCount() == 1; }));
    EXPECT_FALSE(run.bReturned.load());
    SetEvent(b.hEvent);
    EXPECT_TRUE(WaitFor([&] { return run.bReturned.load(); }));
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(UIThreadList, TheMainFramesThreadEndingEndsTheWaitWhileOthersRun) {
    CUIThreadList list;
    struWaiter note, frame;
    // The table holds a duplicate of the frame's handle, as every window's
    // thread start gives it: the frame's thread is known by its id.
    list.SetMainFrameThreadId(GetThreadId(frame.hThread));
    ASSERT_TRUE(list.AddThread(note.Duplicate()));
    ASSERT_TRUE(list.AddThread(frame.Duplicate()));
    {
        struWaitRun run(list);
        SetEvent(frame.hEvent);
        EXPECT_TRUE(WaitFor([&] { return run.bReturned.load(); }));
    }
    EXPECT_EQ(list.GetCount(), 1) << "the NoteWin-like thread is still listed";
    SetEvent(note.hEvent);
}

TEST(UIThreadList, InputForTheWaitingThreadDoesNotEndTheWait) {
    CUIThreadList list;
    struWaiter a;
    ASSERT_TRUE(list.AddThread(a.Duplicate()));
    struWaitRun run(list);
    ASSERT_TRUE(WaitFor([&] { return run.dwThreadId.load() != 0; }));
    DWORD waitingThread = run.dwThreadId.load();
    for (int i = 0; i < 3; ++i) {
        PostThreadMessageW(waitingThread, WM_USER + 5, 0, 0);
        Sleep(0);
    }
    EXPECT_FALSE(WaitFor([&] { return run.bReturned.load(); }, 300));
    SetEvent(a.hEvent);
    EXPECT_TRUE(WaitFor([&] { return run.bReturned.load(); }));
}

TEST(UIThreadList, RemovalMovesTheLastEntryAndQuitAllStillReachesIt) {
    CPageFolder pages;
    CUIThreadList list;
    struWaiter a;
    CTestWin login(pages.Page(L"test/plain.htm"), true), frame(pages.Page(L"test/plain.htm"), true),
        note(pages.Page(L"test/plain.htm"), true);
    ASSERT_TRUE(login.StartAndWait());
    ASSERT_TRUE(frame.StartAndWait());
    ASSERT_TRUE(note.StartAndWait());
    ASSERT_TRUE(list.AddThread(a.Duplicate()));
    list.SetThreadWindow(list.GetThread(0), login.m_hWnd);
    struWaiter b, c;
    ASSERT_TRUE(list.AddThread(b.Duplicate()));
    list.SetThreadWindow(list.GetThread(1), frame.m_hWnd);
    ASSERT_TRUE(list.AddThread(c.Duplicate()));
    list.SetThreadWindow(list.GetThread(2), note.m_hWnd);
    list.RemoveThread(0);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetWindow(0), note.m_hWnd) << "the last entry moved into the gap";
    EXPECT_EQ(list.GetWindow(1), frame.m_hWnd);
    list.QuitAllWindows();
    EXPECT_EQ(g_nRunState.load(), RUN_STATE_ENDING);
    g_nRunState = RUN_STATE_RUNNING;
    EXPECT_TRUE(WaitFor([&] { return note.IsThreadEnded() && frame.IsThreadEnded(); }, 5000));
    EXPECT_FALSE(login.IsThreadEnded()) << "the removed entry's window is not told";
}

TEST(UIThreadList, ASixtyFourthThreadIsRefusedAndItsWindowNeverStarts) {
    CUIThreadList list;
    struWaiter a;
    for (int i = 0; i < CUIThreadList::MAX_THREADS; ++i)
        ASSERT_TRUE(list.AddThread(a.Duplicate())) << i;
    HANDLE extra = a.Duplicate();
    EXPECT_FALSE(list.AddThread(extra));
    CloseHandle(extra);
    EXPECT_EQ(list.GetCount(), CUIThreadList::MAX_THREADS);

    // The program's own table: filled up, a window with its own thread fails cleanly.
    CPageFolder pages;
    int added = 0;
    while (g_UIThreadList.AddThread(a.Duplicate()))
        ++added;
    CTestWin win(pages.Page(L"test/plain.htm"), true);
    EXPECT_EQ(win.StartWin(), -1);
    EXPECT_TRUE(WaitFor([&] { return win.IsThreadEnded(); }, 5000));
    EXPECT_EQ(win.m_hWnd, nullptr);
    EXPECT_TRUE(WaitForLog(L"the thread table is full"));
    for (int i = g_UIThreadList.GetCount() - 1; i >= 0 && added > 0; --i, --added)
        g_UIThreadList.RemoveThread(i);
}

namespace {

// A window names its entry by its thread's id while other threads' entries
// come and go (each removal moves the last entry into the gap): the window
// lands on its own thread's entry and on no other.
TEST(UIThreadList, AWindowFindsItsEntryByThreadIdWhileEntriesMove) {
    CUIThreadList list;
    struWaiter target, others[4];
    ASSERT_TRUE(list.AddThread(target.Duplicate()));
    for (struWaiter& other : others)
        ASSERT_TRUE(list.AddThread(other.Duplicate()));
    const DWORD targetId = GetThreadId(target.hThread);
    HWND marker = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x4711));
    EXPECT_FALSE(list.SetWindowOfThreadId(GetCurrentThreadId(), marker)) << "no entry of this thread";

    std::atomic<bool> bStop{false};
    std::thread setter([&] {
        while (!bStop.load())
            list.SetWindowOfThreadId(targetId, marker);
    });
    int nWrong = 0;
    for (int round = 0; round < 2000 && nWrong == 0; ++round) {
        // Take one of the other threads out and back in: the entries shift.
        struWaiter& moved = others[round % 4];
        for (int i = 0; i < list.GetCount(); ++i) {
            if (GetThreadId(list.GetThread(i)) == GetThreadId(moved.hThread)) {
                list.RemoveThread(i);
                break;
            }
        }
        list.AddThread(moved.Duplicate());
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetWindow(i) == marker && GetThreadId(list.GetThread(i)) != targetId)
                ++nWrong;
    }
    bStop = true;
    setter.join();
    EXPECT_EQ(nWrong, 0) << "another thread's entry got the window";
    for (int i = list.GetCount() - 1; i >= 0; --i)
        list.RemoveThread(i);
}

} // namespace
