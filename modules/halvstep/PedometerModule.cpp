// The pedometer's device module; see PedometerModule.h.
#include "modules/halvstep/PedometerModule.h"

#include "modules/shared/ModuleClock.h"
#include "modules/shared/ModuleInterface.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const struElementAttribute g_pedoElements[] = {
    {"pedoNumberOfSteps", {1, 1000, 100, 0, 0}},
    {"pedoCalorieExpenditure", {1, 1000, 100, 0, 0}},
    {"pedoValidTime", {1, 1000, 100, 0, 0}},
};

const int PEDO_VENDOR_ID = 0x1130;
const int PEDO_PRODUCT_ID = 0x0202;
const DWORD WRITE_TIMEOUT_MS = 100;
const DWORD READ_TIMEOUT_MS = 200;
const int WRITE_TRIES = 10;
const int READ_TRIES = 30;
const int BLOCK_TRIES = 30;
const DWORD BLOCK_RETRY_SLEEP_MS = 10;
const WORD FIRST_BLOCK_ADDRESS = 0x9000;
const int BLOCK_STEP = 0x800;
const int DAY_STEP = 0x1000;

// Which figure of a day an element id names; -1 when none. The history uses
// the element table's ids; the latest value also answers the older ids.
enum { FIGURE_STEPS, FIGURE_CALORIES, FIGURE_ACTIVE_TIME };
int FigureOf(const std::string& strID, bool bOlderIDs) {
    if (strID == "pedoNumberOfSteps")
        return FIGURE_STEPS;
    if (strID == "pedoCalorieExpenditure" || (bOlderIDs && strID == "pedoHeat"))
        return FIGURE_CALORIES;
    if (strID == "pedoValidTime" || (bOlderIDs && strID == "pedoTime"))
        return FIGURE_ACTIVE_TIME;
    return -1;
}

int Figure(const struPedoDayData& day, int nFigure) {
    if (nFigure == FIGURE_STEPS)
        return day.steps;
    if (nFigure == FIGURE_CALORIES)
        return day.calories;
    return day.activeTime;
}

bool IsBcd(BYTE b) {
    return (b >> 4) <= 9 && (b & 0x0F) <= 9;
}

int Today() {
    SYSTEMTIME now = GetModuleClock()->LocalTime();
    return now.wYear * 10000 + now.wMonth * 100 + now.wDay;
}

// "%d-%d-%d" as yyyymmdd; 0 (every day) when nothing could be read or the date
// lies outside 2000-01-01 to 2100-01-01.
int ParseFromDate(const char* pszFromDate) {
    int nYear = 0, nMonth = 0, nDay = 0;
    if (!pszFromDate || sscanf(pszFromDate, "%d-%d-%d", &nYear, &nMonth, &nDay) < 1)
        return 0;
    long long nDate = nYear * 10000LL + nMonth * 100LL + nDay;
    if (nDate < 20000101 || nDate > 21000101)
        return 0;
    return static_cast<int>(nDate);
}

} // namespace

int CPedometerModule::InitModule() {
    std::lock_guard<std::mutex> initLock(m_initLock);
    if (m_nState == MODULE_STATE_INIT)
        return 0;
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_days.empty()) {
        try {
            m_days.assign(PEDO_DAY_COUNT, struPedoDayData{GetModuleClock()->Tick64(), -1, 0, 0, 0});
        } catch (const std::bad_alloc&) {
            return -1;
        }
    }
    if (!m_pHIDClass) {
        m_pHIDClass.reset(new (std::nothrow) CHIDClass(PEDO_PRODUCT_ID, PEDO_VENDOR_ID));
        if (!m_pHIDClass) {
            std::vector<struPedoDayData>().swap(m_days);
            return -3;
        }
    }
    m_nState = MODULE_STATE_INIT;
    return 0;
}

int CPedometerModule::GetElementAttribute(const char* pszElementID, int nAttribute, char* pszOut) const {
    return GetTableAttribute(g_pedoElements, 3, pszElementID, nAttribute, pszOut);
}

std::vector<WORD> CPedometerModule::BlockAddresses() {
    std::vector<WORD> addresses;
    int nAddress = FIRST_BLOCK_ADDRESS;
    for (int nDay = 0; nDay < PEDO_DAY_COUNT; ++nDay) {
        if (nDay > 0)
            nAddress += DAY_STEP;
        for (int nBlock = 0; nBlock < PEDO_BLOCKS_PER_DAY; ++nBlock) {
            if (nBlock > 0)
                nAddress += BLOCK_STEP;
            // The device's memory wraps from 0xF800 to 0x0001, not to 0x0000.
            if (nAddress > 0xFFFF)
                nAddress = nAddress - 0x10000 + 1;
            addresses.push_back(static_cast<WORD>(nAddress));
        }
    }
    return addresses;
}

struPedoCommand CPedometerModule::MakeBlockCommand(WORD nAddress) {
    return struPedoCommand{{0x55, 0x53, 0x42, 0x43, static_cast<BYTE>(nAddress & 0xFF),
                            static_cast<BYTE>(nAddress >> 8), PEDO_BLOCK_SIZE, 0x01}};
}

int CPedometerModule::BcdToInt(const BYTE* pBytes, int n) {
    int nFirst = (pBytes[0] >> 4) * 10 + (pBytes[0] & 0x0F);
    if (n == 1)
        return nFirst;
    return nFirst + 100 * BcdToInt(pBytes + 1, 1);
}

bool CPedometerModule::DecodeDayRecord(const BYTE* pRecord, struPedoDayData* pDay) {
    static const int usedBytes[] = {0, 1, 2, 6, 7, 15, 16, 22, 23};
    for (int nByte : usedBytes)
        if (!IsBcd(pRecord[nByte]))
            return false;
    int nDay = BcdToInt(pRecord, 1), nMonth = BcdToInt(pRecord + 1, 1),
        nYear = 2000 + BcdToInt(pRecord + 2, 1);
    if (nDay < 1 || nDay > 31 || nMonth < 1 || nMonth > 12)
        return false;
    pDay->date = nYear * 10000 + nMonth * 100 + nDay;
    pDay->steps = BcdToInt(pRecord + 6, 2);
    pDay->calories = BcdToInt(pRecord + 15, 2);
    pDay->activeTime = BcdToInt(pRecord + 22, 2);
    return true;
}

// One request and reply, with the module lock held: the reply's byte count,
// -1 when the device is absent or no write went out, -2 when no reply came.
int CPedometerModule::DevCommand(const BYTE* pCommand, int n, BYTE* pReply, int* pLength) {
    if (!m_pHIDClass || !m_pHIDClass->OpenDevice())
        return -1;
    bool bWritten = false;
    for (int i = 0; i < WRITE_TRIES && !bWritten; ++i)
        bWritten = m_pHIDClass->WriteReport(pCommand, n, WRITE_TIMEOUT_MS) == 1;
    if (!bWritten)
        return -1;
    for (int i = 0; i < READ_TRIES; ++i) {
        int nBytes = m_pHIDClass->ReadReport(pReply, PEDO_BLOCK_SIZE, READ_TIMEOUT_MS);
        if (nBytes > 0) {
            if (pLength)
                *pLength = nBytes;
            return nBytes;
        }
    }
    return -2;
}

bool CPedometerModule::ReadBlock(WORD nAddress, BYTE* pBlock) {
    struPedoCommand command = MakeBlockCommand(nAddress);
    for (int nTry = 0; nTry < BLOCK_TRIES; ++nTry) {
        int nLength = 0;
        if (DevCommand(command.bytes, sizeof command.bytes, pBlock, &nLength) == PEDO_BLOCK_SIZE)
            return true;
        GetModuleClock()->SleepMs(BLOCK_RETRY_SLEEP_MS);
    }
    return false;
}

// Re-reads the eight days into the table, with the module lock held: 8 ok,
// -1 no table, -2 a block did not arrive (the days read so far stay).
int CPedometerModule::ReadDevHisData() {
    if (m_days.empty())
        return -1;
    uint64_t nNow = GetModuleClock()->Tick64();
    for (struPedoDayData& day : m_days)
        day = struPedoDayData{nNow, -1, 0, 0, 0};
    std::vector<WORD> addresses = BlockAddresses();
    for (int nDay = 0; nDay < PEDO_DAY_COUNT; ++nDay) {
        BYTE record[PEDO_BLOCKS_PER_DAY * PEDO_BLOCK_SIZE];
        for (int nBlock = 0; nBlock < PEDO_BLOCKS_PER_DAY; ++nBlock) {
            if (!ReadBlock(addresses[nDay * PEDO_BLOCKS_PER_DAY + nBlock], record + nBlock * PEDO_BLOCK_SIZE))
                return -2;
        }
        struPedoDayData day{};
        if (DecodeDayRecord(record, &day))
            PutDay(day);
    }
    return PEDO_DAY_COUNT;
}

// Puts a day into the date-sorted table: onto an empty slot or the slot of
// the same date, or in front of the first later date (the last slot drops out).
void CPedometerModule::PutDay(const struPedoDayData& day) {
    for (size_t i = 0; i < m_days.size(); ++i) {
        if (m_days[i].date != -1 && m_days[i].date < day.date)
            continue;
        if (m_days[i].date > day.date) {
            for (size_t j = m_days.size() - 1; j > i; --j)
                m_days[j] = m_days[j - 1];
        }
        m_days[i] = day;
        m_days[i].tick = GetModuleClock()->Tick64();
        return;
    }
}

// The newest day's figures, with the module lock held: 0, or -1 when the
// device read fails or the newest day is not today.
int CPedometerModule::ReadDevLastData(int* pSteps, int* pCalories, int* pActiveTime) {
    if (ReadDevHisData() < 0)
        return -1;
    for (size_t i = m_days.size(); i-- > 0;) {
        if (m_days[i].date == -1)
            continue;
        if (m_days[i].date != Today())
            return -1;
        *pSteps = m_days[i].steps;
        *pCalories = m_days[i].calories;
        *pActiveTime = m_days[i].activeTime;
        return 0;
    }
    return -1;
}

int CPedometerModule::ReadModuleData(const char* pRequest, char* pAnswer) {
    if (!pRequest || !pAnswer)
        return -1;
    std::string strID;
    char cMode = 0;
    if (!ParseModuleRequest(pRequest, &strID, &cMode))
        return -1;
    if (cMode != MODULE_MODE_LATEST && cMode != MODULE_MODE_AVERAGE)
        return -1;
    int nFigure = FigureOf(strID, true);
    if (nFigure < 0)
        return -1;
    int figures[3];
    {
        std::unique_lock<std::mutex> lock(m_lock, std::try_to_lock);
        if (!lock.owns_lock())
            return -1; // busy: another request is using the device
        if (ReadDevLastData(&figures[FIGURE_STEPS], &figures[FIGURE_CALORIES],
                            &figures[FIGURE_ACTIVE_TIME]) != 0)
            return -1;
    }
    WriteModuleAnswer(pAnswer, figures[nFigure], static_cast<uint32_t>(GetModuleClock()->Tick64()));
    return 0;
}

int CPedometerModule::ReadModuleHisData(const char* pszElementID, const char* pszFromDate, char* pszOut,
                                        int nSize) {
    if (!pszElementID || !pszOut || nSize <= 0)
        return -1;
    std::unique_lock<std::mutex> lock(m_lock, std::try_to_lock);
    if (!lock.owns_lock() || ReadDevHisData() < 0)
        return -1; // busy (another request is using the device) or the read failed
    int nFrom = ParseFromDate(pszFromDate);
    int nToday = Today();
    int nFigure = FigureOf(pszElementID, false);
    pszOut[0] = '\0';
    size_t nUsed = 0;
    int nRecords = 0;
    for (const struPedoDayData& day : m_days) {
        if (nFigure < 0)
            break;
        if (day.date == -1)
            continue; // an empty slot is no day
        if (nFrom != 0 && day.date <= nFrom && day.date != nToday)
            continue;
        char szDate[16], szRecord[64];
        snprintf(szDate, sizeof szDate, "%d-%02d-%02d", day.date / 10000, (day.date / 100) % 100,
                 day.date % 100);
        int nLength = snprintf(szRecord, sizeof szRecord, "%s%c%d%c%s%c%c", szDate, '|', Figure(day, nFigure),
                               '|', szDate, '|', '`');
        if (nUsed + nLength + 1 > static_cast<size_t>(nSize))
            break;
        memcpy(pszOut + nUsed, szRecord, nLength + 1);
        nUsed += nLength;
        ++nRecords;
    }
    return nRecords;
}

std::vector<struPedoDayData> CPedometerModule::GetDayTable() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_days;
}
