// The date and time helpers for the program's three forms: the system time
// record (local time), integer dates yyyymmdd and times of day hhmm, and
// time-stamp texts "YYYY-MM-DD hh:mm:ss.mmm". Their core is a count of days
// from 2000-01-01 for the years 2000 to 2099, on which the minute
// differences of the watch thread, the alerts and the test reminders rest.
// The integer-date helpers count calendar dates, so a daylight-saving
// change never gains or loses a day. All functions are pure apart from
// reading the clock (GetClock) and may be called from any thread.
#pragma once

#include <windows.h>

#include <ctime>
#include <string>

// The failure answers of DateDiffStr.
enum {
    DATEDIFF_BAD_FROM = -99999999,
    DATEDIFF_BAD_TO = -99999998,
    DATEDIFF_FAILED = -99999997,
};

// True when the text has at most 1024 characters, all '0' to '9' (empty: true).
bool IsDigitStr(const char* sz);

// Days since 2000-01-01, or -1 outside the years 2000 to 2099 or months 1 to 12.
int GetDayNum2000(const SYSTEMTIME& st);
// Hour, minute and second counts on the day count; negative when it is, or
// (seconds) when the count does not fit in 32 bits.
int GetHourNum2000(const SYSTEMTIME& st);
int GetMinuteNum2000(const SYSTEMTIME& st);
int GetSecondNum2000(const SYSTEMTIME& st);

// Parses "YYYY-MM-DD hh:mm:ss.mmm", "YYYY-MM-DD hh:mm:ss", or (any other
// length of at least 10) the date "YYYY-MM-DD" at midnight. The record,
// with its day of the week, is written only on success.
bool ParseDateTimeStr(const char* szText, SYSTEMTIME& st);
// nOut = count(to) - count(from) in the unit "day"/"dd", "hour"/"hh",
// "minute"/"mm" or "second"/"ss"; false for another unit or a time outside
// the counts' range.
bool DateDiffSysTime(const char* szUnit, const SYSTEMTIME& from, const SYSTEMTIME& to, int& nOut);
// The same on two time-stamp texts; DATEDIFF_BAD_FROM, DATEDIFF_BAD_TO or
// DATEDIFF_FAILED on failure.
int DateDiffStr(const wchar_t* szUnit, const wchar_t* szFrom, const wchar_t* szTo);

// "%04d-%02d-%02d %02d:%02d:%02d.%03d"
std::wstring FormatSysTime(const SYSTEMTIME& st);
std::wstring GetCurTimeStr();
// The local time now as "%04d-%02d-%02d %02d:%02d:%02d" (the database's times).
std::wstring GetCurDateTimeStr();
int GetCurDateInt(); // yyyymmdd
int GetCurTimeInt(); // hhmm
int GetCurYear();
int GetCurMonth();
int GetCurDay();
// Monday 1 to Sunday 7.
int GetCurWeekDay();

// hhmm of (a + b) modulo one day.
int AddMinuteInt(int nA, int nB);
// Full years from one yyyymmdd to another.
int GetAgeByIntDate(int nFrom, int nTo);
// Months from one yyyymmdd to another: within a year the month difference;
// across years (years x 12 + months + 1); 0 when "to" lies in an earlier year.
int GetMonthDiffIntDate(int nFrom, int nTo);
// Calendar days from one yyyymmdd to another.
int DayDiffIntDate(int nFrom, int nTo);
// Week number of a calendar time: weeks run Sunday to Saturday, week 1 is
// 1979-01-01 to 1979-01-06; earlier times are week 1.
int GetWeekNo1979(time_t t);
int WeekDiffIntDate(int nFrom, int nTo);
// Type 1 years, 2 months, 3 days, 4 weeks; -1 for another type.
int GetDiffIntDate(int nFrom, int nTo, int nType);
// nBase multiplied n times into 1 (1 for n <= 0).
int IntPow(int nBase, int n);
