// The date and time helpers as tables of cases.
#include "ui/DateTimeHelper.h"
#include "tests/common/VirtualClock.h"

#include <gtest/gtest.h>

namespace {

TEST(DateTime, DayCountsFrom2000) {
    const struct {
        SYSTEMTIME st;
        int nDays;
    } kCases[] = {{LocalTimeOf(2000, 1, 1), 0},    {LocalTimeOf(2000, 3, 1), 60},
                  {LocalTimeOf(2001, 1, 1), 366},  {LocalTimeOf(2099, 12, 31), 36524},
                  {LocalTimeOf(1999, 12, 31), -1}, {LocalTimeOf(2100, 1, 1), -1},
                  {LocalTimeOf(2012, 0, 1), -1},   {LocalTimeOf(2012, 13, 1), -1}};
    for (const auto& c : kCases)
        EXPECT_EQ(GetDayNum2000(c.st), c.nDays) << c.st.wYear << "-" << c.st.wMonth << "-" << c.st.wDay;
    EXPECT_EQ(GetHourNum2000(LocalTimeOf(2000, 1, 2, 3)), 27);
    EXPECT_EQ(GetMinuteNum2000(LocalTimeOf(2000, 1, 1, 1, 5)), 65);
    EXPECT_EQ(GetSecondNum2000(LocalTimeOf(2000, 1, 1, 0, 1, 7)), 67);
    EXPECT_EQ(GetSecondNum2000(LocalTimeOf(2068, 1, 19, 3, 14, 7)), 2147483647);
    EXPECT_LT(GetSecondNum2000(LocalTimeOf(2068, 1, 19, 3, 14, 8)), 0) << "beyond 32 bits";
    EXPECT_EQ(GetMinuteNum2000(LocalTimeOf(1999, 1, 1)), -1);
}

TEST(DateTime, ParseDateTimeStr) {
    const struct {
        const char* szText;
        bool bOk;
        SYSTEMTIME st;
    } kCases[] = {
        {"2012-02-29 00:00:00", true, LocalTimeOf(2012, 2, 29)},
        {"2012-03-05 12:30:45.678", true, LocalTimeOf(2012, 3, 5, 12, 30, 45, 678)},
        {"2012-03-05 12:30", true, LocalTimeOf(2012, 3, 5)}, // other length: the date only
        {"2012-03-05", true, LocalTimeOf(2012, 3, 5)},
        {"2013-02-29 00:00:00", false, {}},
        {"2012-13-01 00:00:00", false, {}},
        {"2012-1-05 00:00:00", false, {}},
        {"2012-00-05", false, {}},
        {"1999-12-31", false, {}},
        {"2012-03-05 24:00:00", false, {}},
        {"2012-03-05 23:60:00", false, {}},
        {"2012-03-05 23:59:60", false, {}},
        {"2012-03-05 23:59:59,123", false, {}},
        {"2012-03-05T23:59:59", false, {}},
        {"2012-03-0", false, {}}, // shorter than a date
        {"2012-0a-05", false, {}},
        {"", false, {}},
    };
    for (const auto& c : kCases) {
        SYSTEMTIME st = LocalTimeOf(1990, 1, 1, 1, 1, 1, 1);
        SYSTEMTIME untouched = st;
        EXPECT_EQ(ParseDateTimeStr(c.szText, st), c.bOk) << c.szText;
        const SYSTEMTIME& expected = c.bOk ? c.st : untouched;
        EXPECT_EQ(FormatSysTime(st), FormatSysTime(expected)) << c.szText;
    }
    SYSTEMTIME st;
    ASSERT_TRUE(ParseDateTimeStr("2000-01-01", st));
    EXPECT_EQ(st.wDayOfWeek, 6);
    ASSERT_TRUE(ParseDateTimeStr("2000-01-02", st));
    EXPECT_EQ(st.wDayOfWeek, 0);
    ASSERT_TRUE(ParseDateTimeStr("2026-12-19 08:00:00", st));
    EXPECT_EQ(st.wDayOfWeek, 6);
    EXPECT_TRUE(IsDigitStr(""));
    EXPECT_FALSE(IsDigitStr(std::string(1025, '1').c_str()));
    EXPECT_TRUE(IsDigitStr(std::string(1024, '1').c_str()));
}

TEST(DateTime, Differences) {
    const struct {
        const char* szUnit;
        SYSTEMTIME from, to;
        bool bOk;
        int nDiff;
    } kCases[] = {
        {"minute", LocalTimeOf(2012, 1, 1, 23, 59), LocalTimeOf(2012, 1, 2, 0, 1), true, 2},
        {"mm", LocalTimeOf(2012, 1, 2, 0, 1), LocalTimeOf(2012, 1, 1, 23, 59), true, -2},
        {"hour", LocalTimeOf(2012, 1, 1, 10, 59), LocalTimeOf(2012, 1, 1, 11, 0), true, 1},
        {"hh", LocalTimeOf(2012, 1, 1, 10, 0), LocalTimeOf(2012, 1, 2, 10, 0), true, 24},
        {"day", LocalTimeOf(2012, 2, 28, 23, 59), LocalTimeOf(2012, 3, 1), true, 2},
        {"dd", LocalTimeOf(2000, 1, 1), LocalTimeOf(2099, 12, 31), true, 36524},
        {"second", LocalTimeOf(2012, 1, 1), LocalTimeOf(2012, 1, 1, 0, 1), true, 60},
        {"Minute", LocalTimeOf(2012, 1, 1), LocalTimeOf(2012, 1, 1), false, 0},
        {"week", LocalTimeOf(2012, 1, 1), LocalTimeOf(2012, 1, 1), false, 0},
        {"day", LocalTimeOf(1999, 1, 1), LocalTimeOf(2012, 1, 1), false, 0},
        {"second", LocalTimeOf(2012, 1, 1), LocalTimeOf(2070, 1, 1), false, 0},
    };
    for (const auto& c : kCases) {
        int nDiff = 12345;
        EXPECT_EQ(DateDiffSysTime(c.szUnit, c.from, c.to, nDiff), c.bOk) << c.szUnit;
        EXPECT_EQ(nDiff, c.bOk ? c.nDiff : 12345) << c.szUnit;
    }
}

TEST(DateTime, DateDiffStr) {
    const struct {
        const wchar_t *szUnit, *szFrom, *szTo;
        int nExpected;
    } kCases[] = {
        {L"ss", L"2012-01-01 00:00:00", L"2012-01-01 00:01:00", 60},
        {L"minute", L"2012-01-01 00:00:00.000", L"2012-01-01 01:00:00.999", 60},
        {L"ss", L"garbage", L"garbage", DATEDIFF_BAD_FROM},
        {L"ss", L"2012-01-01 00:00:00", L"2012-02-30", DATEDIFF_BAD_TO},
        {L"years", L"2012-01-01", L"2012-01-02", DATEDIFF_FAILED},
        {L"ss", L"2012-01-01", L"2099-01-02", DATEDIFF_FAILED},
        {L"dd", L"2012-01-01 and a long tail of text that goes on and on beyond the eighty-seven characters",
         L"2012-01-11", 10},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(DateDiffStr(c.szUnit, c.szFrom, c.szTo), c.nExpected) << c.szFrom;
}

TEST(DateTime, IntegerDates) {
    const struct {
        int nA, nB, nSum;
    } kMinutes[] = {{2330, 45, 15}, {1200, 1200, 0}, {0, 0, 0}, {2359, 1, 0}, {830, 130, 1000}};
    for (const auto& c : kMinutes)
        EXPECT_EQ(AddMinuteInt(c.nA, c.nB), c.nSum) << c.nA << "+" << c.nB;

    EXPECT_EQ(GetAgeByIntDate(19800615, 20100615), 30);
    EXPECT_EQ(GetAgeByIntDate(19800615, 20100614), 29);
    EXPECT_EQ(GetMonthDiffIntDate(20100115, 20120310), 27);
    EXPECT_EQ(GetMonthDiffIntDate(20100115, 20101231), 11);
    EXPECT_EQ(GetMonthDiffIntDate(20120115, 20100310), 0);

    const struct {
        int nFrom, nTo, nDays;
    } kDays[] = {{20120101, 20120102, 1},     {20120228, 20120301, 2}, {20120301, 20120228, -2},
                 {19700101, 20000101, 10957}, {19600101, 19600102, 1},  // before 1970 too
                 {20120310, 20120312, 2},     {20121103, 20121105, 2}}; // daylight-saving weekends elsewhere
    for (const auto& c : kDays)
        EXPECT_EQ(DayDiffIntDate(c.nFrom, c.nTo), c.nDays) << c.nFrom << ">" << c.nTo;

    EXPECT_EQ(GetDiffIntDate(20101231, 20110101, 1), 1);
    EXPECT_EQ(GetDiffIntDate(20100115, 20120310, 2), 27);
    EXPECT_EQ(GetDiffIntDate(20120101, 20120111, 3), 10);
    EXPECT_EQ(GetDiffIntDate(19790106, 19790107, 4), 1);
    EXPECT_EQ(GetDiffIntDate(20120101, 20120111, 5), -1);
}

time_t LocalMidnight(int y, int m, int d) {
    struct tm t {};
    t.tm_year = y - 1900;
    t.tm_mon = m - 1;
    t.tm_mday = d;
    t.tm_hour = 12; // noon: never shifted to another day by daylight saving
    t.tm_isdst = -1;
    return mktime(&t);
}

TEST(DateTime, WeekNumbers) {
    const struct {
        int y, m, d, nWeek;
    } kCases[] = {{1979, 1, 1, 1},  {1979, 1, 6, 1},  {1979, 1, 7, 2},
                  {1979, 1, 13, 2}, {1979, 1, 14, 3}, {2012, 1, 1, 1723}};
    for (const auto& c : kCases)
        EXPECT_EQ(GetWeekNo1979(LocalMidnight(c.y, c.m, c.d)), c.nWeek) << c.y << c.m << c.d;
    EXPECT_EQ(WeekDiffIntDate(19790106, 19790107), 1);
    EXPECT_EQ(WeekDiffIntDate(20121230, 20130105), 0) << "one week Sunday to Saturday";
    EXPECT_EQ(WeekDiffIntDate(20130105, 20130106), 1);
}

TEST(DateTime, CurrentTimeFromTheClock) {
    CScopedVirtualClock clock;
    clock->SetLocalTime(LocalTimeOf(2026, 12, 20, 7, 5, 9, 42)); // a Sunday
    EXPECT_EQ(GetCurWeekDay(), 7);
    EXPECT_EQ(GetCurDateInt(), 20261220);
    EXPECT_EQ(GetCurTimeInt(), 705);
    EXPECT_EQ(GetCurYear(), 2026);
    EXPECT_EQ(GetCurMonth(), 12);
    EXPECT_EQ(GetCurDay(), 20);
    EXPECT_EQ(GetCurTimeStr(), L"2026-12-20 07:05:09.042");
    clock->SetLocalTime(LocalTimeOf(2026, 12, 21)); // a Monday
    EXPECT_EQ(GetCurWeekDay(), 1);
}

TEST(DateTime, IntPow) {
    const struct {
        int nBase, n, nResult;
    } kCases[] = {{10, 0, 1}, {10, -2, 1}, {10, 1, 10}, {10, 3, 1000}, {2, 31, INT_MIN}, {-3, 3, -27}};
    for (const auto& c : kCases)
        EXPECT_EQ(IntPow(c.nBase, c.n), c.nResult) << c.nBase << "^" << c.n;
}

} // namespace
