// CFuncOp: the function-use counters of tFuncOp. For each page function the
// server wants to hear about, how often and when it was last used, and
// three ranges of elapsed seconds that decide the value and op a new use
// uploads (CCommunication::FuncOp picks the range). The upload's reply
// counts the use and brings the user's updated record (points, experience
// and the like), which is stored in tUser and the current user record.
//
// Threading: the loader runs on the login thread, the reply on the
// send-queue thread, FindFuncOp on the pages' UI threads. m_csFuncOp guards
// the map; readers get copies. No lock is held across a database write.
#pragma once

#include "core/UserDataObject.h"

#include <map>
#include <mutex>
#include <string>

struct struFuncOp {
    std::wstring funcID;
    std::wstring funcName; // loaded, not read by the program
    std::wstring funcNote; // loaded, not read by the program
    int totalCount = 0;
    std::wstring lastOpTime; // "%d-%02d-%02d %02d:%02d:%02d"
    int rangeSecond1 = 0;    // least seconds since the last use that select range 1
    int rangeValue1 = 0;
    int rangeOp1 = -1;    // below 0: nothing is sent
    int rangeSecond2 = 0; // most seconds that select range 1
    int rangeValue2 = 0;
    int rangeOp2 = -1;
    int rangeSecond3 = 0; // most seconds that select range 2; more select range 3
    int rangeValue3 = 0;
    int rangeOp3 = -1;
    std::wstring status;
    std::wstring note;
};

class CFuncOp : public CUserDataObject {
public:
    CFuncOp() = default;
    CFuncOp(const CFuncOp&) = delete;
    CFuncOp& operator=(const CFuncOp&) = delete;

    // The login loading step: the status-'1' rows. 1, or 0 after a database
    // error.
    int ReadFuncOpFromDB();
    // A copy of the function's record; false when it is not held.
    bool FindFuncOp(const std::wstring& strFuncID, struFuncOp& record) const;
    // The function-use reply (4416): its result code when not 0; -1 when the
    // function is not held; else the changed-row count of the last
    // statement run (the count, or the user record's store).
    int BussDataProc(const std::wstring& strReply) override;

private:
    // The counted use's time into the record; false when it is not held.
    bool SetLastOpTime(const std::wstring& strFuncID, const std::wstring& strTime);
    int StoreUserRecord(const std::wstring& strReply, int nCountChanged);

    mutable std::mutex m_csFuncOp;
    std::map<std::wstring, struFuncOp> m_mapFuncOp;
};

// The range a use at strNow falls in, by the seconds since the record's
// last use: below rangeSecond1 none (0); up to rangeSecond2 range 1; up to
// rangeSecond3 range 2; beyond, range 3, which also takes a use whose last
// use is empty or unreadable (it was never counted). nValue and nOp get
// the range's value and op; they are left alone for none.
int SelectFuncOpRange(const struFuncOp& record, const std::wstring& strNow, int& nValue, int& nOp);

extern CFuncOp* g_pFuncOp;
