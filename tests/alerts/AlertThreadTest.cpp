// The alert thread: its run-once step on the virtual clock (day change,
// minute marker) and the thread itself on paced virtual time.
#include "tests/alerts/AlertFixture.h"

#include "core/ProcessState.h"
#include "tests/common/WaitFor.h"

#include <set>

// Day 2 loads the rules again: the daily part pops up again and yesterday's
// firing leaves today's list.
TEST_F(AlertTest, DayTwoFiresAgain) {
    AddTimedPart(1, 1, 830);
    ASSERT_EQ(m_pAlert->ReadAlertFormDB(), 1);
    SetTime(20120305, 830);
    m_pAlert->RunAlertOnce();
    EXPECT_EQ(m_link.Popups().size(), 1u);
    SetTime(20120305, 845);
    m_pAlert->RunAlertOnce();
    EXPECT_EQ(Today().size(), 2u);
    SetTime(20120306, 800);
    m_pAlert->RunAlertOnce();
    EXPECT_EQ(Today(), (std::vector<std::wstring>{L"1.1:0:30:830:喝水"})) << "yesterday's firing is gone";
    SetTime(20120306, 830);
    m_pAlert->RunAlertOnce();
    EXPECT_EQ(m_link.Popups().size(), 2u);
}

// The step evaluates when the minute changes or an answer forced it.
TEST_F(AlertTest, StepEvaluatesOncePerMinute) {
    AddTimedPart(1, 1, 830);
    Load();
    SetTime(20120305, 810);
    m_pAlert->RunAlertOnce();
    m_pAlert->RunAlertOnce();
    SetTime(20120305, 810, 40);
    m_pAlert->RunAlertOnce();
    EXPECT_EQ(m_link.Evaluations().size(), 1u);
    SetTime(20120305, 811);
    m_pAlert->RunAlertOnce();
    EXPECT_EQ(m_link.Evaluations().size(), 2u);
    EXPECT_EQ(g_nAlertLastMinute.load(), 11);
    ASSERT_EQ(m_pAlert->AlertNoResponseProc(1, 1), 0);
    m_pAlert->RunAlertOnce();
    EXPECT_EQ(m_link.Evaluations().size(), 3u) << "a dismissal forces the next check to evaluate";
    m_pAlert->RunAlertOnce();
    EXPECT_EQ(m_link.Evaluations().size(), 3u);
}

// Without the pop-up nothing is evaluated, but the marker still moves on.
TEST_F(AlertTest, StepWithoutThePopup) {
    Load();
    m_link.m_bPopup = false;
    m_pAlert->RunAlertOnce();
    EXPECT_TRUE(m_link.Evaluations().empty());
    EXPECT_TRUE(m_link.Refreshes().empty());
    EXPECT_EQ(g_nAlertLastMinute.load(), 0);
}

// The thread on paced virtual time: it loads the missed alerts, evaluates
// once in every minute, and ends with the run state, freeing the maps.
TEST_F(AlertTest, ThreadEvaluatesOnceAMinuteAndEndsWithTheRunState) {
    CPacedClock paced;
    SetClock(&paced);
    paced.SetLocalTime(LocalTimeOf(2012, 3, 5, 8));
    Exec(L"insert into tAlertExpired values (20120305,1,1,'0',0,'昨天的',800,'0','1','');");
    AddTimedPart(1, 1, 802);
    ASSERT_EQ(m_pAlert->StartWork(), 1);
    EXPECT_TRUE(WaitFor([this] { return m_link.Evaluations().size() >= 4; }, 30000));
    EXPECT_EQ(m_list.GetAlertExpiredCount(), 1);
    std::vector<int> evaluations = m_link.Evaluations();
    std::set<int> minutes(evaluations.begin(), evaluations.end());
    EXPECT_EQ(minutes.size(), evaluations.size()) << "one evaluation per minute";
    EXPECT_TRUE(WaitFor([this] { return !m_link.Popups().empty(); }, 20000));
    EXPECT_EQ(m_link.Popups().size(), 1u);

    g_nRunState = RUN_STATE_ENDING;
    EXPECT_TRUE(m_pAlert->StopThread(5000));
    g_nRunState = RUN_STATE_RUNNING;
    SetClock(m_clock.operator->());
    size_t nConfig, nDetail, nItem, nList;
    m_pAlert->GetMapSizes(nConfig, nDetail, nItem, nList);
    EXPECT_EQ(nConfig + nDetail + nItem + nList, 0u);
}

TEST_F(AlertTest, ThreadWaitsForTheMainFrameAndStops) {
    m_link.m_bMainFrame = false;
    CPacedClock paced;
    SetClock(&paced);
    ASSERT_EQ(m_pAlert->StartWork(), 1);
    ULONGLONG nStart = GetTickCount64();
    EXPECT_TRUE(m_pAlert->StopThread(5000));
    EXPECT_LT(GetTickCount64() - nStart, 1000u);
    EXPECT_TRUE(m_link.Refreshes().empty());
    SetClock(m_clock.operator->());
}

TEST_F(AlertTest, ReloadThreadLoadsTheTables) {
    AddTimedPart(1, 1, 830);
    g_nAlertLastMinute = 5;
    m_pAlert->StartReloadThread();
    // The marker is the load's last touch of the engine.
    EXPECT_TRUE(WaitFor([] { return g_nAlertLastMinute == -1; }));
    struAlertConfigDetail d;
    EXPECT_TRUE(m_pAlert->GetDetail(1, 1, d));
}
