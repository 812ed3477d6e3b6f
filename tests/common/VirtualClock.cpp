// The tests' virtual clock; see VirtualClock.h.
#include "tests/common/VirtualClock.h"

CVirtualClock::CVirtualClock(uint64_t nStartTick) : m_nTick(nStartTick) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    SetLocalTime(now);
}

void CVirtualClock::SetLocalTime(const SYSTEMTIME& time) {
    FILETIME file;
    SystemTimeToFileTime(&time, &file);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nBaseFileTime = (static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
    m_nBaseTick = m_nTick.load();
}

SYSTEMTIME CVirtualClock::LocalTime() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ULONGLONG value = m_nBaseFileTime + (m_nTick.load() - m_nBaseTick) * 10000ULL;
    FILETIME file;
    file.dwLowDateTime = static_cast<DWORD>(value);
    file.dwHighDateTime = static_cast<DWORD>(value >> 32);
    SYSTEMTIME time;
    FileTimeToSystemTime(&file, &time);
    return time;
}

void CVirtualClock::SleepMs(DWORD ms) {
    Sleep(0);
    Advance(ms);
}

void CVirtualClock::Advance(uint64_t ms) { m_nTick += ms; }

SYSTEMTIME LocalTimeOf(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond, int nMillis) {
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(nYear);
    t.wMonth = static_cast<WORD>(nMonth);
    t.wDay = static_cast<WORD>(nDay);
    t.wHour = static_cast<WORD>(nHour);
    t.wMinute = static_cast<WORD>(nMinute);
    t.wSecond = static_cast<WORD>(nSecond);
    t.wMilliseconds = static_cast<WORD>(nMillis);
    return t;
}
