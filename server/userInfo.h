// CUserInfo: the logged-in user's row of tUser in memory, kept in step with
// the server (the login reply, the user-record reply 4208 that the
// heartbeat asks for, the profile upload 4197 and its reply) and offered to
// the pages as the script class "user", whose one method uploads the
// profile changes the user made.
//
// Threading: replies are applied on the send-queue thread, the login reply
// on the login thread, the loader on the login thread; the script class
// runs on UI threads; the heartbeat builder reads the numbers from any
// thread. m_csUser guards the record, the pending records and the update
// state; readers take copies. No lock is held across a database write or a
// call out of the object.
//
// The password is never kept: every statement that writes tUser writes
// userPass empty, and userPass is never taken from a reply.
#pragma once

#include "core/UserDataObject.h"
#include "engine/nimboUI.h"
#include "server/userExInfo.h"

#include <mutex>
#include <string>
#include <vector>

// One tUser row, the columns in table order.
struct struUserInfo {
    int userNo = -1;
    std::wstring userID;
    std::wstring userRegName;
    std::wstring userPass;
    int userRegDate = 0;
    std::wstring deviceID;
    std::wstring loginStatus;
    std::wstring lastLoginTime;
    std::wstring lastPluseTime;
    std::wstring lastOpTime;
    std::wstring ipAddr;
    int areaNo = 0;
    int areaCodeNo = 0;
    std::wstring userType; // its first character is the type letter of the requests
    int userGroupNo = 0;
    int userArticleGroupNo = 0;
    int userMessNo = 0;
    int experienceNo = 0;
    int experienceRank = 0;
    int pointNo = 0;
    int pointRank = 0;
    int assessPoint = 0;
    int assessRank = 0;
    int syncNo = 0; // the record's local version
    std::wstring status;
    std::wstring note;
    std::wstring modifyTime;
};

// The 26 user fields of a server reply in their wire order (userNo first,
// no modifyTime), read from field nFirst on.
struUserInfo UserInfoFromReply(const std::wstring& strReply, int nFirst);

class CUserInfo : public CUserDataObject {
public:
    CUserInfo() = default;
    CUserInfo(const CUserInfo&) = delete;
    CUserInfo& operator=(const CUserInfo&) = delete;

    // The login loading step: the first tUser row into memory. Answers 1.
    int ReadUserFromDB();
    // The login reply (its result code 0): the user fields 7 to 32 into tUser
    // and memory when any of them differs. Answers 0.
    int UserLoginDataProc(const std::wstring& strReply);
    // The user-record reply (4208): 1 when stored, 0 otherwise.
    int BussDataProc(const std::wstring& strReply) override;
    // The server's record of the user as a reply carries it (4208, and the
    // function-use reply): when its syncNo differs from the current one, the
    // tUser row of its userNo takes the server's fields (userPass written
    // empty, lastPluseTime kept), and the current record too once exactly
    // one row changed. False when the syncNo is the current one (nothing
    // ran); else true with the statement's changed-row count in nChanged.
    bool StoreServerRecord(const struUserInfo& reply, int& nChanged);
    // The statement StoreServerRecord runs (for the callers' logs).
    static const std::wstring& ServerRecordSQL();
    // The profile upload's reply (4197): the transaction's result (0 stored),
    // or 0 after the server refused.
    int UserInfoUp_BussDataProc(const std::wstring& strReply);
    // The profile upload reached no server: the update ends with -1 and strMsg.
    void UserInfoUpFailed(const std::wstring& strMsg);
    // Uploads the changes of the map that is the first element of the array:
    // 0 queued (or ended at once when it could not be queued), -1 offline,
    // -2 an update is still pending.
    int UpdateUserInfo(const CScriptValue& value);
    int RegisterScriptClass(HVM vm) override;

    // A copy of the current record.
    struUserInfo GetUserInfo() const;
    // The newest assessment's overall score and rank (memory only; the
    // server's record brings them to tUser).
    void SetUserAssess(int nAssessPoint, int nAssessRank);
    int GetLocalVersion() const override;
    bool IsUpdatePending() const;
    int GetUpdateRetCode() const;
    std::wstring GetUpdateRetMsg() const;

private:
    void NotifyMainFrame();

    mutable std::mutex m_csUser;
    struUserInfo m_UserInfo;
    bool m_bUpdatePending = false;
    int m_nUpdateRetCode = 0;
    std::wstring m_strUpdateRetMsg;
    struUserInfo m_PendingUser;
    struUserExp m_PendingExp; // the upload carries its contact and personal fields
};

extern CUserInfo* g_pUserInfo;
