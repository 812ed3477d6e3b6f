// CPedometerModule: the pedometer's device module. The pedometer keeps its
// last eight days (date, steps, calories, active time) in its own memory; every
// value or history request reads all eight days through the device's
// block-read command into a table of eight day slots sorted by date and
// answers from it. There is no thread: the device is used only inside calls.
//
// Threads: the program calls in from its watch thread, its device-data threads
// and its UI thread. One module lock is held for a whole request (the 24 block
// exchanges, the table rewrite and the answer), so requests never interleave
// their device exchanges and table rewrites. A request that finds it held gets
// the busy answer (-1) at once instead of queuing: a silent device's request
// takes about 6 s, and no caller must wait behind it.
#pragma once

#include "modules/shared/HIDClass.h"
#include "modules/shared/ModuleInterface.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#define PEDO_DAY_COUNT 8
#define PEDO_BLOCKS_PER_DAY 3
#define PEDO_BLOCK_SIZE 8

// One day slot; date -1 marks an empty slot.
struct struPedoDayData {
    uint64_t tick;
    int date; // yyyymmdd
    int steps;
    int calories;
    int activeTime;
};

// The request for one 8-byte block of device memory.
struct struPedoCommand {
    BYTE bytes[8];
};

class CPedometerModule {
public:
    CPedometerModule() = default;
    CPedometerModule(const CPedometerModule&) = delete;
    CPedometerModule& operator=(const CPedometerModule&) = delete;

    // 0 ok, -1 no memory for the table, -3 no memory for the device object.
    int InitModule();
    int CloseModule() { return 0; }
    int GetModuleState() const { return m_nState.load(); }
    int GetElementName() const { return 37; }
    int GetElementAttribute(const char* pszElementID, int nAttribute, char* pszOut) const;
    int ReadModuleData(const char* pRequest, char* pAnswer);
    int ReadModuleHisData(const char* pszElementID, const char* pszFromDate, char* pszOut, int nSize);
    int ResetData() const { return 1; }

    // The memory addresses of the 24 blocks, day 1 block 1 to day 8 block 3.
    static std::vector<WORD> BlockAddresses();
    static struPedoCommand MakeBlockCommand(WORD nAddress);
    // n = 1: one BCD byte's two digits; n = 2: first byte + 100 x second byte.
    static int BcdToInt(const BYTE* pBytes, int n);
    // Decodes one 24-byte day record; false when it holds no valid day.
    static bool DecodeDayRecord(const BYTE* pRecord, struPedoDayData* pDay);

    // For tests: a copy of the day table.
    std::vector<struPedoDayData> GetDayTable();

private:
    int DevCommand(const BYTE* pCommand, int n, BYTE* pReply, int* pLength);
    int ReadDevHisData();
    int ReadDevLastData(int* pSteps, int* pCalories, int* pActiveTime);
    bool ReadBlock(WORD nAddress, BYTE* pBlock);
    void PutDay(const struPedoDayData& day);

    std::mutex m_initLock;
    std::mutex m_lock; // the module lock: device exchanges and the day table
    std::unique_ptr<CHIDClass> m_pHIDClass;
    std::vector<struPedoDayData> m_days;
    std::atomic<int> m_nState{0};
};
