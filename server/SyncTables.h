// CSyncTables: the server-fed tables as the reply dispatcher and the request
// builders see them: each table's local version, the hand-over of a reply to
// the table class that applies it (its BussDataProc), and the few values of
// the user record, the parameters and the assessment that requests carry.
//
// The program's own form reads the long-lived objects (g_pUserInfo ...);
// tests replace it (CCommunication::SetSyncTables) with tables whose
// versions they set. Every method runs on the calling thread without locks;
// the table objects guard themselves.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

enum eSyncTable {
    SYNC_USERINFO,
    SYNC_USEREXP,
    SYNC_WEATHERFORECAST,
    SYNC_REALWEATHER,
    SYNC_LIFEINDEX,
    SYNC_PUBLICMESS,
    SYNC_USERTYPEMESS,
    SYNC_USERMESS,
    SYNC_USERGROUPMESS,
    SYNC_ARTICLENAVIGATION,
    SYNC_FOCUSARTICLE,
    SYNC_ARTICLE,
    SYNC_HEALTHELEMENTSOURCETYPE,
    SYNC_HEALTHELEMENTSOURCE,
    SYNC_DICTHEALTHELEMENT,
    SYNC_TABLE_COUNT
};

class CSyncTables {
public:
    virtual ~CSyncTables() = default;

    // The table's local version (its highest applied server record number).
    virtual int GetLocalVersion(int nTable);
    // Hands a reply to the class that owns the command's data; answers that
    // handler's result (>= 0 success), 0 when no class takes the command.
    virtual int ApplyReply(int nCommand, const std::wstring& strReply);

    // The tick of the table's last request (the heartbeat's 10001 ms rule);
    // SetLastQuestTick stores the current tick. Tables that keep their own
    // tick answer theirs.
    virtual uint64_t GetLastQuestTick(int nTable);
    virtual void SetLastQuestTick(int nTable);

    // The user record's values that requests carry.
    virtual int GetUserNo();
    virtual std::wstring GetUserType();
    virtual int GetUserGroupNo();
    virtual int GetUserArticleGroupNo();
    // The extended profile's user number.
    virtual int GetUserExpUserNo();

    // The parameters: how many there are, and entry i's number and version.
    virtual int GetParameterCount();
    virtual bool GetParameter(int nIndex, int& nParameterNo, int& nLocalVersion);

    // The latest assessment report: assessDate * 100 + syncNo, and syncNo;
    // -1 when there is none.
    virtual int GetAssessMark();
    virtual int GetAssessSyncNo();
    // The latest report's 28 upload fields in column order; false when there is none.
    virtual bool GetAssessReportFields(std::vector<std::wstring>& vecFields);

    // The upload queues (user actions, health notes): the first heartbeat
    // reply after login starts their backlog; the exchange of an upload of
    // nCommand for row nNumber ended (replied or not).
    virtual void StartUploadQueues();
    virtual void UploadEnded(int nCommand, int nNumber);

    // The profile upload reached no server: the user record's update state
    // gets code -1, this message, and is no longer pending.
    virtual void UserInfoUpFailed(const std::wstring& strMsg);

    // The element-value reply: the element's row gets syncNo 0. Answers the
    // changed rows, negative on failure.
    virtual int MarkElementValueSynced(const std::wstring& strHealthElementID);

private:
    std::atomic<uint64_t> m_nLastQuestTick[SYNC_TABLE_COUNT] = {};
};
