// CLifeIndex: today's life indexes of the user's area, up to 6 (each a level
// and an advice text) in fixed slots, mirrored in tLiveIndex. The server
// sends the whole list in reply to 4354 (asked for when the heartbeat's
// life-index version differs from the first slot's liveIndexMessNo); the
// changed records are written in one transaction. Pages read the list
// through the script class "lifeIndex" ("getLifeIndex").
//
// Threading: the reply is applied on the send-queue thread, the loader runs
// on the login thread, the script method on UI threads. The slot list
// (CAreaSlotList) guards the slots and their count; readers take a copy
// (GetLifeIndex). No lock is held across a database write or a call out of
// the object.
#pragma once

#include "core/UserDataObject.h"
#include "engine/nimboUI.h"
#include "server/AreaSlotList.h"

#include <string>
#include <vector>

// One life index: the columns of tLiveIndex in order; a row is identified by
// areaCodeNo, solarCalendar and indexID.
struct struLifeIndex {
    int areaCodeNo = -1;
    int solarCalendar = 0; // yyyymmdd
    std::wstring pubTime;
    int liveIndexMessNo = -1;
    std::wstring gatherTime;
    std::wstring indexID; // a key of the index dictionary (tDictIndexID)
    std::wstring indexLevel;
    std::wstring indexNote;
    std::wstring status;
    std::wstring note;
    std::wstring modifyTime;
};

class CLifeIndex : public CUserDataObject {
public:
    enum { MAX_LIFEINDEX = 6 };

    CLifeIndex();
    CLifeIndex(const CLifeIndex&) = delete;
    CLifeIndex& operator=(const CLifeIndex&) = delete;

    // Every slot back to its reset values; the count stays.
    void ResetLifeIndex();
    // The stored indexes of the area for today (the program's local date),
    // at most 6, into the slots. 1, or 0 after a database failure.
    int ReadLifeIndexFromDB(int nAreaCodeNo);
    // The login loading step: reset, then read. Answers 0.
    int LoadFromDB(int nAreaCodeNo);
    // The reply of 4354: the number of records taken (at most 6).
    int BussDataProc(const std::wstring& strReply) override;
    int RegisterScriptClass(HVM vm) override;

    // A copy of the valid slots, in slot order.
    std::vector<struLifeIndex> GetLifeIndex() const;
    // "getLifeIndex"'s answer: one map per valid slot.
    CScriptValue ScriptList() const;
    // The first slot's liveIndexMessNo (-1 while none was stored).
    int GetLocalVersion() const override;

private:
    CAreaSlotList<struLifeIndex, MAX_LIFEINDEX> m_Slots;
};

extern CLifeIndex* g_pLifeIndex;
