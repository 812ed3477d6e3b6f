// The monitor's sampling and crediting on the virtual clock: the reference
// input, the idle limit, rounding and rates, the invariants over random
// days, program identity, sleeps and 64-bit ticks, and the thread's stop.
#include "tests/userop/UserOpFixture.h"

#include "core/ProcessState.h"
#include "reminders/AlertLink.h"
#include "tests/common/WaitFor.h"

#include <random>

namespace {

const wchar_t kEditor[] = L"C:\\Program Files\\Editor\\Editor.exe";
const wchar_t kEditorLower[] = L"c:\\program files\\editor\\editor.exe";
const wchar_t kBrowser[] = L"C:\\Web\\Browse.exe";

class MonitorTest : public UserOpTest {};

TEST_F(MonitorTest, FirstInputOnlySetsTheReference) {
    InputAt(kEditor);
    struUserOpData day = m_pMonitor->GetUserOpData();
    EXPECT_EQ(day.mskbUseSecond, 0);
    EXPECT_TRUE(m_pMonitor->GetProcessInfo().empty());
    Gap(kEditor, 3000);
    EXPECT_EQ(m_pMonitor->GetUserOpData().mskbUseSecond, 3);
}

TEST_F(MonitorTest, IdleLimitAndInputStep) {
    struct {
        uint64_t nGap;
        int nCreditedMs; // expected working ms of the gap
    } cases[] = {
        {20000, 20000}, // exactly the limit is work
        {20001, 0},     // one more is idle
        {500, 0},       // too close to the last processed input: not even processed
        {501, 501},
    };
    for (const auto& c : cases) {
        NewMonitor();
        InputAt(kEditor);
        Gap(kEditor, c.nGap);
        auto programs = m_pMonitor->GetProcessInfo();
        uint64_t nCredited = programs.empty() ? 0 : programs[0].useMs;
        EXPECT_EQ(nCredited, static_cast<uint64_t>(c.nCreditedMs)) << "gap " << c.nGap;
    }
    // After an idle gap the new input is the reference: the next second counts.
    NewMonitor();
    InputAt(kEditor);
    Gap(kEditor, 20001);
    Gap(kEditor, 1000);
    EXPECT_EQ(m_pMonitor->GetProcessInfo().at(0).useMs, 1000u);
}

TEST_F(MonitorTest, SecondsRoundHalvesUp) {
    struct {
        uint64_t nMs;
        int nSeconds;
    } cases[] = {{499, 0}, {501, 1}, {1499, 1}, {1500, 2}, {2500, 3}, {19999, 20}};
    for (const auto& c : cases) {
        NewMonitor();
        InputAt(kEditor);
        Gap(kEditor, c.nMs);
        struUserOpData day = m_pMonitor->GetUserOpData();
        EXPECT_EQ(day.mskbUseSecond, c.nMs > 500 ? c.nSeconds : 0) << c.nMs;
        EXPECT_EQ(day.computerUseSecond, c.nMs > 500 ? c.nSeconds : 0) << c.nMs;
    }
}

TEST_F(MonitorTest, FiftyWorkingSecondsOfHundredGiveFifty) {
    SwitchTo(kEditor); // 21 s of the clock
    Idle(29000);       // 50 s of the clock, no work
    InputAt(kEditor);  // a new reference after the idle time
    Work(kEditor, 50000);
    struUserOpFigures f = m_pMonitor->GetUserOpFigures();
    EXPECT_EQ(f.computerUseSecond, 100);
    EXPECT_EQ(f.mskbUseSecond, 50);
    EXPECT_EQ(f.mskbOpRate, 50);
}

TEST_F(MonitorTest, RandomDaysKeepTheInvariants) {
    Exec(L"insert into tApplication (appFile,appType) values ('browse.exe',4);");
    const wchar_t* programs[] = {kEditor, kBrowser, L"C:\\Tools\\Shell.exe", L"C:\\WEB\\BROWSE.EXE"};
    for (unsigned nSeed = 1; nSeed <= 5; ++nSeed) {
        NewMonitor();
        std::mt19937 random(nSeed);
        for (int i = 0; i < 400; ++i) {
            m_clock->Advance(random() % 30000);
            if (random() % 3 != 0) {
                m_probe.SetProgram(programs[random() % 4]);
                m_probe.SetInput(m_clock->Tick64() - random() % 400);
            }
            m_pMonitor->WorkOnce();
            struUserOpFigures f = m_pMonitor->GetUserOpFigures();
            ASSERT_LE(f.mskbUseSecond, f.computerUseSecond) << "seed " << nSeed << " step " << i;
            ASSERT_LE(f.browerUseSecond, f.mskbUseSecond) << "seed " << nSeed << " step " << i;
            ASSERT_GE(f.browerUseSecond, 0);
            ASSERT_LE(f.mskbOpRate, 100);
            ASSERT_LE(f.browerUseRate, 100);
        }
        EXPECT_GT(m_pMonitor->GetUserOpFigures().browerUseSecond, 0) << "seed " << nSeed;
    }
}

TEST_F(MonitorTest, PathsDifferingOnlyInCaseAreOneProgram) {
    SwitchTo(kEditor);
    Work(kEditor, 2000);
    m_probe.SetProgram(kEditorLower);
    Work(kEditorLower, 3000);
    auto list = m_pMonitor->GetProcessInfo();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].fullName, kEditorLower);
    EXPECT_EQ(list[0].fileName, L"editor.exe");
    EXPECT_EQ(list[0].useMs, 5000u);
}

TEST_F(MonitorTest, DroppedSamplesCreditNothingToAnUnreadName) {
    SwitchTo(kEditor);
    // The process in front cannot be opened (or its name not read): the
    // input is still the new reference, the name of the last good sample stays.
    m_clock->Advance(1000);
    m_probe.SetProgram(L"", FOREGROUND_NO_PROCESS);
    m_probe.SetInput(m_clock->Tick64());
    m_pMonitor->WorkOnce();
    m_clock->Advance(1000);
    m_probe.SetProgram(L"", FOREGROUND_NO_WINDOW);
    m_probe.SetInput(m_clock->Tick64());
    m_pMonitor->WorkOnce();
    EXPECT_TRUE(m_pMonitor->GetProcessInfo().empty());
    Gap(kBrowser, 2000);
    auto list = m_pMonitor->GetProcessInfo();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].fullName, kEditorLower);
    EXPECT_EQ(list[0].useMs, 2000u);
}

// A machine that slept (the clock jumps, no thread step ran) credits neither
// the computer-use clock nor working time with the sleep.
TEST_F(MonitorTest, ASleepIsNeverCredited) {
    SwitchTo(kEditor);
    Work(kEditor, 5000);
    int nBefore = m_pMonitor->GetUserOpFigures().computerUseSecond;
    m_clock->Advance(3600 * 1000);
    InputAt(kEditor);
    Work(kEditor, 2000);
    struUserOpFigures f = m_pMonitor->GetUserOpFigures();
    EXPECT_EQ(f.computerUseSecond, nBefore + 2);
    EXPECT_EQ(f.mskbUseSecond, 7);
}

// Ticks past 2^32 ms (49.7 days of uptime) are plain numbers here.
TEST_F(MonitorTest, TicksBeyondThirtyTwoBitsKeepTheDay) {
    CVirtualClock& clock = m_clock.Get();
    clock.Advance((uint64_t(1) << 32) - clock.Tick64() - 3000);
    NewMonitor();
    SwitchTo(kEditor);
    Work(kEditor, 6000); // crosses 2^32
    ASSERT_GT(clock.Tick64(), uint64_t(1) << 32);
    struUserOpFigures f = m_pMonitor->GetUserOpFigures();
    EXPECT_EQ(f.mskbUseSecond, 6);
    EXPECT_EQ(f.computerUseSecond, 27);
}

TEST_F(MonitorTest, UseSecondsByElementId) {
    Exec(L"insert into tApplication (appFile,appType) values ('browse.exe',4);");
    NewMonitor();
    SwitchTo(kBrowser);
    Work(kBrowser, 4000);
    struct {
        const wchar_t* id;
        bool known;
        int seconds;
    } cases[] = {
        {L"computerUseSecond", true, 25}, {L"mskbUseSecond", true, 4}, {L"surfingInternetSecond", true, 4},
        {L"browerUseSecond", false, -5},  {L"mskbOpRate", false, -5},
    };
    for (const auto& c : cases) {
        int n = -5;
        EXPECT_EQ(m_pMonitor->GetUseSecondByName(c.id, n), c.known) << c.id;
        EXPECT_EQ(n, c.seconds) << c.id;
    }
}

// The alert rules' "UserOp_..." conditions read the day as one copy.
TEST_F(MonitorTest, TheAlertRulesReadTheDaysFigures) {
    Exec(L"insert into tApplication (appFile,appType) values ('browse.exe',4);");
    NewMonitor();
    SwitchTo(kBrowser);
    Work(kBrowser, 3000);
    SwitchTo(kEditor);
    Work(kEditor, 1000);
    CAlertLink link;
    struAlertFigures figures = link.ReadFigures();
    struUserOpFigures day = m_pMonitor->GetUserOpFigures();
    EXPECT_EQ(figures.computerUseSecond, day.computerUseSecond);
    EXPECT_EQ(figures.mskbUseSecond, 4);
    EXPECT_EQ(figures.browerUseSecond, 3);
    EXPECT_EQ(figures.mskbOpRate, day.mskbOpRate);
    EXPECT_EQ(figures.browerUseRate, 75);
    EXPECT_EQ(figures.realTemperature, -29999) << "the weather is not offered here";
}

// The thread waits for the main frame and the monitor page, then samples;
// the stop event ends it within one sample period.
TEST_F(MonitorTest, TheStopEventEndsTheThreadWithinOnePeriod) {
    CPacedClock paced;
    SetClock(&paced);
    m_probe.SetProgram(kEditor);
    m_probe.SetInput(paced.Tick64());
    ASSERT_EQ(m_pMonitor->StartWork(), 0);
    EXPECT_EQ(m_pMonitor->StartWork(), 0) << "a second start only reloads";
    ASSERT_TRUE(WaitFor([&] { return m_probe.InputReads() > 0; }, 5000)) << "the thread samples";
    ULONGLONG nStart = GetTickCount64();
    EXPECT_TRUE(m_pMonitor->StopWork(CUserOperation::kWaitTimeMs + 200));
    EXPECT_LT(GetTickCount64() - nStart, static_cast<ULONGLONG>(CUserOperation::kWaitTimeMs + 200));
    SetClock(&m_clock.Get());
}

} // namespace
