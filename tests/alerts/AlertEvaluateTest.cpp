// The evaluator on the virtual clock: the Time condition's flags and
// come-down values, the other conditions (dates, masks, weather and
// computer-use figures), snoozes, interval alerts, the list's order and the
// tray flicker.
#include "tests/alerts/AlertFixture.h"

#include "core/DateTimeHelper.h"
#include "tests/common/WaitFor.h"

#include <atomic>
#include <memory>
#include <thread>

namespace {

struct struTimeCase {
    int nNow;
    std::vector<std::wstring> today;
    size_t nPopups;
};

} // namespace

// alertMinute 830 at four times of day; 08:45 lists the part twice: as past
// (the detail) and as the earlier firing of 08:30 (its tAlertList copy).
TEST_F(AlertTest, TimeConditionFlagsAndComeDown) {
    AddTimedPart(1, 1, 830);
    Load();
    const struTimeCase cases[] = {
        {800, {L"1.1:0:30:830:喝水"}, 0},
        {630, {L"1.1:0:200:830:喝水"}, 0},
        {830, {}, 1},
        {845, {L"1.1:2:-15:830:喝水", L"1.1:7:-15:830:喝水"}, 1},
    };
    for (const struTimeCase& c : cases) {
        SetTime(20120305, c.nNow);
        Evaluate();
        EXPECT_EQ(Today(), c.today) << c.nNow;
        EXPECT_EQ(m_link.Popups().size(), c.nPopups) << c.nNow;
    }
    ASSERT_EQ(m_link.Popups().size(), 1u);
    CScriptValue info = m_link.Popups()[0].GetItem(0);
    EXPECT_EQ(info.GetItem(L"title").GetString(), L"Nimbo提醒");
    EXPECT_EQ(info.GetItem(L"message").GetString(), L"喝水");
    EXPECT_EQ(info.GetItem(L"sourceType").GetString(), L"1");
    EXPECT_EQ(info.GetItem(L"alertLevel").GetInt(), 2);
}

TEST_F(AlertTest, DuePartPopsUpOnceOverTwoEvaluations) {
    AddTimedPart(1, 1, 830);
    Load();
    SetTime(20120305, 830);
    Evaluate();
    Evaluate();
    EXPECT_EQ(m_link.Popups().size(), 1u);
    EXPECT_EQ(Detail(1, 1).showCount, 1);
    // The firing is recorded: list row, and the time in both rule tables.
    EXPECT_EQ(QueryInt(L"select count(*) from tAlertList where alertDate=20120305 and alertNo=1 and no=1;"),
              1);
    EXPECT_EQ(QueryText(L"select substr(lastAlertTime,1,16) from tAlertConfigDetail where alertNo=1;"),
              L"2012-03-05 08:30");
    EXPECT_EQ(QueryText(L"select substr(lastAlertTime,1,16) from tAlertConfig where alertNo=1;"),
              L"2012-03-05 08:30");
}

TEST_F(AlertTest, ImpossibleAlertMinutesFailThePart) {
    for (int nMinute : {2400, 1260, -5})
        AddTimedPart(nMinute < 0 ? 3 : nMinute / 100, 1, nMinute);
    Load();
    for (int nNow : {0, 1200, 2359}) {
        SetTime(20120305, nNow);
        Evaluate();
        EXPECT_TRUE(Today().empty()) << nNow;
    }
    EXPECT_TRUE(m_link.Popups().empty());
    EXPECT_EQ(Detail(24, 1).alertFlag, ALERT_FLAG_NONE);
}

TEST_F(AlertTest, StartAndEndDatesBoundThePart) {
    struct {
        int nStart, nEnd;
        bool bShown;
    } const cases[] = {
        {20120306, 0, false}, {20120305, 0, true}, {0, 20120304, false},
        {0, 20120305, true},  {0, 0, true},        {18991231, 21000101, true},
    };
    int nAlertNo = 1;
    for (const auto& c : cases) {
        AddTimedPart(nAlertNo, 1, 900);
        Exec(L"update tAlertConfigDetail set startDate=?, endDate=? where alertNo=?;",
             {c.nStart, c.nEnd, nAlertNo});
        ++nAlertNo;
    }
    Load();
    Evaluate();
    std::vector<std::wstring> today = Today();
    for (int i = 0; i < nAlertNo - 1; ++i) {
        bool bShown = false;
        for (const std::wstring& line : today)
            bShown = bShown || line.rfind(std::to_wstring(i + 1) + L".1:", 0) == 0;
        EXPECT_EQ(bShown, cases[i].bShown) << cases[i].nStart << "-" << cases[i].nEnd;
    }
}

// Monday 2012-03-05 to Sunday 2012-03-11; "1111100" holds Monday to Friday.
TEST_F(AlertTest, WeekMaskOnAllSevenDays) {
    AddTimedPart(1, 1, 900);
    AddItem(1, 1, L"Week", L"=", L"1111100");
    AddTimedPart(2, 1, 900);
    AddItem(2, 1, L"Week", L">=", L"1111111"); // "=" is the only operator
    AddTimedPart(3, 1, 900);
    AddItem(3, 1, L"Week", L"=", L"11"); // shorter than the weekday from Wednesday on
    const bool kWorkday[] = {true, true, true, true, true, false, false};
    for (int nDay = 0; nDay < 7; ++nDay) {
        SetTime(20120305 + nDay, 800);
        Load();
        Evaluate();
        std::vector<std::wstring> expected;
        if (nDay < 2)
            expected.push_back(L"3.1:0:100:900:喝水");
        if (kWorkday[nDay])
            expected.insert(expected.begin(), L"1.1:0:100:900:喝水");
        EXPECT_EQ(Today(), expected) << "day " << nDay + 1;
    }
}

TEST_F(AlertTest, MonthAndDayMasks) {
    AddTimedPart(1, 1, 900);
    AddItem(1, 1, L"Month", L"=", L"001000000000"); // March
    AddTimedPart(2, 1, 900);
    AddItem(2, 1, L"Day", L"=", L"0000100000000000000000000000000"); // the 5th
    AddTimedPart(3, 1, 900);
    AddItem(3, 1, L"Day", L"=", L"0000010000000000000000000000000"); // the 6th
    AddTimedPart(4, 1, 900);
    AddItem(4, 1, L"Date", L">=", L"20120305");
    AddItem(4, 1, L"Date", L"<", L"20120306");
    Load();
    Evaluate();
    EXPECT_EQ(Today(), (std::vector<std::wstring>{L"1.1:0:100:900:喝水", L"2.1:0:100:900:喝水",
                                                  L"4.1:0:100:900:喝水"}));
}

TEST_F(AlertTest, WeatherNumberInList) {
    AddTimedPart(1, 1, 900);
    AddItem(1, 1, L"RealWeatherNo", L"in", L"|3|7|");
    Load();
    struct {
        int nWeatherNo;
        bool bHolds;
    } const cases[] = {{3, true}, {7, true}, {37, false}, {-1, false}, {0, false}};
    for (const auto& c : cases) {
        struAlertFigures figures;
        figures.realWeatherNo = c.nWeatherNo;
        m_link.SetFigures(figures);
        Evaluate();
        EXPECT_EQ(Today().size(), c.bHolds ? 1u : 0u) << c.nWeatherNo;
    }
}

// Each figure variable: missing (the default figures) never holds, a
// present value compares by the operator.
TEST_F(AlertTest, WeatherAndComputerUseFigures) {
    struct struFigureCase {
        const wchar_t* szName;
        int struAlertFigures::*pField;
        int nValue;
    };
    const struFigureCase cases[] = {
        {L"RealTemperature", &struAlertFigures::realTemperature, 31},
        {L"RealMinTemperature", &struAlertFigures::realMinTemperature, 31},
        {L"RealMaxTemperature", &struAlertFigures::realMaxTemperature, 31},
        {L"RealHumidity", &struAlertFigures::realHumidity, 31},
        {L"RealMinHumidity", &struAlertFigures::realMinHumidity, 31},
        {L"RealMaxHumidity", &struAlertFigures::realMaxHumidity, 31},
        {L"RealWeatherNo", &struAlertFigures::realWeatherNo, 31},
        {L"RealWindLevel", &struAlertFigures::realWindLevel, 31},
        {L"UserOp_computerUseSecond", &struAlertFigures::computerUseSecond, 31},
        {L"UserOp_mskbUseSecond", &struAlertFigures::mskbUseSecond, 31},
        {L"UserOp_browerUseSecond", &struAlertFigures::browerUseSecond, 31},
        {L"UserOp_mskbOpRate", &struAlertFigures::mskbOpRate, 31},
        {L"UserOp_browerUseRate", &struAlertFigures::browerUseRate, 31},
    };
    int nAlertNo = 1;
    for (const struFigureCase& c : cases) {
        AddTimedPart(nAlertNo, 1, 900);
        AddItem(nAlertNo, 1, c.szName, L">", L"30");
        ++nAlertNo;
    }
    AddTimedPart(nAlertNo, 1, 900);
    AddItem(nAlertNo, 1, L"Pressure", L">", L"30"); // an unknown variable fails the part
    Load();
    Evaluate();
    EXPECT_TRUE(Today().empty()) << "every figure missing";
    for (const struFigureCase& c : cases) {
        struAlertFigures figures;
        figures.*c.pField = c.nValue;
        m_link.SetFigures(figures);
        Evaluate();
        EXPECT_EQ(Today().size(), 1u) << std::wstring(c.szName);
        figures.*c.pField = 30; // not above 30
        m_link.SetFigures(figures);
        Evaluate();
        EXPECT_TRUE(Today().empty()) << std::wstring(c.szName);
    }
}

TEST_F(AlertTest, DifferenceFigures) {
    AddTimedPart(1, 1, 900);
    AddItem(1, 1, L"RealMaxMinDiffTemperature", L">=", L"10");
    AddTimedPart(2, 1, 900);
    AddItem(2, 1, L"RealMaxMinDiffHumidity", L"=", L"20");
    Load();
    struAlertFigures figures;
    figures.realMaxTemperature = 25; // min missing
    figures.realMaxHumidity = 70;
    figures.realMinHumidity = 50;
    m_link.SetFigures(figures);
    Evaluate();
    EXPECT_EQ(Today(), (std::vector<std::wstring>{L"2.1:0:100:900:喝水"}));
    figures.realMinTemperature = -5;
    figures.realMinHumidity = 80; // max below min: missing
    m_link.SetFigures(figures);
    Evaluate();
    EXPECT_EQ(Today(), (std::vector<std::wstring>{L"1.1:0:100:900:喝水"}));
}

// A snooze of 180 s at 08:30 shows at once as snoozed, counts down in whole
// minutes rounded up, and pops up again once the due tick has passed.
TEST_F(AlertTest, SnoozeCountsDownAndPopsUpAgain) {
    AddTimedPart(1, 1, 830);
    Load();
    SetTime(20120305, 830);
    Evaluate();
    ASSERT_EQ(m_link.Popups().size(), 1u);
    ASSERT_EQ(m_pAlert->DelayAlert(1, 1, 180), 0);
    EXPECT_EQ(g_nAlertLastMinute.load(), -1);
    Evaluate();
    // The pop-up of 08:30 is listed as an earlier firing after the snoozed part.
    EXPECT_EQ(Today(), (std::vector<std::wstring>{L"1.1:5:3:833:延1 - 喝水", L"1.1:7:0:830:喝水"}));
    struAlertConfigDetail d = Detail(1, 1);
    m_clock->Advance(d.delayDueTick - 120000 - m_clock->Tick64());
    Evaluate();
    EXPECT_EQ(Today()[0].substr(0, 8), L"1.1:5:2:");
    m_clock->Advance(d.delayDueTick - m_clock->Tick64());
    Evaluate();
    EXPECT_EQ(Today(), (std::vector<std::wstring>{L"1.1:7:-3:830:喝水"}))
        << "snoozed and due: popped up, not listed";
    EXPECT_EQ(m_link.Popups().size(), 2u);
    EXPECT_EQ(Detail(1, 1).delayDueTick, 0u);
}

TEST_F(AlertTest, SnoozeRoundsUpTheRemainingSeconds) {
    AddTimedPart(1, 1, 830);
    Load();
    SetTime(20120305, 830);
    const struct {
        int nLeftMs;
        int nComeDown;
    } cases[] = {{180000, 3}, {121000, 3}, {120999, 2}, {120000, 2}, {60500, 1}, {59999, 1}};
    for (const auto& c : cases) {
        ASSERT_EQ(m_pAlert->DelayAlert(1, 1, c.nLeftMs / 1000 + 1), 0);
        uint64_t nDue = Detail(1, 1).delayDueTick;
        m_clock->Advance(nDue - c.nLeftMs - m_clock->Tick64());
        Evaluate();
        ASSERT_FALSE(Today().empty());
        EXPECT_EQ(Today()[0].substr(0, 6 + std::to_wstring(c.nComeDown).size()),
                  L"1.1:5:" + std::to_wstring(c.nComeDown))
            << c.nLeftMs;
    }
}

TEST_F(AlertTest, TwoSnoozesPrefixTheirCount) {
    AddTimedPart(1, 1, 830);
    Load();
    SetTime(20120305, 830);
    ASSERT_EQ(m_pAlert->DelayAlert(1, 1, 180), 0);
    ASSERT_EQ(m_pAlert->DelayAlert(1, 1, 180), 0);
    Evaluate();
    EXPECT_EQ(Today(), (std::vector<std::wstring>{L"1.1:5:3:833:延2 - 喝水"}));
    EXPECT_EQ(Detail(1, 1).delayCount, 2);
}

// The page's delaySecond is clamped to 1 s .. one day.
TEST_F(AlertTest, SnoozeLengthIsClamped) {
    AddTimedPart(1, 1, 830);
    Load();
    const struct {
        int nSecond;
        uint64_t nExpectMs;
    } cases[] = {{0, 1000}, {-50, 1000}, {90000, 86400000}, {86400, 86400000}, {1, 1000}};
    for (const auto& c : cases) {
        ASSERT_EQ(m_pAlert->DelayAlert(1, 1, c.nSecond), 0);
        struAlertConfigDetail d = Detail(1, 1);
        EXPECT_EQ(d.delayDueTick - d.delayTick, c.nExpectMs) << c.nSecond;
    }
    EXPECT_EQ(m_pAlert->DelayAlert(1, 2, 180), -1);
}

// With the tick past 2^32 the due tick does not wrap: the part stays snoozed.
TEST_F(AlertTest, SnoozeAcrossTickTwoToThe32) {
    AddTimedPart(1, 1, 830);
    Load();
    SetTime(20120305, 830);
    m_clock->Advance(0x100000000ULL - 60000 - m_clock->Tick64());
    ASSERT_EQ(m_pAlert->DelayAlert(1, 1, 180), 0);
    m_clock->Advance(120000); // the tick is now past 2^32, the due tick 60 s ahead
    Evaluate();
    ASSERT_EQ(Today().size(), 1u);
    EXPECT_EQ(Today()[0].substr(0, 8), L"1.1:5:1:");
    EXPECT_TRUE(m_link.Popups().empty());
    m_clock->Advance(60000);
    Evaluate();
    EXPECT_EQ(m_link.Popups().size(), 1u);
}

// An interval alert with an empty last firing is due at once; then it
// rests for its period, listed as an earlier firing.
TEST_F(AlertTest, IntervalAlertToastsEveryPeriod) {
    AddPart(1, 1, 0, L"起来活动", L"alertType='1', duraMinute=60");
    AddItem(1, 1, L"Date", L">", L"20000101");
    Load();
    SetTime(20120305, 910);
    Evaluate();
    ASSERT_EQ(m_link.Toasts().size(), 1u);
    CScriptValue toast = m_link.Toasts()[0].GetItem(0);
    EXPECT_EQ(toast.GetItem(L"alertType").GetString(), L"1");
    EXPECT_EQ(toast.GetItem(L"alertID").GetInt(), 1);
    EXPECT_EQ(toast.GetItem(L"message").GetString(), L"起来活动");
    EXPECT_EQ(Today(), (std::vector<std::wstring>{L"1.1:2:0:910:起来活动"}));
    EXPECT_TRUE(m_link.Popups().empty());
    EXPECT_EQ(QueryInt(L"select count(*) from tAlertList where alertType='1' and alertMinute=910;"), 1);
    for (int nNow : {911, 1009}) {
        SetTime(20120305, nNow);
        Evaluate();
        EXPECT_EQ(m_link.Toasts().size(), 1u) << nNow;
        EXPECT_EQ(Today(), (std::vector<std::wstring>{
                               L"1.1:7:" + std::to_wstring(-(nNow % 100 - 10 + (nNow / 100 - 9) * 60)) +
                               L":910:起来活动"}))
            << nNow;
    }
    SetTime(20120305, 1010);
    Evaluate();
    EXPECT_EQ(m_link.Toasts().size(), 2u);
}

// An interval alert reloaded later on the same day finds its earlier firings
// in tAlertList and waits from its recorded last firing.
TEST_F(AlertTest, IntervalFiringsSurviveAReload) {
    AddPart(1, 1, 0, L"起来活动", L"alertType='1', duraMinute=30");
    AddItem(1, 1, L"Date", L">", L"20000101");
    Load();
    SetTime(20120305, 900);
    Evaluate();
    Load();
    SetTime(20120305, 915);
    Evaluate();
    EXPECT_EQ(m_link.Toasts().size(), 1u);
    EXPECT_EQ(Today(), (std::vector<std::wstring>{L"1.1:7:-15:900:起来活动"}));
}

TEST_F(AlertTest, RepeatFlagNumbersTheMessage) {
    AddPart(1, 3, 900, L"吃药", L"repeatFlag='1'");
    AddItem(1, 3, L"Time", L"=", L"");
    Load();
    Evaluate();
    EXPECT_EQ(Today(), (std::vector<std::wstring>{L"1.3:0:100:900:吃药(3)"}));
}

// Equal come-down values keep the parts' key order in the first half of the
// list and the reverse order in the second.
TEST_F(AlertTest, PassOrderWithEqualKeys) {
    AddTimedPart(1, 1, 900, L"a");
    AddTimedPart(2, 1, 900, L"b");
    AddTimedPart(1, 2, 700, L"c");
    AddTimedPart(3, 1, 700, L"d");
    AddTimedPart(4, 1, 830, L"e");
    AddTimedPart(5, 1, 600, L"f");
    Load();
    Evaluate();
    EXPECT_EQ(Today(),
              (std::vector<std::wstring>{L"4.1:0:30:830:e", L"1.1:0:100:900:a", L"2.1:0:100:900:b",
                                         L"3.1:2:-60:700:d", L"1.2:2:-60:700:c", L"5.1:2:-120:600:f"}));
}

// A part without any condition, or with a status other than "1", is not listed.
TEST_F(AlertTest, PartsWithoutConditionsOrInactive) {
    AddPart(1, 1, 900, L"无条件");
    AddTimedPart(2, 1, 900);
    Exec(L"update tAlertConfigDetail set status='0' where alertNo=2;");
    AddPart(3, 1, 900, L"无时间");
    AddItem(3, 1, L"Date", L">", L"0");
    Load();
    Evaluate();
    EXPECT_TRUE(Today().empty());
    EXPECT_EQ(Detail(3, 1).alertFlag, ALERT_FLAG_NONE);
    EXPECT_EQ(Detail(3, 1).alertComeDownMinute, ALERT_COMEDOWN_NONE);
}

// The flicker: on while the missed-alert count differs from the count last
// acknowledged; off (and the seen count reset) when the list is empty.
TEST_F(AlertTest, FlickerRules) {
    auto missed = [this](int nNo) {
        CScriptValue entry = CScriptValue::MakeMap();
        entry.SetItem(L"alertDate", 20120305);
        entry.SetItem(L"alertNo", 1);
        entry.SetItem(L"no", nNo);
        CScriptValue list = CScriptValue::MakeArray();
        list.Append(entry);
        m_list.AddAlertExpired(list);
    };
    Load();
    Evaluate();
    EXPECT_EQ(m_link.Flickers(), (std::vector<std::string>{"off"}));
    missed(1);
    Evaluate();
    EXPECT_EQ(m_link.Flickers().back(), "on");
    missed(2);
    missed(3);
    m_link.Clear();
    m_pAlert->CanceleFlicker();
    EXPECT_EQ(m_pAlert->GetExpiredCountSeen(), 3);
    EXPECT_EQ(m_link.Flickers(), (std::vector<std::string>{"off"}));
    EXPECT_EQ(m_link.Hides(), 1);
    m_link.Clear();
    Evaluate();
    EXPECT_TRUE(m_link.Flickers().empty()) << "three seen, three missed";
    missed(4);
    Evaluate();
    EXPECT_EQ(m_link.Flickers(), (std::vector<std::string>{"on"}));
    m_list.RemoveAlertExpired(20120305, 1, 4);
    m_link.Clear();
    Evaluate();
    EXPECT_TRUE(m_link.Flickers().empty()) << "back to the seen count: the flicker is left as it is";
    for (int n = 1; n <= 3; ++n)
        m_list.RemoveAlertExpired(20120305, 1, n);
    Evaluate();
    EXPECT_EQ(m_link.Flickers(), (std::vector<std::string>{"off"}));
    EXPECT_EQ(m_pAlert->GetExpiredCountSeen(), 0);
}

TEST_F(AlertTest, NothingWithoutTheMainFrame) {
    AddTimedPart(1, 1, 800);
    Load();
    m_link.m_bMainFrame = false;
    Evaluate();
    EXPECT_TRUE(m_link.Popups().empty());
    EXPECT_TRUE(m_link.Refreshes().empty());
    m_link.m_bPopup = false;
    m_link.m_bMainFrame = true;
    EXPECT_FALSE(m_pAlert->CalcAndRefash());
    EXPECT_TRUE(m_link.Popups().empty());
}

// The windows get their alerts with no engine lock held: an answer from
// another thread (a page's, taking the engine's lock) goes through while the
// sink runs, and three alerts due together reach the pop-up in key order.
TEST_F(AlertTest, SinksRunWithoutTheEngineLock) {
    for (int n = 1; n <= 3; ++n)
        AddTimedPart(n, 1, 800, L"提醒" + std::to_wstring(n));
    Load();
    int nAnswered = 0;
    m_link.m_fnInSink = [this, &nAnswered] {
        auto pDone = std::make_shared<std::atomic<bool>>(false);
        std::thread answer([this, pDone] {
            m_pAlert->AlertResponseProc(1, 1, L"1");
            *pDone = true;
        });
        bool bDone = WaitFor([pDone] { return pDone->load(); }, 3000);
        nAnswered += bDone ? 1 : 0;
        // A blocked answer finishes once the evaluation lets the lock go.
        if (bDone)
            answer.join();
        else
            answer.detach();
    };
    Evaluate();
    EXPECT_EQ(nAnswered, 3);
    std::vector<CScriptValue> popups = m_link.Popups();
    ASSERT_EQ(popups.size(), 3u);
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(MessageOf(popups[n]), L"提醒" + std::to_wstring(n + 1));
}
