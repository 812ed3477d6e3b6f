// CAlertExpiredList: the missed alerts, the alerts the user let go
// unanswered. An entry is a script map identified by (alertDate, alertNo,
// no); the list holds at most one entry per key. tAlertExpired keeps the list
// across restarts: yesterday's and today's rows are loaded at start.
//
// Threading: m_cs guards the list; the alert thread, the answer methods on
// window threads and the missed-alert window read and change it. No
// database statement runs with m_cs held.
#pragma once

#include "engine/ScriptValue.h"

#include <mutex>

class CAlertExpiredList {
public:
    CAlertExpiredList();

    // Replaces the list by the table's rows of yesterday and today (by the
    // clock); answers the number of entries, 0 after a database failure
    // (the list is then left as it was).
    int ReadAlertExpiredFromDB();
    // Adds the one entry of a list holding exactly one map unless its key is
    // already listed; answers the number of entries.
    int AddAlertExpired(const CScriptValue& list);
    // Removes every entry with the key; answers the number left.
    int RemoveAlertExpired(int nAlertDate, int nAlertNo, int nNo);
    // Stores the listed entry with the key as the table's one row of that
    // key: 0 when stored, -1 when the write failed or no entry has the key.
    int InsertAlertExpiredToDB(int nAlertDate, int nAlertNo, int nNo);
    // Deletes the key's rows: the changed-row count, or -1.
    int DeleteAlertExpiredFromDB(int nAlertDate, int nAlertNo, int nNo);
    int GetAlertExpiredCount();
    // A copy of the list.
    CScriptValue GetAlertExpiredList();

private:
    std::mutex m_cs;
    CScriptValue m_list;
};
