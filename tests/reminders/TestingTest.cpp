// The test reminders on the virtual clock: when an item is due, the spacing
// of its reminders, the page's test time, and the reminder thread's start.
#include "reminders/Testing.h"
#include "core/DateTimeHelper.h"
#include "core/ProcessState.h"
#include "tests/common/PumpMessages.h"
#include "tests/common/WaitFor.h"
#include "tests/reminders/RemindersFixture.h"
#include "ui/ContentLoader.h"
#include "ui/MessageWin.h"

#include <fstream>

namespace {

const wchar_t kNever[] = L"";

// A toast page that records what each shown reminder carries.
const char kToastPage[] = R"HTML(<html><head><script type="text/tiscript">
var shown = [];
function BandCommonMessage(list) {
    var m = list[0];
    shown.push(m.alertType + '|' + m.alertID + '|' + m.message + '|' + m.ResponseFunc);
    return 0;
}
function CloseWinAfterProc() { return 0; }
</script></head><body></body></html>)HTML";

class TestingTest : public RemindersTest {
protected:
    void SetUp() override {
        RemindersTest::SetUp();
        g_pMessageWin = &m_toast;
        g_pTesting = &m_testing;
    }
    void TearDown() override {
        g_pTesting = nullptr;
        g_pMessageWin = nullptr;
        RemindersTest::TearDown();
    }
    // A time text nMinutes from the test's start ("" for kNever).
    static std::wstring At(int nMinutes) { return FormatSysTime(TestTime(nMinutes)); }
    void AddItem(const std::wstring& strID, const std::wstring& strLastTest, int nCycle,
                 const std::wstring& strFlag, int nDura, const std::wstring& strLastAlert) {
        ASSERT_EQ(Exec(L"insert into tTesting values ('" + strID + L"', '测一测" + strID + L"', '" +
                       strLastTest + L"', " + std::to_wstring(nCycle) + L", '" + strFlag + L"', " +
                       std::to_wstring(nDura) + L", '" + strLastAlert + L"', 'StartTest_" + strID +
                       L"', '');"),
                  1);
    }
    // One check at nMinutes from the test's start.
    int CheckAt(int nMinutes) {
        m_clock->SetLocalTime(TestTime(nMinutes));
        return m_testing.RunTestingOnce();
    }

    CMessageWin m_toast;
    CTesting m_testing;
};

TEST_F(TestingTest, AnItemIsDueOnlyPastItsCycleAndItsInterval) {
    struct {
        const char* what;
        int nTestedAgo; // minutes; -1: never tested
        int nCycle;
        const wchar_t* szFlag;
        int nDura;
        int nAlertedAgo; // minutes; -1: never reminded
        int nExpected;
    } cases[] = {
        {"tested exactly one cycle ago", 1440, 1440, L"1", 60, -1, 0},
        {"tested a minute past the cycle", 1441, 1440, L"1", 60, -1, 1},
        {"reminded within the interval", 1441, 1440, L"1", 60, 60, 0},
        {"reminded past the interval", 1441, 1440, L"1", 60, 61, 1},
        {"alertFlag 0", 5000, 1440, L"0", 60, -1, 0},
        {"alertFlag empty", 5000, 1440, L"", 60, -1, 0},
        {"alertFlag 0, never tested", -1, 1440, L"0", 60, -1, 0},
        {"never tested, never reminded", -1, 1440, L"1", 60, -1, 1},
        {"never tested, reminded within the interval", -1, 1440, L"1", 60, 30, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Exec(L"delete from tTesting;") >= 0, true);
        AddItem(L"t1", c.nTestedAgo < 0 ? kNever : At(-c.nTestedAgo), c.nCycle, c.szFlag, c.nDura,
                c.nAlertedAgo < 0 ? kNever : At(-c.nAlertedAgo));
        ASSERT_EQ(m_testing.ReadTestingFormDB(), 1);
        g_nTestingLastMinute = -1;
        size_t nBefore = m_toast.GetQueueSize();
        EXPECT_EQ(CheckAt(0), c.nExpected);
        EXPECT_EQ(m_toast.GetQueueSize() - nBefore, static_cast<size_t>(c.nExpected));
    }
}

TEST_F(TestingTest, RemindersComeOncePerMinuteSpacedByTheInterval) {
    AddItem(L"bp", At(-2000), 1440, L"1", 60, kNever);
    ASSERT_EQ(m_testing.ReadTestingFormDB(), 1);
    std::vector<int> reminded;
    for (int m = 0; m <= 130; ++m)
        if (CheckAt(m) == 1)
            reminded.push_back(m);
    // The next reminder comes at the first check more than 60 minutes later.
    EXPECT_EQ(reminded, (std::vector<int>{0, 61, 122}));
    EXPECT_EQ(m_toast.GetQueueSize(), 3u);
    // A second check within the same minute does nothing.
    EXPECT_EQ(CheckAt(130), CTesting::TESTING_SAME_MINUTE);
    // The reminder time reached the item's row.
    EXPECT_FALSE(QueryText(L"select lastAlertTime from tTesting where testingItemID='bp';").empty());
}

TEST_F(TestingTest, WithoutTheToastTheMinuteStaysUnchecked) {
    AddItem(L"bp", At(-2000), 1440, L"1", 60, kNever);
    ASSERT_EQ(m_testing.ReadTestingFormDB(), 1);
    g_pMessageWin = nullptr;
    EXPECT_EQ(CheckAt(0), CTesting::TESTING_NO_TOAST);
    g_pMessageWin = &m_toast;
    EXPECT_EQ(CheckAt(0), 1);
}

TEST_F(TestingTest, ThePagesTestTimeStopsRemindersUntilANewCycle) {
    AddItem(L"bp", At(-2000), 30, L"1", 5, kNever);
    ASSERT_EQ(m_testing.ReadTestingFormDB(), 1);
    OpenPage();
    ASSERT_EQ(CheckAt(0), 1);
    std::wstring strNow = At(1);
    EXPECT_EQ(
        Eval(L"testing.testingAfterUpdateVar([{testingItemID: 'bp', lastTestingTime: '" + strNow + L"'}])"),
        L"0");
    std::vector<int> reminded;
    for (int m = 1; m <= 40; ++m)
        if (CheckAt(m) == 1)
            reminded.push_back(m);
    EXPECT_EQ(reminded, (std::vector<int>{32, 38}));
    // The table is the page's: the program keeps the test time in memory only.
    EXPECT_EQ(QueryText(L"select lastTestingTime from tTesting where testingItemID='bp';"), At(-2000));
}

TEST_F(TestingTest, ThePagesUnreadableOrUnknownInputChangesNothing) {
    AddItem(L"bp", At(-100), 30, L"1", 0, kNever);
    ASSERT_EQ(m_testing.ReadTestingFormDB(), 1);
    OpenPage();
    EXPECT_EQ(Eval(L"testing.testingAfterUpdateVar([])"), L"-1");
    EXPECT_EQ(Eval(L"testing.testingAfterUpdateVar([{testingItemID: 'bp', lastTestingTime: 'soon'}])"), L"0");
    EXPECT_EQ(Eval(L"testing.testingAfterUpdateVar([{testingItemID: 'bp'}])"), L"0");
    EXPECT_EQ(
        Eval(L"testing.testingAfterUpdateVar([{testingItemID: 'xx', lastTestingTime: '" + At(0) + L"'}])"),
        L"0");
    EXPECT_EQ(Eval(L"testing.testingAfterUpdateVar('bp')"), L"<script error>");
    struTesting item;
    ASSERT_TRUE(m_testing.GetTesting(L"bp", item));
    EXPECT_EQ(item.lastTestingTime, At(-100));
    EXPECT_EQ(CheckAt(0), 1);
}

// The reminder reaches a real toast window, which shows it on its page.
TEST_F(TestingTest, TheToastShowsTheReminderWithItsResponseFunction) {
    std::wstring strPage = m_folder.File(L"toast.htm");
    std::ofstream(std::string(strPage.begin(), strPage.end()).c_str()) << kToastPage;
    CContentLoader::SetContentRoot(m_folder.Path());
    m_toast.m_strPagePath = strPage;
    ASSERT_EQ(m_toast.StartWin(), 0);
    ASSERT_NE(m_toast.m_hWnd, nullptr);
    AddItem(L"bp", At(-2000), 1440, L"1", 60, kNever);
    ASSERT_EQ(m_testing.ReadTestingFormDB(), 1);
    ASSERT_EQ(CheckAt(0), 1);
    PumpMessages();
    CScriptValue shown;
    SciterEvalScript(m_toast.GetRootElement(), L"shown.join(',')", &shown);
    EXPECT_EQ(shown.ToString(), L"2|0|测一测bp|StartTest_bp");
    DestroyWindow(m_toast.m_hWnd);
    CContentLoader::SetContentRoot(L"");
}

// The thread on paced virtual time: it waits for the main frame, then 50 s,
// then reminds; the program's end stops it and clears the items.
TEST_F(TestingTest, TheThreadRemindsNoEarlierThanFiftySecondsAfterTheMainFrame) {
    AddItem(L"bp", At(-2000), 1440, L"1", 60, kNever);
    CPacedClock paced;
    paced.SetLocalTime(TestTime());
    SetClock(&paced);
    m_link.m_bReady = false;
    ASSERT_EQ(m_testing.StartWork(), 1);
    uint64_t nStart = paced.Tick64();
    ASSERT_TRUE(WaitFor([&] { return paced.Tick64() > nStart + 100000; }));
    EXPECT_EQ(m_toast.GetQueueSize(), 0u) << "reminded before the main frame was up";
    SYSTEMTIME ready = paced.LocalTime();
    m_link.m_bReady = true;
    ASSERT_TRUE(WaitFor([&] { return m_toast.GetQueueSize() == 1; }, 20000));
    struTesting item;
    ASSERT_TRUE(m_testing.GetTesting(L"bp", item));
    int nSeconds = 0;
    ASSERT_TRUE(DateDiffSysTime("second", ready, item.stLastAlertTime, nSeconds));
    EXPECT_GE(nSeconds, 50);
    EXPECT_LT(nSeconds, 60);

    g_nRunState = RUN_STATE_ENDING;
    bool bEnded = m_testing.WaitForThread(10000);
    g_nRunState = RUN_STATE_RUNNING;
    SetClock(&m_clock.Get());
    ASSERT_TRUE(bEnded);
    EXPECT_EQ(m_testing.GetCount(), 0u);
}

} // namespace
