// Page timers on virtual time: setTimeout and setInterval run when due and
// not before, in due order, with their arguments; the clears stop them; a
// callback that throws is logged and its timer ends; a document's timers
// end with the document and with the window. The engine's clock is the
// test's, and the window's timers run when the test says.
#include "engine/nimboUI.h"
#include "tests/engine/EngineHost.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

std::atomic<uint64_t> g_nNow{5000};

uint64_t VirtualNow() {
    return g_nNow.load();
}

class EngineTimer : public ::testing::Test {
protected:
    void SetUp() override {
        SciterSetClock(&VirtualNow);
        ASSERT_TRUE(m_host.LoadHtml("<html><body><div id=out></div><script>var log = [];"
                                    "function note(t) { log.push(t); }</script></body></html>"));
    }
    void TearDown() override { SciterSetClock(nullptr); }
    // Moves the clock on and runs what fell due; answers the callbacks run.
    UINT Advance(uint64_t ms) {
        g_nNow += ms;
        return SciterRunDueTimers(m_host.m_hWnd);
    }
    std::wstring Log() { return m_host.Eval(L"log.join()").GetString(); }

    CEngineHost m_host;
};

} // namespace

TEST_F(EngineTimer, TimeoutsRunWhenDueInDueOrderWithTheirArguments) {
    m_host.Eval(
        L"setTimeout(note, 100, 'late'); setTimeout(function (a, b) { note(a + b); }, 50, 'ear', 'ly');"
        L"setTimeout('note(\"text\")', 50); setTimeout(note, -5, 'now')");
    EXPECT_EQ(Advance(0), 1u);
    EXPECT_EQ(Log(), L"now");
    EXPECT_EQ(Advance(49), 0u);
    EXPECT_EQ(Advance(1), 2u);
    EXPECT_EQ(Log(), L"now,early,text");
    EXPECT_EQ(Advance(49), 0u);
    EXPECT_EQ(Advance(1000), 1u);
    EXPECT_EQ(Log(), L"now,early,text,late");
    EXPECT_EQ(Advance(1000), 0u) << "a timeout runs once";
}

TEST_F(EngineTimer, IntervalsRepeatUntilClearedAndClearsStopTimeouts) {
    m_host.Eval(L"var n = 0; var every = setInterval(function () { n++; note('i' + n);"
                L" if (n == 3) clearInterval(every); }, 30);"
                L"var never = setTimeout(note, 10, 'never'); clearTimeout(never); clearTimeout(12345);");
    for (int i = 0; i < 5; ++i)
        Advance(30);
    EXPECT_EQ(Log(), L"i1,i2,i3");
    // An interval that fell far behind runs once, then keeps its period.
    m_host.Eval(L"log = []; var k = setInterval(note, 10, 'k')");
    EXPECT_EQ(Advance(1000), 1u);
    EXPECT_EQ(Advance(9), 0u);
    EXPECT_EQ(Advance(1), 1u);
    m_host.Eval(L"clearInterval(k)");
    EXPECT_EQ(Advance(100), 0u);
}

TEST_F(EngineTimer, ATimerStartedByACallbackWaitsForTheNextRun) {
    m_host.Eval(L"setTimeout(function () { note('outer'); setTimeout(note, 0, 'inner'); }, 10)");
    EXPECT_EQ(Advance(10), 1u);
    EXPECT_EQ(Log(), L"outer");
    EXPECT_EQ(Advance(0), 1u);
    EXPECT_EQ(Log(), L"outer,inner");
}

TEST_F(EngineTimer, ACallbackThatThrowsIsLoggedAndItsTimerEnds) {
    ClearDebugOutput();
    m_host.Eval(L"var runs = 0; setInterval(function () { runs++; throw new Error('tick failed'); }, 20);"
                L"setInterval(note, 20, 'fine')");
    Advance(20);
    Advance(20);
    Advance(20);
    EXPECT_EQ(m_host.Eval(L"runs").GetInt(), 1);
    EXPECT_EQ(Log(), L"fine,fine,fine") << "the other timer goes on";
    EXPECT_TRUE(DebugOutputContains(L"tick failed"));
    EXPECT_TRUE(DebugOutputContains(L"ended: its callback threw"));
    EXPECT_EQ(m_host.Eval(L"try { setTimeout(42, 1); 'no' } catch (e) { 'refused' }").GetString(),
              L"refused");
}

TEST_F(EngineTimer, TimersEndWithTheirDocumentAndWindow) {
    m_host.Eval(L"setInterval(note, 10, 'old page')");
    EXPECT_EQ(Advance(10), 1u);
    ASSERT_TRUE(m_host.LoadHtml("<html><body><script>var log = [];</script></body></html>"));
    EXPECT_EQ(Advance(100), 0u) << "the old page's timers went with it";
    m_host.Eval(L"setTimeout(function () { log.push('x'); }, 10)");
    DestroyWindow(m_host.m_hWnd);
    HWND gone = m_host.m_hWnd;
    m_host.m_hWnd = nullptr;
    g_nNow += 100;
    EXPECT_EQ(SciterRunDueTimers(gone), 0u);
}

TEST_F(EngineTimer, TheWindowsOwnTimerRunsThemOnItsThread) {
    // Real time: the window's timer fires and finds the callback due.
    SciterSetClock(nullptr);
    m_host.Eval(L"setTimeout(note, 1, 'fired')");
    ULONGLONG end = GetTickCount64() + 5000;
    while (Log().empty() && GetTickCount64() < end) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        PumpMessages();
    }
    EXPECT_EQ(Log(), L"fired");
}
