// The watch thread's rhythm: a pass over a plugged but silent pedometer (the
// built halvstep module on the simulated backend, its device time held)
// never waits out the module's seconds of retries, and the loop ends during
// its pause when the run state becomes 4 or the program ends.
#include "core/Config.h"
#include "core/ProcessState.h"
#include "tests/common/CountingClock.h"
#include "tests/common/WaitFor.h"
#include "tests/health/HealthFixture.h"
#include "tests/healthwatch/WatchWorld.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

const int kPedometerSource = 8;
const wchar_t* const kPedometerElements[] = {L"pedoNumberOfSteps", L"pedoCalorieExpenditure",
                                             L"pedoValidTime"};

class WatchPassTest : public HealthTest {
protected:
    void SetUp() override {
        HealthTest::SetUp();
        m_pSavedBinder = g_pModuleBinder;
        g_pModuleBinder = World()->pBinder;
        World()->clock.SetLocalTime(m_clock->LocalTime());
        World()->pedometer.SetDay(0, {2012, 3, 5, 1234, 56, 78});
        World()->pedometer.SetSilent(true);
        World()->sim.Plug(World()->pedometer.Device());

        AddSourceTypeRow(kPedometerSource, L"计步器", L"3", 0x1130, 0x0202);
        Exec(L"update tHealthElementSourceType set interfaceName='halvstep.dll' where sourceNo=8;");
        for (const wchar_t* szID : kPedometerElements)
            AddElementRow(szID, 40, kPedometerSource, 0, L"changeCycle=5,reDispCycle=5");
        LoadAll();
        HealthElementSourceTypePtr pSource = m_pSourceTypes->FindBySourceNo(kPedometerSource);
        ASSERT_TRUE(pSource);
        ASSERT_EQ(0, World()->pBinder->InitModuleInterface(pSource));
        m_pSourceTypes->SetSourceTypeStatus(kPedometerSource, SOURCE_STATUS_PRESENT);
    }
    void TearDown() override {
        World()->clock.Hold(false);
        EXPECT_TRUE(WaitFor([this] { return !m_pHealth->IsDeviceReadingUnderWay(); }, 20000));
        World()->pedometer.SetSilent(false);
        g_pModuleBinder = m_pSavedBinder;
        HealthTest::TearDown();
    }

    int ShownValueNo(const wchar_t* szID) { return m_pHealth->GetHealthElementValueNo(szID); }
    int StoredValueNo(const std::wstring& strID) {
        return QueryInt(L"select valueNo from tHealthElement where healthElementID='" + strID + L"';");
    }

    // Today's figures of the simulated pedometer, shown and recorded.
    bool AllShownAndStored() {
        return ShownValueNo(L"pedoNumberOfSteps") == 1234 && ShownValueNo(L"pedoCalorieExpenditure") == 56 &&
               ShownValueNo(L"pedoValidTime") == 78 && StoredValueNo(L"pedoNumberOfSteps") == 1234 &&
               StoredValueNo(L"pedoCalorieExpenditure") == 56 && StoredValueNo(L"pedoValidTime") == 78;
    }
    // One pass on a thread of its own, so that a pass that waited on the
    // held device fails the test instead of holding it up; true when it ended at once.
    bool PassEndsAtOnce() {
        std::atomic<bool> bPassDone{false};
        std::thread pass([&] {
            m_pHealth->WatchOnce();
            bPassDone = true;
        });
        bool bQuick = WaitFor([&] { return bPassDone.load(); }, 3000);
        if (!bQuick)
            World()->clock.Hold(false);
        pass.join();
        return bQuick;
    }

    CModuleBinder* m_pSavedBinder = nullptr;
};

// A silent pedometer costs each request about 6.3 s of retries; with three
// elements due in both polls a pass used to take about 38 s. Now the pass
// hands the module one reading, skips the module's other elements while it
// is busy, and ends at once; the answer, when the device speaks again, is
// shown and recorded by the module's reader.
TEST_F(WatchPassTest, ASilentPedometerNeverHoldsUpAPass) {
    World()->clock.Hold(true);
    int nRequestsBefore = World()->pedometer.RequestCount();
    m_clock->Advance(6000); // both periods (5 s) are due
    uint64_t nStart = m_clock->Tick64();
    ASSERT_TRUE(PassEndsAtOnce()) << "the pass waited for the silent pedometer";
    EXPECT_LT(m_clock->Tick64() - nStart, 500u) << "a pass stays within one pause";
    EXPECT_TRUE(m_pHealth->IsDeviceReadingUnderWay());
    EXPECT_TRUE(WaitFor([&] { return World()->pedometer.RequestCount() == nRequestsBefore + 1; }));

    // A second pass while the module still retries asks nothing more of it.
    m_clock->Advance(6000);
    m_pHealth->WatchOnce();
    EXPECT_EQ(nRequestsBefore + 1, World()->pedometer.RequestCount());

    // The retries run out: no value for anyone.
    World()->clock.Hold(false);
    ASSERT_TRUE(WaitFor([this] { return !m_pHealth->IsDeviceReadingUnderWay(); }, 20000));
    for (const wchar_t* szID : kPedometerElements) {
        EXPECT_EQ(NODATA_VALUE, ShownValueNo(szID)) << szID;
        EXPECT_EQ(NODATA_VALUE, StoredValueNo(szID)) << szID;
    }

    // The device answers again: over the next periods every element is shown
    // and recorded with today's figures.
    World()->pedometer.SetSilent(false);
    EXPECT_TRUE(WaitFor(
        [&] {
            if (AllShownAndStored())
                return true;
            m_clock->Advance(6000);
            m_pHealth->WatchOnce();
            return false;
        },
        20000));
}

// A slow module's readings wait their turn: every reading handed over while
// the module was busy is applied when the device answers, without another
// pass, and none is handed over twice.
TEST_F(WatchPassTest, ReadingsOfABusyModuleWaitTheirTurnAndNoneIsLost) {
    World()->clock.Hold(true);
    m_clock->Advance(6000);
    ASSERT_TRUE(PassEndsAtOnce()) << "the pass waited for the silent pedometer";
    ASSERT_TRUE(m_pHealth->IsDeviceReadingUnderWay());
    // The device answers again: the display and the record readings of all
    // three elements are applied one after another.
    World()->pedometer.SetSilent(false);
    int nRequestsBefore = World()->pedometer.RequestCount();
    World()->clock.Hold(false);
    ASSERT_TRUE(WaitFor([this] { return !m_pHealth->IsDeviceReadingUnderWay(); }, 20000));
    EXPECT_TRUE(AllShownAndStored()) << ShownValueNo(L"pedoCalorieExpenditure") << " "
                                     << ShownValueNo(L"pedoValidTime") << " "
                                     << StoredValueNo(L"pedoNumberOfSteps");
    // Six readings of 24 blocks each, plus the retries of the one that was
    // under way when the device went quiet.
    int nRequests = World()->pedometer.RequestCount() - nRequestsBefore;
    EXPECT_GE(nRequests, 6 * 24);
    EXPECT_LT(nRequests, 7 * 24 + 30);
}

class WatchLoopEndTest : public HealthTest {
protected:
    void SetUp() override {
        HealthTest::SetUp();
        SetClock(&m_counting);
        SetHealthLink(&m_readyLink);
        g_Config.SetLoadPageState(L"healthElement", 1);
    }
    void TearDown() override {
        m_counting.Release();
        g_nRunState = RUN_STATE_ENDING;
        m_pHealth->StopWatch(5000);
        g_nRunState = RUN_STATE_RUNNING;
        g_Config.SetLoadPageState(L"healthElement", 0);
        SetClock(&m_clock.Get());
        HealthTest::TearDown();
    }
    // The watch thread's sleeps so far (each 50 ms slice of its pause is
    // one); the thread is found by its name while it runs, then by its id.
    int WatchSleeps() {
        std::map<DWORD, int> counts = m_counting.Counts();
        for (const auto& c : counts)
            if (!m_dwWatchThread && ThreadNameOf(c.first).rfind("health watch", 0) == 0)
                m_dwWatchThread = c.first;
        return m_dwWatchThread ? counts[m_dwWatchThread] : 0;
    }
    DWORD m_dwWatchThread = 0;
    CCountingClock m_counting;
    CReadyLink m_readyLink;
};

// Run state 4 in the middle of the pass pause: the thread leaves the pause
// after the slice under way, makes no further pass and ends after its final
// 500 ms pause, instead of sleeping out the rest of the pause first.
TEST_F(WatchLoopEndTest, RunStateFourEndsTheLoopDuringItsPause) {
    ASSERT_EQ(m_pHealth->StartWork(), 1);
    ASSERT_TRUE(WaitFor([this] {
        m_counting.Run(5, 5);
        return WatchSleeps() >= 3;
    })) << "the watch never reached its pause";
    ASSERT_EQ(m_pHealth->IsWatchRunning(), 1);
    g_nRunState = RUN_STATE_ENDING;
    int nSleepsBefore = WatchSleeps();
    ASSERT_TRUE(WaitFor([this] {
        m_counting.Run(5, 5);
        return m_pHealth->WaitWatchEnd(0);
    }));
    // The final pause, and at most one slice begun as the state changed; the
    // rest of the pause would be six slices or more.
    EXPECT_LE(WatchSleeps() - nSleepsBefore, 2);
}

// The program's end (run state 4, then StopWatch as the shutdown does) in
// the middle of the pass pause ends that pause at once: the thread is gone
// after its final 500 ms, not after the rest of the pause as well.
TEST_F(WatchLoopEndTest, TheProgramsEndEndsThePassPauseAtOnce) {
    ASSERT_EQ(m_pHealth->StartWork(), 1);
    ASSERT_TRUE(WaitFor([this] {
        m_counting.Run(5, 5);
        return WatchSleeps() >= 2;
    })) << "the watch never reached its pause";
    uint64_t nStart = m_counting.Tick64();
    g_nRunState = RUN_STATE_ENDING;
    m_pHealth->StopWatch(0);
    ASSERT_TRUE(WaitFor([this] {
        m_counting.Run(5, 5);
        return m_pHealth->WaitWatchEnd(0);
    }));
    EXPECT_LT(m_counting.Tick64() - nStart, 700u) << "the pause ran on after the end";
}

} // namespace
