// The date and time helpers; see DateTimeHelper.h.
#include "core/DateTimeHelper.h"

#include "core/Clock.h"
#include "core/global.h"

#include <climits>
#include <cstring>

namespace {

const int kMonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                               {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// Divisible by 4: exact for 2000 to 2099.
bool IsLeap2000(int nYear) {
    return nYear % 4 == 0;
}

// Days from 1970-01-01 of a proleptic Gregorian date (any year).
long long CivilDays(long long y, int m, int d) {
    y -= m <= 2;
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yoe = y - era * 400;
    long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

long long CivilDaysOfInt(int nDate) {
    return CivilDays(nDate / 10000, nDate % 10000 / 100, nDate % 100);
}

const long long kDays1979 = CivilDays(1979, 1, 1);

// Week number of a day counted from 1979-01-01 (a Monday: d = 2).
int WeekNoOfDays(long long nDays) {
    const int d = 2;
    if (nDays >= 8 - d)
        return static_cast<int>((nDays + d - 8) / 7 + 2);
    return 1;
}

// A fixed-width decimal group of the text, or -1 when it is not all digits.
int Group(const char* sz, int nAt, int nLen) {
    char szGroup[8] = {};
    memcpy(szGroup, sz + nAt, nLen);
    if (!IsDigitStr(szGroup))
        return -1;
    int n = 0;
    for (int i = 0; i < nLen; ++i)
        n = n * 10 + (szGroup[i] - '0');
    return n;
}

SYSTEMTIME Now() {
    return GetClock()->LocalTime();
}

} // namespace

bool IsDigitStr(const char* sz) {
    if (!sz)
        return false;
    size_t nLen = strnlen(sz, 1025);
    if (nLen > 1024)
        return false;
    for (size_t i = 0; i < nLen; ++i)
        if (sz[i] < '0' || sz[i] > '9')
            return false;
    return true;
}

int GetDayNum2000(const SYSTEMTIME& st) {
    if (st.wYear < 2000 || st.wYear > 2099 || st.wMonth < 1 || st.wMonth > 12)
        return -1;
    const int* pDays = kMonthDays[IsLeap2000(st.wYear) ? 1 : 0];
    int nDays = st.wDay - 1;
    for (int m = 1; m < st.wMonth; ++m)
        nDays += pDays[m - 1];
    for (int y = 2000; y < st.wYear; ++y)
        nDays += IsLeap2000(y) ? 366 : 365;
    return nDays;
}

int GetHourNum2000(const SYSTEMTIME& st) {
    int nDays = GetDayNum2000(st);
    return nDays < 0 ? nDays : nDays * 24 + st.wHour;
}

int GetMinuteNum2000(const SYSTEMTIME& st) {
    int nHours = GetHourNum2000(st);
    return nHours < 0 ? nHours : nHours * 60 + st.wMinute;
}

int GetSecondNum2000(const SYSTEMTIME& st) {
    int nMinutes = GetMinuteNum2000(st);
    if (nMinutes < 0)
        return nMinutes;
    long long nSeconds = static_cast<long long>(nMinutes) * 60 + st.wSecond;
    return nSeconds > INT_MAX ? -1 : static_cast<int>(nSeconds);
}

bool ParseDateTimeStr(const char* szText, SYSTEMTIME& st) {
    if (!szText)
        return false;
    size_t nLen = strlen(szText);
    bool bTime = nLen == 19 || nLen == 23, bMillis = nLen == 23;
    if (nLen < 10 || szText[4] != '-' || szText[7] != '-')
        return false;
    if (bTime && (szText[10] != ' ' || szText[13] != ':' || szText[16] != ':'))
        return false;
    if (bMillis && szText[19] != '.')
        return false;
    int nYear = Group(szText, 0, 4), nMonth = Group(szText, 5, 2), nDay = Group(szText, 8, 2);
    int nHour = bTime ? Group(szText, 11, 2) : 0, nMinute = bTime ? Group(szText, 14, 2) : 0;
    int nSecond = bTime ? Group(szText, 17, 2) : 0, nMillis = bMillis ? Group(szText, 20, 3) : 0;
    if (nYear < 2000 || nYear > 2099 || nMonth < 1 || nMonth > 12)
        return false;
    if (nDay < 1 || nDay > kMonthDays[IsLeap2000(nYear) ? 1 : 0][nMonth - 1])
        return false;
    if (nHour < 0 || nHour > 23 || nMinute < 0 || nMinute > 59 || nSecond < 0 || nSecond > 59)
        return false;
    if (nMillis < 0 || nMillis > 999)
        return false;
    SYSTEMTIME parsed{};
    parsed.wYear = static_cast<WORD>(nYear);
    parsed.wMonth = static_cast<WORD>(nMonth);
    parsed.wDay = static_cast<WORD>(nDay);
    parsed.wHour = static_cast<WORD>(nHour);
    parsed.wMinute = static_cast<WORD>(nMinute);
    parsed.wSecond = static_cast<WORD>(nSecond);
    parsed.wMilliseconds = static_cast<WORD>(nMillis);
    parsed.wDayOfWeek = static_cast<WORD>((GetDayNum2000(parsed) + 6) % 7); // 2000-01-01 was a Saturday
    st = parsed;
    return true;
}

bool DateDiffSysTime(const char* szUnit, const SYSTEMTIME& from, const SYSTEMTIME& to, int& nOut) {
    int (*pfnCount)(const SYSTEMTIME&) = nullptr;
    if (!szUnit)
        return false;
    if (!strcmp(szUnit, "day") || !strcmp(szUnit, "dd"))
        pfnCount = &GetDayNum2000;
    else if (!strcmp(szUnit, "hour") || !strcmp(szUnit, "hh"))
        pfnCount = &GetHourNum2000;
    else if (!strcmp(szUnit, "minute") || !strcmp(szUnit, "mm"))
        pfnCount = &GetMinuteNum2000;
    else if (!strcmp(szUnit, "second") || !strcmp(szUnit, "ss"))
        pfnCount = &GetSecondNum2000;
    else
        return false;
    int nFrom = pfnCount(from), nTo = pfnCount(to);
    if (nFrom < 0 || nTo < 0)
        return false;
    nOut = nTo - nFrom;
    return true;
}

int DateDiffStr(const wchar_t* szUnit, const wchar_t* szFrom, const wchar_t* szTo) {
    SYSTEMTIME from, to;
    if (!szFrom || !ParseDateTimeStr(WideToCodePage(szFrom).c_str(), from))
        return DATEDIFF_BAD_FROM;
    if (!szTo || !ParseDateTimeStr(WideToCodePage(szTo).c_str(), to))
        return DATEDIFF_BAD_TO;
    int nDiff = 0;
    if (!szUnit || !DateDiffSysTime(WideToCodePage(szUnit).c_str(), from, to, nDiff))
        return DATEDIFF_FAILED;
    return nDiff;
}

std::wstring FormatSysTime(const SYSTEMTIME& st) {
    wchar_t sz[64];
    swprintf(sz, 64, L"%04d-%02d-%02d %02d:%02d:%02d.%03d", st.wYear, st.wMonth, st.wDay, st.wHour,
             st.wMinute, st.wSecond, st.wMilliseconds);
    return sz;
}

std::wstring GetCurTimeStr() {
    return FormatSysTime(Now());
}

std::wstring GetCurDateTimeStr() {
    SYSTEMTIME st = Now();
    wchar_t sz[64];
    swprintf(sz, 64, L"%04d-%02d-%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
             st.wSecond);
    return sz;
}

int GetCurDateInt() {
    SYSTEMTIME st = Now();
    return st.wYear * 10000 + st.wMonth * 100 + st.wDay;
}

int GetCurTimeInt() {
    SYSTEMTIME st = Now();
    return st.wHour * 100 + st.wMinute;
}

int GetCurYear() {
    return Now().wYear;
}
int GetCurMonth() {
    return Now().wMonth;
}
int GetCurDay() {
    return Now().wDay;
}

int GetCurWeekDay() {
    int nDay = Now().wDayOfWeek;
    return nDay == 0 ? 7 : nDay;
}

int AddMinuteInt(int nA, int nB) {
    int nMinutes = (nA / 100) * 60 + nA % 100 + (nB / 100) * 60 + nB % 100;
    return (nMinutes % 1440) / 60 * 100 + (nMinutes % 1440) % 60;
}

int GetAgeByIntDate(int nFrom, int nTo) {
    return nTo / 10000 - nFrom / 10000 - (nTo % 10000 < nFrom % 10000 ? 1 : 0);
}

int GetMonthDiffIntDate(int nFrom, int nTo) {
    int nYearFrom = nFrom / 10000, nYearTo = nTo / 10000;
    int nMonthFrom = nFrom % 10000 / 100, nMonthTo = nTo % 10000 / 100;
    if (nYearFrom == nYearTo)
        return nMonthTo - nMonthFrom;
    if (nYearTo < nYearFrom)
        return 0;
    return (nYearTo - nYearFrom) * 12 + (nMonthTo - nMonthFrom) + 1;
}

int DayDiffIntDate(int nFrom, int nTo) {
    return static_cast<int>(CivilDaysOfInt(nTo) - CivilDaysOfInt(nFrom));
}

int GetWeekNo1979(time_t t) {
    struct tm local {};
    if (localtime_s(&local, &t) != 0)
        return 1;
    return WeekNoOfDays(CivilDays(local.tm_year + 1900LL, local.tm_mon + 1, local.tm_mday) - kDays1979);
}

int WeekDiffIntDate(int nFrom, int nTo) {
    return WeekNoOfDays(CivilDaysOfInt(nTo) - kDays1979) - WeekNoOfDays(CivilDaysOfInt(nFrom) - kDays1979);
}

int GetDiffIntDate(int nFrom, int nTo, int nType) {
    switch (nType) {
    case 1:
        return nTo / 10000 - nFrom / 10000;
    case 2:
        return GetMonthDiffIntDate(nFrom, nTo);
    case 3:
        return DayDiffIntDate(nFrom, nTo);
    case 4:
        return WeekDiffIntDate(nFrom, nTo);
    default:
        return -1;
    }
}

int IntPow(int nBase, int n) {
    // 32-bit wrap-around as the value scaling expects; unsigned to keep it defined.
    unsigned int nResult = 1;
    for (int i = 0; i < n; ++i)
        nResult *= static_cast<unsigned int>(nBase);
    return static_cast<int>(nResult);
}
