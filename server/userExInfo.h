// CUserExInfo: the logged-in user's extended profile (contact, personal and
// work data), mirrored in the one row of tUserExp and offered to the pages
// as the script class "userExp". The server owns it: the heartbeat asks for
// it (4224) when the server's profile version differs from syncNo, and the
// reply replaces it (BussDataProc). The profile upload of the user record
// writes some of its fields (ApplyUpload). Sex and birthday feed the health
// elements "sex" and "age" through the main frame.
//
// Threading: the reply and the upload are applied on the send-queue thread,
// the loader runs on the login thread, the script properties on UI threads
// and the heartbeat reads userNo and syncNo from any thread. m_csUserExp
// guards the record; readers take copies. No lock is held across the
// database write or a post to the main frame.
#pragma once

#include "core/UserDataObject.h"
#include "engine/nimboUI.h"

#include <mutex>
#include <string>

struct struUserExp {
    int userNo = -1;
    std::wstring userID;
    std::wstring userRegIpAddr;
    std::wstring userPhone;
    std::wstring userMobile;
    std::wstring userEmail;
    std::wstring userQQ;
    std::wstring userMSN;
    std::wstring userLinkAddr;
    std::wstring userBlog;
    std::wstring userMicroBlog;
    std::wstring userName;
    std::wstring userSex;
    int userBirthday = 0;
    int userHeight = 0;
    int userWeight = 0;
    int userBust = 0;
    int userWaistline = 0;
    int userHip = 0;
    std::wstring userDuties;
    std::wstring userIndustry;
    int userLaborIntensity = 0;
    int syncNo = 0; // the profile's version
    std::wstring status;
    std::wstring note;
    std::wstring modifyTime;
};

class CUserExInfo : public CUserDataObject {
public:
    CUserExInfo() = default;
    CUserExInfo(const CUserExInfo&) = delete;
    CUserExInfo& operator=(const CUserExInfo&) = delete;

    // The login loading step: the table's row into memory (left as it was
    // when there is none). Answers 1.
    int ReadUserExFromDB();
    // The profile reply (4224): 1 when the profile was replaced, 0 when its
    // syncNo is the one held or the table's row could not be written.
    int BussDataProc(const std::wstring& strReply) override;
    // The profile upload committed: its eleven values and syncNo reach the
    // record, and the elements and pages follow as after a reply.
    void ApplyUpload(const struUserExp& upload);
    int RegisterScriptClass(HVM vm) override;

    struUserExp GetUserExp() const;
    int GetLocalVersion() const override;

private:
    // "sex" and "age" to the health data engine, the profile to the pages.
    static void NotifyMainFrame(const struUserExp& record);

    mutable std::mutex m_csUserExp;
    struUserExp m_UserExp;
};

extern CUserExInfo* g_pUserExInfo;
