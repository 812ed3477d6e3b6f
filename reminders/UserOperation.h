// CUserOperation: the computer-use monitor (g_pUserOperation). A thread of
// its own samples the last keyboard or mouse input about once a second and
// credits the interval between two inputs to the program that was in front
// at the earlier one; it keeps the day's totals, two rates, the per-program
// and per-type usage and the ranking of the six most used programs. The
// main frame's timer 50 and the day change record the day in tUserOpData,
// hand four element values to the health engine and upload the day (4241);
// the server's reply sets the record period and classifies programs. The
// pages read the day through the script class "userOp".
//
// Threads and locks:
// - m_cs guards the program and type tables, the catalogue, the counters,
//   the day's record, the rates and the chart text. It is never held while
//   the database is written, the health engine or the server link is
//   called, or a window is told anything; readers get copies under it.
// - m_csRecord serialises the day's recording (timer 50 on the main frame's
//   thread, the day change on the monitor's thread): one row per user and
//   day, each write's syncNo one above the stored one. The day change holds
//   it from the old day's write to the new day's restore. What a write hands
//   on (health engine, chart, upload) runs after it is released.
// - The thread waits on m_hStopEvent between samples; StopWork signals it
//   and the thread ends within one sample period. Tests drive the run-once
//   step (WorkOnce) on the virtual clock with their own input probe.
//
// Time: every tick is the program clock's 64-bit tick. Computer-use time is
// the monitor clock's running time today (TickClock): a stall longer than
// the idle limit (the machine slept or hibernated) is not counted, just as
// an input gap longer than the limit is never working time.
#pragma once

#include "core/UserDataObject.h"
#include "engine/nimboUI.h"
#include "reminders/UserOpData.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class CScriptValue;

class CUserOperation : public CUserDataObject {
public:
    enum {
        kWaitTimeMs = 1000,     // sample wait
        kMaxIdleTimeMs = 20000, // the longest input gap still counted as work
        kMinInputStepMs = 500,  // an input this close to the last processed one waits
        kDayCheckSeconds = 5,   // the date is compared after more than this
        kDefaultRecordPeriodMs = 180000,
        kMinRecordPeriodSeconds = 5,
        kMaxRecordPeriodSeconds = 86400,
    };

    CUserOperation();
    ~CUserOperation() override;
    CUserOperation(const CUserOperation&) = delete;
    CUserOperation& operator=(const CUserOperation&) = delete;

    // --- the monitor (UserOperation.cpp) ---
    // 0 started (or already), -1 no stop event, -2 no thread.
    int StartWork();
    // Signals the thread to end and waits up to nWaitMs; true when it ended (or never ran).
    bool StopWork(DWORD nWaitMs);
    void ResetUserOp();
    static DWORD WINAPI WorkThread(LPVOID pParam);
    // One cycle of the thread after its wait: the clock, one input sample, the day check.
    void WorkOnce();
    // Brings today's computer-use clock up to now.
    void TickClock();
    // One sample at input tick nInputTick; 0.
    int ProcData(uint64_t nInputTick);
    // Credits nMs of work to the program; 0, or -1 when its record cannot be made.
    int ProcessUserTimeAdd(std::wstring strPath, uint64_t nMs);
    // The date check: a new local date records the ended day and starts the new one.
    void CheckDay();
    // Rows changed by the day's write (1), -1 without a user, or the database's negative code.
    virtual int RecordUserOpertion();
    // The 4241 reply: 0, or its negative result code.
    int BussDataProc(const std::wstring& strReply) override;
    // "computerUseSecond", "mskbUseSecond" and "surfingInternetSecond"; false for any other id.
    bool GetUseSecondByName(const wchar_t* szName, int& nSeconds);
    // The five figures of the day, read together under the lock.
    struUserOpFigures GetUserOpFigures();
    int GetRecordPeriod() const { return m_nRecordPeriod.load(); }

    // --- the catalogue and the day's record (UserOperationCatalogue.cpp) ---
    int ReadAppTypeFromDB();
    int GetAppTypeByAppFile(std::wstring strFileName);
    std::wstring GetAppTypeName(int nAppType);
    static int SplitAppPath(const std::wstring& strPath, std::wstring& strFolder, std::wstring& strFileName);
    int ReadLastUserOperation();
    int WriteApplicationToDB(const std::wstring& strOpCode, const std::wstring& strAppFile,
                             const std::wstring& strAppPath, const std::wstring& strAppName, int nAppType,
                             const std::wstring& strNote);
    int WriteAppTypeToDB(const std::wstring& strOpCode, int nAppType, const std::wstring& strAppTypeName,
                         int nRatio, const std::wstring& strNote);
    // Applies the application list of a 4241 reply (entries "path|type|name|ratio|...").
    void ApplyAppList(const std::wstring& strList);
    int MakeUserOpGraphData();

    // --- copies for the pages and the tests ---
    struUserOpData GetUserOpData();
    std::wstring GetLastUserOpGraphData();
    std::vector<PROCESSINFO> GetProcessInfo();
    std::vector<struAppTypeUse> GetAppTypeUse();
    std::vector<struAppType> GetAppTypes();
    int GetToday() const { return m_nToday.load(); }

    // The script class "userOp" (UserOperationScript.cpp).
    int RegisterScriptClass(HVM vm) override;

private:
    // Under m_cs:
    void AdvanceClockLocked(uint64_t nNow);
    void UpdateFiguresLocked();
    // Recomputes the shares and type sums; fills pRanking (most used first) when given.
    void CalcAppTypeUse(std::vector<const PROCESSINFO*>* pRanking);
    void FillTopSixLocked(const std::vector<const PROCESSINFO*>& ranking);
    std::wstring AppTypeNameLocked(int nAppType) const;
    void ResetLocked();
    void RestoreLocked(const struUserOpData& stored);
    // The day's write and what it hands on.
    struct struDayWrite {
        int nResult = -1; // rows written (1), or the failure
        struUserOpData data;
        int nMskbOpRate = 0;
    };
    int RecordOrChangeDay(int nDate, bool bOnlyOnNewDate);
    void RecordDayLocked(struDayWrite& written); // under m_csRecord
    void HandOnDay(const struDayWrite& written);
    void HandDayToHealth(const struUserOpData& data, int nMskbOpRate);
    // One catalogue entry of a reply.
    void ApplyAppEntry(const std::wstring& strPath, int nAppType, const std::wstring& strName, int nRatio);
    void ApplyProgramType(const std::wstring& strPath, int nAppType);

    HANDLE m_hThread = nullptr;
    HANDLE m_hStopEvent = nullptr;
    std::atomic<bool> m_bStop{false};
    std::mutex m_csStart;
    DWORD m_dwWaitTime = kWaitTimeMs;
    DWORD m_dwMaxIdleTime = kMaxIdleTimeMs;

    std::mutex m_cs;
    uint64_t m_nLastInputTime = 0; // 0: no input processed yet
    std::wstring m_strLastProgram;
    uint64_t m_nClockTick;      // where today's clock was last brought up to
    uint64_t m_nClockRunMs = 0; // today's clock running time since the reset or the restore
    uint64_t m_dwComputerUseMs = 0;
    uint64_t m_dwMskbUseMs = 0;
    uint64_t m_nBrowerUseMs = 0;
    std::map<std::wstring, PROCESSINFO> m_mapProcessInfo;
    std::map<int, struAppTypeUse> m_mapAppTypeUse;
    std::map<int, struAppType> m_mapAppType;
    struUserOpData m_UserOpData;
    int m_nMskbOpRate = 0;
    int m_nBrowerUseRate = 0;
    std::wstring m_strUserOpGraphData;

    std::atomic<int> m_nToday;
    std::mutex m_csRecord;
    uint64_t m_nLastDayCheckTick = 0; // the monitor thread's own
    std::atomic<int> m_nRecordPeriod{kDefaultRecordPeriodMs};
};

extern CUserOperation* g_pUserOperation;
