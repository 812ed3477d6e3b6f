// CTesting: the test reminders. Each test item of tTesting has a test cycle
// and a reminder interval (minutes); once a minute the test-reminder thread
// hands the toast (CMessageWin) a reminder for every item whose last test is
// older than its cycle and whose last reminder is older than its interval,
// and writes the reminder time back to the item's row. After a test the page
// hands the new test time over through the script class "testing"; it is
// kept in memory only (the page writes tTesting itself).
//
// Threading: m_csTesting guards m_mapTesting and its records. The reminder
// thread holds it only while it picks the due items; the toast and the
// database are reached with it released, so a page's "testingAfterUpdateVar"
// never waits for a toast or a write. The thread is a run-once step
// (RunTestingOnce, driven on the virtual clock in tests) inside a thin loop
// that tests the run state at every step.
#pragma once

#include "core/UserDataObject.h"
#include "engine/nimboUI.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// One test item of tTesting.
struct struTesting {
    std::wstring testingItemID;
    std::wstring testingItemName; // the reminder text
    std::wstring lastTestingTime;
    int testingCycle = 0;   // minutes
    std::wstring alertFlag; // "1": remind
    int duraMinute = 0;     // minutes between reminders
    std::wstring lastAlertTime;
    std::wstring alertResponseFunc; // the page function that runs the test
    int alertID = 0;                // the toast's "alertID"; tTesting has no column for it
    // The parsed times; a text that does not parse leaves its flag false,
    // and a time never known counts as infinitely old.
    SYSTEMTIME stLastTestingTime{};
    bool bLastTestingTime = false;
    SYSTEMTIME stLastAlertTime{};
    bool bLastAlertTime = false;
};

// The minute of the last reminder check, -1 before the first.
extern std::atomic<int16_t> g_nTestingLastMinute;

class CTesting : public CUserDataObject {
public:
    // The results of RunTestingOnce besides a count of reminders.
    enum { TESTING_SAME_MINUTE = -1, TESTING_NO_TOAST = -2 };
    // The thread's pauses (ms). The long ones are slept in slices of
    // WAIT_STEP_MS, so that the thread sees the run state end within one
    // slice and wakes no more than twice a second while it waits.
    enum {
        WAIT_STEP_MS = 500,
        FIRST_CHECK_PAUSE_MS = 50000,
        ITEM_PAUSE_MS = 10,
        CHECK_PAUSE_MS = 2000,
        EXIT_PAUSE_MS = 500
    };

    CTesting();
    ~CTesting() override;
    CTesting(const CTesting&) = delete;
    CTesting& operator=(const CTesting&) = delete;

    // The login's loading step: loads tTesting and starts the reminder
    // thread. 1, or 0 (logged) when either fails.
    int StartWork();
    // Loads tTesting into m_mapTesting: 1, or 0 when the table cannot be read.
    int ReadTestingFormDB();
    void ClearTesting();
    // lastAlertTime and modifyTime of the item's row := now: the changed
    // rows, or -1.
    int WriteLastAlertTime(const std::wstring& strTestingItemID);
    // One check at the clock's local time: TESTING_SAME_MINUTE when this
    // minute was checked already, TESTING_NO_TOAST while there is no toast
    // (the minute stays unchecked), else the number of reminders handed over.
    int RunTestingOnce();
    // The script method "testingAfterUpdateVar": the first element of the
    // list is a map {"testingItemID", "lastTestingTime"}. 0, or -1 for an
    // empty list.
    int TestingAfterUpdateVar(const CScriptValue& list);
    int RegisterScriptClass(HVM vm) override;
    // Nothing of the server's reaches the test items.
    int BussDataProc(const std::wstring& strReply) override;

    // Waits for the thread's end (tests and shutdown): true when it ended.
    bool WaitForThread(DWORD nTimeoutMs);
    // A copy of an item (tests and pages); false when it is not held.
    bool GetTesting(const std::wstring& strTestingItemID, struTesting& copy) const;
    size_t GetCount() const;

private:
    void InitMember();
    static DWORD WINAPI RunTesting(LPVOID pParam);
    void RunTestingLoop();
    // Pauses nSlices x nSliceMs on the clock; false once the program ends.
    static bool PauseWhileRunning(int nSlices, DWORD nSliceMs);
    // The due items' reminders, their reminder times set to now (lock held).
    std::vector<CScriptValue> TakeDueRemindersLocked(const SYSTEMTIME& now, std::vector<std::wstring>& ids);

    HANDLE m_hThread = nullptr;
    mutable std::mutex m_csTesting;
    std::map<std::wstring, std::unique_ptr<struTesting>> m_mapTesting;
};

extern CTesting* g_pTesting;
