// The weather forecast: how many records a reply gives, the held records,
// the end of a reply (an empty area, an overlong record, the 14 slots), the
// one row per key, and the loader from the program's local date on.
#include "core/global.h"
#include "tests/weather/WeatherFixture.h"

namespace {

class ForecastTest : public WeatherTest {
protected:
    // A reply of n records, slot k's forecastMessNo nMessNo.
    static std::wstring Reply(int n, int nMessNo, int nDate = kToday) {
        std::vector<std::wstring> records;
        for (int k = 0; k < n; ++k)
            records.push_back(ForecastRecord(kArea, nDate, k, nMessNo));
        return JoinRecords(records);
    }
    int Rows() { return QueryInt(L"select count(*) from tWeatherForecast;"); }
};

} // namespace

TEST_F(ForecastTest, RecordsTakenFollowTheReplyUpToFourteen) {
    struct {
        int nRecords;
        int nTaken;
    } cases[] = {{3, 3}, {14, 14}, {15, 14}, {1, 1}};
    int nMessNo = 1;
    for (const auto& c : cases) {
        ++nMessNo;
        EXPECT_EQ(c.nTaken, m_pForecast->BussDataProc(Reply(c.nRecords, nMessNo))) << c.nRecords;
        std::vector<struWeatherForecast> slots = m_pForecast->GetWeatherForecast();
        ASSERT_EQ(static_cast<size_t>(c.nTaken), slots.size()) << c.nRecords;
        EXPECT_EQ(nMessNo, slots.back().forecastMessNo);
        EXPECT_EQ(L"天气" + std::to_wstring(c.nTaken - 1), slots.back().weatherName);
    }
    EXPECT_EQ(14, Rows()) << "one row per area, date and day part, and none beyond 14";
    EXPECT_EQ(nMessNo, m_pForecast->GetLocalVersion());
    EXPECT_EQ(L"FloatUserEnvWeatherForecast", m_link.Posts().back());
}

TEST_F(ForecastTest, ARecordWhoseNumberIsHeldIsCountedButNotWritten) {
    ASSERT_EQ(3, m_pForecast->BussDataProc(Reply(3, 1)));
    Exec(L"update tWeatherForecast set modifyTime='untouched', weatherName='stored';");
    std::wstring strChanged =
        JoinRecords({ForecastRecord(kArea, kToday, 0, 1), ForecastRecord(kArea, kToday, 1, 2),
                     ForecastRecord(kArea, kToday, 2, 1)});
    EXPECT_EQ(3, m_pForecast->BussDataProc(strChanged));
    EXPECT_EQ(2, QueryInt(L"select count(*) from tWeatherForecast where modifyTime='untouched';"));
    EXPECT_EQ(L"天气1", QueryText(L"select weatherName from tWeatherForecast where dayNight='1';"));
    EXPECT_EQ(3, Rows());
    std::vector<struWeatherForecast> slots = m_pForecast->GetWeatherForecast();
    ASSERT_EQ(3u, slots.size());
    EXPECT_EQ(2, slots[1].forecastMessNo);
    EXPECT_EQ(1, slots[2].forecastMessNo);
}

TEST_F(ForecastTest, WhatEndsAReply) {
    ASSERT_EQ(3, m_pForecast->BussDataProc(Reply(3, 1)));
    Exec(L"update tWeatherForecast set modifyTime='untouched';");
    // A record of 780 characters or more (a field of its own would be cut at 259).
    std::wstring strPadded = ForecastRecord(kArea, kToday, 1, 9) + std::wstring(780, L'x');
    struct {
        const char* what;
        std::wstring reply;
        int nTaken;
    } cases[] = {
        {"a first record of area 0",
         JoinRecords({ForecastRecord(0, kToday, 0, 9), ForecastRecord(kArea, kToday, 1, 9)}), 0},
        {"a first record of area -99999", ForecastRecord(-99999, kToday, 0, 9), 0},
        {"an overlong second record", JoinRecords({ForecastRecord(kArea, kToday, 0, 1), strPadded}), 1},
        {"an empty reply", L"", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.nTaken, m_pForecast->BussDataProc(c.reply)) << c.what;
        EXPECT_EQ(static_cast<size_t>(c.nTaken), m_pForecast->GetWeatherForecast().size()) << c.what;
        EXPECT_EQ(3, QueryInt(L"select count(*) from tWeatherForecast where modifyTime='untouched';"))
            << c.what;
    }
}

TEST_F(ForecastTest, AFailedWriteKeepsItsSlotButCounts) {
    ASSERT_EQ(2, m_pForecast->BussDataProc(Reply(2, 1)));
    Exec(L"create trigger tFail before update on tWeatherForecast when new.dayNight='1' begin "
         L"select raise(abort,'x'); end;");
    EXPECT_EQ(2, m_pForecast->BussDataProc(Reply(2, 2)));
    std::vector<struWeatherForecast> slots = m_pForecast->GetWeatherForecast();
    ASSERT_EQ(2u, slots.size());
    EXPECT_EQ(2, slots[0].forecastMessNo);
    EXPECT_EQ(1, slots[1].forecastMessNo);
}

TEST_F(ForecastTest, TheKeysHoldOneRowEach) {
    const wchar_t* const inserts[] = {
        L"insert into tWeatherForecast (areaCodeNo, solarCalendar, dayNight) values (1, 20261219, '0');",
        L"insert into tLiveIndex (areaCodeNo, solarCalendar, indexID) values (1, 20261219, 'ct');",
    };
    for (const wchar_t* szInsert : inserts) {
        Exec(szInsert);
        std::string strError;
        EXPECT_FALSE(TryExec(szInsert, &strError));
        EXPECT_NE(std::string::npos, strError.find("UNIQUE")) << strError;
    }
}

TEST_F(ForecastTest, LoadingTakesTheEntriesFromTheLocalDateOn) {
    ASSERT_EQ(6, m_pForecast->BussDataProc(Reply(6, 1, 20261218))); // the 18th, 19th and 20th
    struct {
        const char* what;
        int nDay, nHour, nMinute;
        int nArea;
        size_t nCount;
        int nFirstDate;
    } cases[] = {
        {"the day of the first entries", 18, 12, 0, kArea, 6, 20261218},
        {"a day later: yesterday's are left", 19, 12, 0, kArea, 4, 20261219},
        // At UTC+8 the UTC date is still the 19th at 00:30 on the 20th.
        {"just after local midnight", 20, 0, 30, kArea, 2, 20261220},
        {"another area", 18, 12, 0, 101020100, 0, 0},
    };
    for (const auto& c : cases) {
        SetLocalTime(2026, 12, c.nDay, c.nHour, c.nMinute);
        EXPECT_EQ(0, m_pForecast->LoadFromDB(c.nArea)) << c.what;
        std::vector<struWeatherForecast> slots = m_pForecast->GetWeatherForecast();
        ASSERT_EQ(c.nCount, slots.size()) << c.what;
        if (c.nCount == 0)
            continue;
        EXPECT_EQ(c.nFirstDate, slots[0].solarCalendar) << c.what;
        EXPECT_EQ(L"0", slots[0].dayNight) << c.what;
        EXPECT_EQ(L"1", slots[1].dayNight) << c.what << ": ordered by date and day part";
        EXPECT_FALSE(slots[0].modifyTime.empty()) << c.what;
    }
}
