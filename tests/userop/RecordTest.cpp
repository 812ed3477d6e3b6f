// The day's record: the row of tUserOpData and its syncNo, the element
// values and the upload it hands on, the restore after a restart, the rates
// of a stored day, the day change at local midnight, and concurrent writes.
#include "tests/userop/UserOpFixture.h"

#include <algorithm>
#include <thread>

namespace {

const wchar_t kEditor[] = L"C:\\Edit\\Editor.exe";
const wchar_t kWeb[] = L"C:\\Web\\web.exe";

class RecordTest : public UserOpTest {
protected:
    int Rows(int nDate) {
        return QueryInt(L"select count(*) from tUserOpData where userNo=7 and recDate=" +
                        std::to_wstring(nDate) + L";");
    }
    int UploadsOf(int nDate) {
        int n = 0;
        for (const auto& data : m_link.Uploads())
            n += data.recDate == nDate ? 1 : 0;
        return n;
    }
};

TEST_F(RecordTest, OneRowPerDayWithARisingSyncNo) {
    SwitchTo(kEditor);
    Work(kEditor, 3000);
    EXPECT_EQ(m_pMonitor->RecordUserOpertion(), 1);
    EXPECT_EQ(m_pMonitor->RecordUserOpertion(), 1);
    EXPECT_EQ(Rows(20120305), 1);
    EXPECT_EQ(QueryText(L"select syncNo||','||computerUseSecond||','||mskbUseSecond||','||appName||','||"
                        L"appUseSecond||','||appUsePercent from tUserOpData;"),
              L"2,24,3,c:\\edit\\editor.exe,3,100");
    EXPECT_NE(QueryText(L"select modifyTime from tUserOpData;"), L"");
    EXPECT_EQ(m_pMonitor->GetUserOpData().syncNo, 2);

    auto uploads = m_link.Uploads();
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].syncNo, 1);
    EXPECT_EQ(uploads[1].syncNo, 2);
    EXPECT_EQ(uploads[1].userNo, 7);

    auto lists = m_link.ElementLists();
    ASSERT_EQ(lists.size(), 2u);
    const CScriptValue& list = lists[1];
    ASSERT_EQ(list.Length(), 4);
    const wchar_t* ids[] = {L"computerUseSecond", L"mskbUseSecond", L"surfingInternetSecond", L"mskbOpRate"};
    int values[] = {24, 3, 0, 13};
    for (int i = 0; i < 4; ++i) {
        const CScriptValue& item = list.GetItem(i);
        EXPECT_EQ(item.GetItem(L"healthElementID").GetString(), ids[i]);
        EXPECT_EQ(item.GetItem(L"valueNo").GetInt(-1), values[i]) << ids[i];
        EXPECT_EQ(item.GetItem(L"value").GetString(),
                  std::wstring(ids[i]) + L"=" + std::to_wstring(values[i]));
        EXPECT_EQ(item.GetItem(L"recordDataList").GetInt(-1), 0);
    }
}

TEST_F(RecordTest, WithoutAUserNothingIsWritten) {
    m_link.m_nUserNo = -1;
    NewMonitor();
    SwitchTo(kEditor);
    Work(kEditor, 2000);
    EXPECT_EQ(m_pMonitor->RecordUserOpertion(), -1);
    EXPECT_EQ(QueryInt(L"select count(*) from tUserOpData;"), 0);
    EXPECT_TRUE(m_link.Uploads().empty());
    // The login's number is taken once it is known.
    m_link.m_nUserNo = 7;
    EXPECT_EQ(m_pMonitor->RecordUserOpertion(), 1);
    EXPECT_EQ(Rows(20120305), 1);
}

TEST_F(RecordTest, ARestartOnTheSameDayRestoresTheDay) {
    Exec(L"insert into tApplication (appFile,appType) values ('web.exe',4);"
         L"insert into tAppType (appType,appTypeName,ratio) values (4,'浏览器',1);");
    NewMonitor();
    SwitchTo(kWeb);
    Work(kWeb, 6000);
    SwitchTo(kEditor);
    Work(kEditor, 2000);
    ASSERT_EQ(m_pMonitor->RecordUserOpertion(), 1);
    struUserOpData before = m_pMonitor->GetUserOpData();

    NewMonitor();
    struUserOpData after = m_pMonitor->GetUserOpData();
    EXPECT_EQ(after.computerUseSecond, before.computerUseSecond);
    EXPECT_EQ(after.baseComputerUseSecond, before.computerUseSecond);
    EXPECT_EQ(after.mskbUseSecond, 8);
    EXPECT_EQ(after.browerUseSecond, 6);
    EXPECT_EQ(after.appName, L"c:\\web\\web.exe");
    EXPECT_EQ(after.appType, 4);
    EXPECT_EQ(after.appUsePercent, 75);
    EXPECT_EQ(after.appName2, L"c:\\edit\\editor.exe");
    EXPECT_EQ(after.appFileName, L"") << "file names wait for the next credited interval";
    EXPECT_EQ(after.syncNo, 1);
    EXPECT_EQ(m_pMonitor->GetUserOpFigures().mskbOpRate, 16) << "8 of 50 s";
    EXPECT_EQ(m_pMonitor->GetAppTypeUse().size(), 2u);

    // The day goes on from the stored figures.
    InputAt(kWeb);
    Work(kWeb, 2000);
    after = m_pMonitor->GetUserOpData();
    EXPECT_EQ(after.computerUseSecond, before.computerUseSecond + 2);
    EXPECT_EQ(after.appUseSecond, 8);
    EXPECT_EQ(after.appFileName, L"web.exe");
    EXPECT_EQ(after.browerUseSecond, 8);
    ASSERT_EQ(m_pMonitor->RecordUserOpertion(), 1);
    EXPECT_EQ(QueryInt(L"select syncNo from tUserOpData;"), 2);
}

// The stored seconds give the rates; a divisor below 1 gives 0 and no rate
// goes above 100.
TEST_F(RecordTest, RatesOfAStoredDay) {
    struct {
        int computer, mskb, brower, mskbRate, browerRate;
    } cases[] = {
        {1, 1, 1, 100, 100}, {2, 1, 1, 50, 100}, {3, 1, 0, 33, 0},  {3, 2, 1, 67, 50}, {0, 0, 0, 0, 0},
        {0, 5, 5, 0, 100},   {7, 0, 0, 0, 0},    {200, 1, 0, 1, 0}, {201, 1, 0, 0, 0}, {9, 9, 8, 100, 89},
    };
    for (const auto& c : cases) {
        Exec(L"delete from tUserOpData;");
        Exec(L"insert into tUserOpData "
             L"(userNo,recDate,computerUseSecond,mskbUseSecond,browerUseSecond,syncNo) "
             L"values (7,20120305," +
             std::to_wstring(c.computer) + L"," + std::to_wstring(c.mskb) + L"," + std::to_wstring(c.brower) +
             L",1);");
        NewMonitor();
        struUserOpFigures f = m_pMonitor->GetUserOpFigures();
        EXPECT_EQ(f.mskbOpRate, c.mskbRate) << c.mskb << "/" << c.computer;
        EXPECT_EQ(f.browerUseRate, c.browerRate) << c.brower << "/" << c.mskb;
    }
}

TEST_F(RecordTest, AStoredDayWithoutWorkRestoresZeroPercents) {
    Exec(L"insert into tUserOpData (userNo,recDate,computerUseSecond,mskbUseSecond,browerUseSecond,appName,"
         L"appUseSecond,appUsePercent,appType,syncNo) values (7,20120305,100,0,0,'c:\\x.exe',10,50,0,3);");
    NewMonitor();
    auto programs = m_pMonitor->GetProcessInfo();
    ASSERT_EQ(programs.size(), 1u);
    EXPECT_EQ(programs[0].usePercent, 0);
    EXPECT_EQ(programs[0].fileName, L"x.exe");
    EXPECT_EQ(m_pMonitor->GetUserOpData().appUsePercent, 50) << "the record keeps its stored value";
}

// The thread's date check notices local midnight within six seconds, writes
// the ended day under its own date once and starts the new day at 0.
TEST_F(RecordTest, TheDayChangesAtLocalMidnight) {
    m_clock->SetLocalTime(TestTime(23, 59, 40));
    NewMonitor();
    SwitchTo(kEditor);   // 21 s
    Work(kEditor, 5000); // the check at 00:00:05 sees the new date
    EXPECT_EQ(m_pMonitor->GetToday(), 20120306);
    EXPECT_EQ(Rows(20120305), 1);
    EXPECT_EQ(UploadsOf(20120305), 1);
    EXPECT_EQ(
        QueryText(L"select computerUseSecond||','||mskbUseSecond from tUserOpData where recDate=20120305;"),
        L"25,4");
    EXPECT_EQ(m_link.CountCalls(L"RefashAgeValue"), 1);
    struUserOpData day = m_pMonitor->GetUserOpData();
    EXPECT_EQ(day.recDate, 20120306);
    EXPECT_LE(day.mskbUseSecond, 5);
    EXPECT_EQ(day.syncNo, -1);

    Idle(60000);
    EXPECT_EQ(Rows(20120305), 1);
    EXPECT_EQ(UploadsOf(20120305), 1) << "written once";
    EXPECT_EQ(m_pMonitor->RecordUserOpertion(), 1);
    EXPECT_EQ(Rows(20120306), 1);
}

// Timer 50 seeing the new date before the thread does the day change itself:
// the ended day is still written once, under its own date.
TEST_F(RecordTest, TheTimerAtMidnightChangesTheDayOnce) {
    m_clock->SetLocalTime(TestTime(23, 59, 50));
    NewMonitor();
    InputAt(kEditor);
    Work(kEditor, 3000);
    Idle(8000); // the thread's check ran last before midnight
    m_clock->Advance(1000);
    EXPECT_EQ(m_pMonitor->RecordUserOpertion(), 1);
    EXPECT_EQ(m_pMonitor->GetToday(), 20120306);
    Idle(10000);
    EXPECT_EQ(UploadsOf(20120305), 1);
    EXPECT_EQ(Rows(20120305), 1);
    EXPECT_EQ(Rows(20120306), 0);
    EXPECT_EQ(QueryInt(L"select mskbUseSecond from tUserOpData where recDate=20120305;"), 3);
}

// A sleep across midnight: nothing of it is credited, and the date check
// after it writes the old day's row under its own date once.
TEST_F(RecordTest, ASleepAcrossMidnightWritesTheOldDayOnce) {
    m_clock->SetLocalTime(TestTime(23, 0, 0));
    NewMonitor();
    SwitchTo(kEditor);
    Work(kEditor, 4000);
    m_clock->Advance(2 * 3600 * 1000); // asleep until 01:00
    InputAt(kEditor);
    Idle(7000);
    EXPECT_EQ(m_pMonitor->GetToday(), 20120306);
    EXPECT_EQ(UploadsOf(20120305), 1);
    EXPECT_EQ(
        QueryText(L"select computerUseSecond||','||mskbUseSecond from tUserOpData where recDate=20120305;"),
        L"25,4");
}

TEST_F(RecordTest, ConcurrentRecordingsGiveOneRow) {
    SwitchTo(kEditor);
    Work(kEditor, 2000);
    // The writers wait for the write lock on a clock that passes real time.
    CPacedClock paced;
    paced.SetLocalTime(TestTime(9, 40, 0));
    SetClock(&paced);
    const int kThreads = 6, kEach = 5;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([this] {
            for (int j = 0; j < kEach; ++j)
                EXPECT_EQ(m_pMonitor->RecordUserOpertion(), 1);
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(Rows(20120305), 1);
    EXPECT_EQ(QueryInt(L"select syncNo from tUserOpData;"), kThreads * kEach);
    std::vector<int> syncNos;
    for (const auto& data : m_link.Uploads())
        syncNos.push_back(data.syncNo);
    std::sort(syncNos.begin(), syncNos.end());
    for (int i = 0; i < kThreads * kEach; ++i)
        EXPECT_EQ(syncNos.at(i), i + 1);
    SetClock(&m_clock.Get());
}

} // namespace
