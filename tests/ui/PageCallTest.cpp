// Page calls and private command ids: a posted id reaches its page function
// by name on the window's own thread; the call forms work from any thread
// (carried to the page's thread, with a time limit) under the page-call
// lock; names the page did not define are refused; a list too large for a
// message waits in the queue and arrives whole and in order; a script-call
// record is released by its receiver or by a failed post.
#include "tests/common/WaitFor.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/CommandIds.h"
#include "ui/ScriptCallRecord.h"
#include "ui/ScriptClassBinder.h"

#include <gtest/gtest.h>

#include <thread>

TEST(PageCall, APostedIdReachesItsPageFunctionOnTheWindowsThread) {
    CPageFolder pages;
    CTestWin win(pages.Page(L"test/plain.htm"), true);
    win.m_mapPageCalls[ID_HOMEPAGE_USERINFO] = "HomePageUserInfo";
    ASSERT_TRUE(win.StartAndWait());
    ASSERT_TRUE(PostMessageW(win.m_hWnd, WM_COMMAND, ID_HOMEPAGE_USERINFO, 0));
    ASSERT_TRUE(WaitFor([&] { return PageCalls(win) == L"HomePageUserInfo()"; }));
    EXPECT_EQ(win.m_dwCommandThread.load(), win.GetThreadId());

    // An id the window does not know reaches the base, which calls nothing.
    PostMessageW(win.m_hWnd, WM_COMMAND, 40001, 0);
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> lock(win.m_mutex);
        return !win.m_vecCommands.empty() && win.m_vecCommands.back() == 40001;
    }));
    EXPECT_EQ(PageCalls(win), L"HomePageUserInfo()");
}

TEST(PageCall, TheCallFormsWorkFromAnyThreadAndAnswerThePagesResult) {
    CPageFolder pages;
    CTestWin win(pages.Page(L"test/plain.htm"), true);
    ASSERT_TRUE(win.StartAndWait());
    HELEMENT root;
    win.RunOnThread([&] { root = win.GetRootElement(); });
    CScriptValue answer = CScriptValue::MakeMap();
    answer.SetItem(L"ok", CScriptValue(true));
    CScriptValue args[2] = {CScriptValue(L"HomePageUserInfo"), answer};
    win.RunOnThread([&] { SciterCallScriptFunction(root, "SetPageAnswer", args, 2, nullptr); });

    CScriptValue result = CSciterWindow::CallScriptFunctionArg(root, "HomePageUserInfo", CScriptValue(5));
    EXPECT_EQ(result, answer) << result.ToString();
    result = CSciterWindow::CallScriptFunctionArgW(root, L"HomePageUserInfo", CScriptValue(L"w"));
    EXPECT_EQ(result, answer);
    EXPECT_TRUE(CSciterWindow::CallScriptFunction(root, "Kind").IsString());
    EXPECT_EQ(PageCalls(win), L"HomePageUserInfo(5) HomePageUserInfo(\"w\")");
    EXPECT_NE(win.m_dwCommandThread.load(), GetCurrentThreadId());
}

TEST(PageCall, NamesThePageDidNotDefineAreRefusedAndLogged) {
    CPageFolder pages;
    CTestWin win(pages.Page(L"test/plain.htm"), true);
    ASSERT_TRUE(win.StartAndWait());
    HELEMENT root;
    win.RunOnThread([&] { root = win.GetRootElement(); });
    for (const char* name : {"eval", "parseInt", "Kind(); evil", "document"}) {
        EXPECT_TRUE(CSciterWindow::CallScriptFunctionArg(root, name, CScriptValue(L"1")).IsUndefined())
            << name;
        EXPECT_TRUE(WaitForLog(L"refused page call of " + std::wstring(name, name + strlen(name)))) << name;
    }
}

TEST(PageCall, AForeignCallThatGetsNoAnswerGivesUpAfterItsTimeLimit) {
    CPageFolder pages;
    CTestWin win(pages.Page(L"test/plain.htm"), true);
    ASSERT_TRUE(win.StartAndWait());
    HELEMENT root;
    win.RunOnThread([&] { root = win.GetRootElement(); });
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> blocked{false};
    win.m_fnOnCommand = [&](WPARAM) {
        blocked = true;
        WaitForSingleObject(release, 10000);
    };
    PostMessageW(win.m_hWnd, WM_COMMAND, 40002, 0);
    ASSERT_TRUE(WaitFor([&] { return blocked.load(); }));
    ULONGLONG start = GetTickCount64();
    CScriptValue result = CSciterWindow::CallScriptFunction(root, "Kind");
    ULONGLONG waited = GetTickCount64() - start;
    SetEvent(release);
    EXPECT_TRUE(result.IsUndefined());
    EXPECT_GE(waited, SCRIPT_CALL_FOREIGN_TIMEOUT_MS - 100);
    EXPECT_LT(waited, SCRIPT_CALL_FOREIGN_TIMEOUT_MS + 3000);
    EXPECT_TRUE(WaitForLog(L"page call of Kind from another thread got no answer"));
    // The window carries on once it is free again.
    EXPECT_EQ(CSciterWindow::CallScriptFunction(root, "Kind").GetString(), L"plain");
    CloseHandle(release);
}

TEST(PageCall, PageCallsHoldThePageCallLock) {
    CPageFolder pages;
    CTestWin win(pages.Page(L"test/plain.htm"), true);
    ASSERT_TRUE(win.StartAndWait());
    static const ScriptClassPtr s_pProbe = CScriptClassBinder("probe")
                                               .Method("LockHeldElsewhere",
                                                       [](struScriptCall&) {
                                                           bool free = false;
                                                           std::thread([&free] {
                                                               free =
                                                                   CSciterWindow::m_csScriptCall.try_lock();
                                                               if (free)
                                                                   CSciterWindow::m_csScriptCall.unlock();
                                                           }).join();
                                                           return CScriptValue(!free);
                                                       })
                                               .Build();
    HELEMENT root;
    win.RunOnThread([&] {
        BindScriptClass(win.GetVM(), s_pProbe);
        root = win.GetRootElement();
        SciterEvalScript(root, L"function Probe() { return probe.LockHeldElsewhere(); }", nullptr);
    });
    EXPECT_TRUE(CSciterWindow::CallScriptFunction(root, "Probe").GetBool());
}

TEST(PageCall, AListTooLargeForAMessageWaitsInTheQueueAndArrivesWholeInOrder) {
    CPageFolder pages;
    CTestWin win(pages.Page(L"test/plain.htm"), true);
    ASSERT_TRUE(win.StartAndWait());
    const int kLists = 3, kItems = 5000;
    for (int n = 0; n < kLists; ++n) {
        CScriptValue list = CScriptValue::MakeArray();
        for (int i = 0; i < kItems; ++i) {
            CScriptValue item = CScriptValue::MakeMap();
            item.SetItem(L"n", CScriptValue(n * kItems + i));
            item.SetItem(L"elementID", CScriptValue(L"devTemperature"));
            list.Append(item);
        }
        ASSERT_TRUE(win.m_queue.PushAndPost(win.m_hWnd, ID_MODULE_ELEMENTLIST_DATA, list));
    }
    // A command with nothing queued pops an empty list and calls nothing.
    PostMessageW(win.m_hWnd, WM_COMMAND, ID_MODULE_ELEMENTLIST_DATA, 0);
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> lock(win.m_mutex);
        return win.m_vecCommands.size() == kLists + 1;
    }));
    CScriptValue shape = win.Eval(L"GetPageCalls().map(function (c) { var l = c.args[0];"
                                  L" return l.length + ':' + l[0].n + '-' + l[l.length - 1].n; }).join(' ')");
    EXPECT_EQ(shape.GetString(), L"5000:0-4999 5000:5000-9999 5000:10000-14999");
    EXPECT_EQ(win.m_queue.Size(), 0u);
    // A post that fails takes its list back out of the queue.
    EXPECT_FALSE(win.m_queue.PushAndPost(nullptr, ID_MODULE_ELEMENTLIST_DATA, CScriptValue::MakeArray()));
    EXPECT_EQ(win.m_queue.Size(), 0u);
    EXPECT_TRUE(win.m_queue.Pop().IsArray());
}

TEST(PageCall, AScriptCallRecordCallsItsFunctionOnItsElement) {
    CPageFolder pages;
    CTestWin win(pages.Page(L"test/plain.htm"), true);
    ASSERT_TRUE(win.StartAndWait());
    HELEMENT target;
    win.RunOnThread([&] { target = SciterSelectElement(win.GetRootElement(), L"#kind"); });
    long held = target.use_count();
    ASSERT_EQ(PostScriptCallRecord(win.m_hWnd, target, "HomePageUserInfo"), 0);
    EXPECT_TRUE(WaitFor([&] { return PageCalls(win) == L"HomePageUserInfo()"; }));
    EXPECT_EQ(PostScriptCallRecord(nullptr, target, "HomePageUserInfo"), -1);
    EXPECT_EQ(target.use_count(), held) << "neither the delivered nor the failed record keeps the element";
}

TEST(PageCall, APageCallInsideAPageCallReachesAPageOnAnotherThreadAtOnce) {
    CPageFolder pages;
    CTestWin caller(pages.Page(L"test/plain.htm"), true), target(pages.Page(L"test/plain.htm"), true);
    ASSERT_TRUE(caller.StartAndWait());
    ASSERT_TRUE(target.StartAndWait());
    static HELEMENT s_heTarget;
    target.RunOnThread([&] { s_heTarget = target.GetRootElement(); });
    static const ScriptClassPtr s_pRemote =
        CScriptClassBinder("remote")
            .Method("CallOther",
                    [](struScriptCall&) { return CSciterWindow::CallScriptFunction(s_heTarget, "Kind"); })
            .Build();
    HELEMENT root;
    caller.RunOnThread([&] {
        BindScriptClass(caller.GetVM(), s_pRemote);
        root = caller.GetRootElement();
        SciterEvalScript(root, L"function Relay() { return 'relayed ' + remote.CallOther(); }", nullptr);
    });
    ULONGLONG start = GetTickCount64();
    CScriptValue result;
    caller.RunOnThread([&] { result = CSciterWindow::CallScriptFunction(root, "Relay"); });
    EXPECT_EQ(result.GetString(), L"relayed plain");
    EXPECT_LT(GetTickCount64() - start, SCRIPT_CALL_FOREIGN_TIMEOUT_MS / 2)
        << "the caller set the page-call lock down while it waited";
    s_heTarget.reset();
}
