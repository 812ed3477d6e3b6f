// CUserInfo: the user record, its server replies, its upload and the script
// class "user"; see userInfo.h.
#include "server/userInfo.h"

#include "core/Clock.h"
#include "core/CxLog.h"
#include "core/MyDatabase.h"
#include "core/global.h"
#include "server/Communication.h"
#include "server/userExInfo.h"
#include "ui/MainFrame.h"
#include "ui/ScriptClassBinder.h"

#include <cwchar>

CUserInfo* g_pUserInfo = nullptr;

namespace {

enum { USER_REPLY_FIELDS = 26, LOGIN_USER_FIRST_FIELD = 7 };

const wchar_t kSelectUser[] =
    L"select userNo,userID,userRegName,userPass,userRegDate,deviceID,loginStatus,lastLoginTime,lastPluseTime,"
    L"lastOpTime,ipAddr,areaNo,areaCodeNo,userType,userGroupNo,userArticleGroupNo,userMessNo,experienceNo,"
    L"experienceRank,pointNo,pointRank,assessPoint,assessRank,syncNo,status,note,modifyTime from tUser ;";

// The login reply writes every row (the table holds the one user's row).
const wchar_t kUpdateUserAtLogin[] =
    L"update tUser set userNo=?,userID=?,userRegName=?,userPass='',userRegDate=?,deviceID=?,loginStatus=?,"
    L"lastLoginTime=?,lastPluseTime=?,lastOpTime=?,ipAddr=?,areaNo=?,areaCodeNo=?,userType=?,userGroupNo=?,"
    L"userArticleGroupNo=?,userMessNo=?,experienceNo=?,pointNo=?,syncNo=?,status=?,note=?,"
    L"modifyTime=datetime('now','localtime');";

// The user-record reply writes the row of its userNo; lastPluseTime stays.
const wchar_t kUpdateUserRecord[] =
    L"update tUser set userID=?,userRegName=?,userPass='',userRegDate=?,deviceID=?,loginStatus=?,"
    L"lastLoginTime=?,lastOpTime=?,ipAddr=?,areaNo=?,areaCodeNo=?,userType=?,userGroupNo=?,"
    L"userArticleGroupNo=?,userMessNo=?,experienceNo=?,experienceRank=?,pointNo=?,pointRank=?,"
    L"assessPoint=?,assessRank=?,syncNo=?,status=?,note=?,modifyTime=datetime('now','localtime') "
    L"where userNo=?;";

const wchar_t kUpdateUserUpload[] = L"update tUser set userRegName=?,userArticleGroupNo=?,syncNo=?,note=?,"
                                    L"modifyTime=datetime('now','localtime') where userNo=?;";

const wchar_t kUpdateUserExpUpload[] =
    L"update tUserExp set userPhone=?,userMobile=?,userEmail=?,userQQ=?,userMSN=?,userLinkAddr=?,userBlog=?,"
    L"userMicroBlog=?,userName=?,userSex=?,userBirthday=?,syncNo=?,modifyTime=datetime('now','localtime') "
    L"where userNo=?;";

const wchar_t kUploadFailedMsg[] = L"修改用户信息失败。(通信故障)";

int ToInt(const std::wstring& strText) {
    return static_cast<int>(wcstol(strText.c_str(), nullptr, 10));
}

// The first record of a reply, whole.
std::wstring FirstRecord(const std::wstring& strReply) {
    return GetValue(strReply, 1, RECORD_SEPARATOR, static_cast<int>(strReply.size()) + 1);
}

std::wstring ReplyField(const std::wstring& strReply, int n) {
    return GetValue(FirstRecord(strReply), n, FIELD_SEPARATOR);
}

std::wstring LocalTimeText() {
    SYSTEMTIME st = GetClock()->LocalTime();
    wchar_t sz[32];
    swprintf(sz, 32, L"%04d-%02d-%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
             st.wSecond);
    return sz;
}

struUserInfo UserInfoFromRow(const std::vector<std::wstring>& c) {
    struUserInfo r;
    r.userNo = ToInt(c[0]);
    r.userID = c[1];
    r.userRegName = c[2];
    r.userPass = c[3];
    r.userRegDate = ToInt(c[4]);
    r.deviceID = c[5];
    r.loginStatus = c[6];
    r.lastLoginTime = c[7];
    r.lastPluseTime = c[8];
    r.lastOpTime = c[9];
    r.ipAddr = c[10];
    r.areaNo = ToInt(c[11]);
    r.areaCodeNo = ToInt(c[12]);
    r.userType = c[13];
    r.userGroupNo = ToInt(c[14]);
    r.userArticleGroupNo = ToInt(c[15]);
    r.userMessNo = ToInt(c[16]);
    r.experienceNo = ToInt(c[17]);
    r.experienceRank = ToInt(c[18]);
    r.pointNo = ToInt(c[19]);
    r.pointRank = ToInt(c[20]);
    r.assessPoint = ToInt(c[21]);
    r.assessRank = ToInt(c[22]);
    r.syncNo = ToInt(c[23]);
    r.status = c[24];
    r.note = c[25];
    r.modifyTime = c[26];
    return r;
}

// Every field but userPass and modifyTime equal.
bool SameServerFields(const struUserInfo& a, const struUserInfo& b) {
    return a.userNo == b.userNo && a.userID == b.userID && a.userRegName == b.userRegName &&
           a.userRegDate == b.userRegDate && a.deviceID == b.deviceID && a.loginStatus == b.loginStatus &&
           a.lastLoginTime == b.lastLoginTime && a.lastPluseTime == b.lastPluseTime &&
           a.lastOpTime == b.lastOpTime && a.ipAddr == b.ipAddr && a.areaNo == b.areaNo &&
           a.areaCodeNo == b.areaCodeNo && a.userType == b.userType && a.userGroupNo == b.userGroupNo &&
           a.userArticleGroupNo == b.userArticleGroupNo && a.userMessNo == b.userMessNo &&
           a.experienceNo == b.experienceNo && a.experienceRank == b.experienceRank &&
           a.pointNo == b.pointNo && a.pointRank == b.pointRank && a.assessPoint == b.assessPoint &&
           a.assessRank == b.assessRank && a.syncNo == b.syncNo && a.status == b.status && a.note == b.note;
}

// The server's fields of a record, userPass left as the target had it.
void CopyServerFields(const struUserInfo& from, struUserInfo& to) {
    std::wstring strPass = to.userPass;
    std::wstring strModify = to.modifyTime;
    to = from;
    to.userPass = strPass;
    to.modifyTime = strModify;
}

std::wstring MapText(const CScriptValue& map, const wchar_t* szKey, const wchar_t* szDefault) {
    const CScriptValue& v = map.GetItem(szKey);
    if (v.IsString())
        return v.GetString();
    if (v.IsInt())
        return std::to_wstring(v.GetInt());
    return szDefault;
}

int MapInt(const CScriptValue& map, const wchar_t* szKey, int nDefault) {
    const CScriptValue& v = map.GetItem(szKey);
    if (v.IsInt())
        return v.GetInt();
    if (v.IsFloat())
        return static_cast<int>(v.GetFloat());
    if (v.IsString() && !v.GetString().empty())
        return ToInt(v.GetString());
    return nDefault;
}

} // namespace

struUserInfo UserInfoFromReply(const std::wstring& strReply, int nFirst) {
    std::wstring strRecord = FirstRecord(strReply);
    auto f = [&](int i) { return GetValue(strRecord, nFirst + i, FIELD_SEPARATOR); };
    struUserInfo r;
    r.userNo = ToInt(f(0));
    r.userID = f(1);
    r.userRegName = f(2);
    r.userPass = f(3);
    r.userRegDate = ToInt(f(4));
    r.deviceID = f(5);
    r.loginStatus = f(6);
    r.lastLoginTime = f(7);
    r.lastPluseTime = f(8);
    r.lastOpTime = f(9);
    r.ipAddr = f(10);
    r.areaNo = ToInt(f(11));
    r.areaCodeNo = ToInt(f(12));
    r.userType = f(13);
    r.userGroupNo = ToInt(f(14));
    r.userArticleGroupNo = ToInt(f(15));
    r.userMessNo = ToInt(f(16));
    r.experienceNo = ToInt(f(17));
    r.experienceRank = ToInt(f(18));
    r.pointNo = ToInt(f(19));
    r.pointRank = ToInt(f(20));
    r.assessPoint = ToInt(f(21));
    r.assessRank = ToInt(f(22));
    r.syncNo = ToInt(f(23));
    r.status = f(24);
    r.note = f(25);
    return r;
}

int CUserInfo::ReadUserFromDB() {
    if (!g_pMyDatabase)
        return 1;
    SQLResultTable table;
    // A table that cannot be read stops the loading.
    if (g_pMyDatabase->SelectTableWithReturn(kSelectUser, table) != 0)
        return 0;
    if (!table.empty() && table[0].size() >= USER_REPLY_FIELDS + 1) {
        struUserInfo record = UserInfoFromRow(table[0]);
        // A password a former version may have stored is never taken in.
        record.userPass.clear();
        std::lock_guard<std::mutex> lock(m_csUser);
        m_UserInfo = record;
    }
    return 1;
}

int CUserInfo::UserLoginDataProc(const std::wstring& strReply) {
    if (ToInt(ReplyField(strReply, 1)) != 0 || ReplyField(strReply, 1).empty())
        return 0;
    struUserInfo reply = UserInfoFromReply(strReply, LOGIN_USER_FIRST_FIELD);
    struUserInfo next = GetUserInfo();
    // A password in the reply counts as a difference, so the row is written
    // (and its userPass emptied), but it never reaches the record.
    if (SameServerFields(reply, next) && reply.userPass.empty())
        return 0;
    CopyServerFields(reply, next);
    next.modifyTime = LocalTimeText();
    const struUserInfo& r = next;
    int nChanged =
        g_pMyDatabase
            ? g_pMyDatabase->ExecuteSQLCommandWithReturn(
                  kUpdateUserAtLogin,
                  {r.userNo,      r.userID,        r.userRegName,   r.userRegDate, r.deviceID,
                   r.loginStatus, r.lastLoginTime, r.lastPluseTime, r.lastOpTime,  r.ipAddr,
                   r.areaNo,      r.areaCodeNo,    r.userType,      r.userGroupNo, r.userArticleGroupNo,
                   r.userMessNo,  r.experienceNo,  r.pointNo,       r.syncNo,      r.status,
                   r.note})
            : -1;
    if (nChanged < 1) {
        HLOG(LOG_LEVEL_WARNING, L"ExecuteSQLCommandWithReturn:[%d][%ls]", nChanged, kUpdateUserAtLogin);
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_csUser);
    m_UserInfo = next;
    return 0;
}

int CUserInfo::BussDataProc(const std::wstring& strReply) {
    struUserInfo reply = UserInfoFromReply(strReply, 1);
    if (reply.syncNo == GetLocalVersion())
        return 0;
    const struUserInfo& r = reply;
    int nChanged = g_pMyDatabase
                       ? g_pMyDatabase->ExecuteSQLCommandWithReturn(kUpdateUserRecord, {r.userID,
                                                                                        r.userRegName,
                                                                                        r.userRegDate,
                                                                                        r.deviceID,
                                                                                        r.loginStatus,
                                                                                        r.lastLoginTime,
                                                                                        r.lastOpTime,
                                                                                        r.ipAddr,
                                                                                        r.areaNo,
                                                                                        r.areaCodeNo,
                                                                                        r.userType,
                                                                                        r.userGroupNo,
                                                                                        r.userArticleGroupNo,
                                                                                        r.userMessNo,
                                                                                        r.experienceNo,
                                                                                        r.experienceRank,
                                                                                        r.pointNo,
                                                                                        r.pointRank,
                                                                                        r.assessPoint,
                                                                                        r.assessRank,
                                                                                        r.syncNo,
                                                                                        r.status,
                                                                                        r.note,
                                                                                        r.userNo})
                       : -1;
    if (nChanged != 1) {
        HLOG(LOG_LEVEL_WARNING, L"ExecuteSQLCommandWithReturn:[%d][%ls]", nChanged, kUpdateUserRecord);
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(m_csUser);
        std::wstring strPluse = m_UserInfo.lastPluseTime;
        CopyServerFields(reply, m_UserInfo);
        m_UserInfo.lastPluseTime = strPluse;
        m_UserInfo.modifyTime = LocalTimeText();
    }
    NotifyMainFrame();
    return 1;
}

int CUserInfo::UpdateUserInfo(const CScriptValue& value) {
    if (g_pCommunication && !g_pCommunication->GetNetState())
        return -1;
    const CScriptValue& map = value.IsArray() ? value.GetItem(0) : value;
    std::vector<std::wstring> fields;
    {
        std::lock_guard<std::mutex> lock(m_csUser);
        if (m_bUpdatePending)
            return -2;
        m_bUpdatePending = true;
        m_PendingUser = struUserInfo();
        m_PendingUser.userNo = m_UserInfo.userNo;
        m_PendingUser.userRegName = MapText(map, L"userRegName", L"");
        m_PendingUser.userArticleGroupNo = MapInt(map, L"userArticleGroupNo", -1);
        m_PendingUser.note = MapText(map, L"note", L"");
        struUserExpUpload& e = m_PendingExp;
        e = struUserExpUpload();
        e.userPhone = MapText(map, L"userPhone", L"");
        e.userMobile = MapText(map, L"userMobile", L"");
        e.userEmail = MapText(map, L"userEmail", L"");
        e.userQQ = MapText(map, L"userQQ", L"");
        e.userMSN = MapText(map, L"userMSN", L"");
        e.userLinkAddr = MapText(map, L"userLinkAddr", L"");
        e.userBlog = MapText(map, L"userBlog", L"");
        e.userMicroBlog = MapText(map, L"userMicroBlog", L"");
        e.userName = MapText(map, L"userName", L"");
        e.userSex = MapText(map, L"userSex", L"0");
        e.userBirthday = MapInt(map, L"userBirthday", -1);
        const struUserInfo& u = m_PendingUser;
        fields = {std::to_wstring(u.userNo),
                  u.userRegName,
                  std::to_wstring(u.userArticleGroupNo),
                  u.note,
                  e.userPhone,
                  e.userMobile,
                  e.userEmail,
                  e.userQQ,
                  e.userMSN,
                  e.userLinkAddr,
                  e.userBlog,
                  e.userMicroBlog,
                  e.userName,
                  e.userSex,
                  std::to_wstring(e.userBirthday)};
    }
    // An upload that cannot even be queued ends the update at once, so that
    // the next one is not refused for the rest of the run.
    if (!g_pCommunication || g_pCommunication->UserInfoUpLoad_asyn(fields) != 0)
        UserInfoUpFailed(kUploadFailedMsg);
    return 0;
}

void CUserInfo::UserInfoUpFailed(const std::wstring& strMsg) {
    std::lock_guard<std::mutex> lock(m_csUser);
    m_nUpdateRetCode = -1;
    m_strUpdateRetMsg = strMsg;
    m_bUpdatePending = false;
}

int CUserInfo::UserInfoUp_BussDataProc(const std::wstring& strReply) {
    int nCode = ToInt(ReplyField(strReply, 1));
    struUserInfo user;
    struUserExpUpload exp;
    {
        std::lock_guard<std::mutex> lock(m_csUser);
        m_nUpdateRetCode = nCode;
        m_strUpdateRetMsg = ReplyField(strReply, 2);
        m_bUpdatePending = false;
        if (nCode < 0)
            return 0;
        m_PendingUser.syncNo = ToInt(ReplyField(strReply, 3));
        m_PendingExp.syncNo = ToInt(ReplyField(strReply, 4));
        user = m_PendingUser;
        exp = m_PendingExp;
        user.userNo = m_UserInfo.userNo;
    }
    SQLStatementList statements;
    statements.emplace_back(kUpdateUserUpload, SQLParams{user.userRegName, user.userArticleGroupNo,
                                                         user.syncNo, user.note, user.userNo});
    statements.emplace_back(kUpdateUserExpUpload,
                            SQLParams{exp.userPhone, exp.userMobile, exp.userEmail, exp.userQQ, exp.userMSN,
                                      exp.userLinkAddr, exp.userBlog, exp.userMicroBlog, exp.userName,
                                      exp.userSex, exp.userBirthday, exp.syncNo, user.userNo});
    int nResult = g_pMyDatabase ? g_pMyDatabase->ExecSQLSet(statements) : -1;
    if (nResult < 0) {
        HLOG(LOG_LEVEL_WARNING, L"ExecSQLSet:[%d][%ls]", nResult, kUpdateUserUpload);
        return nResult;
    }
    {
        std::lock_guard<std::mutex> lock(m_csUser);
        m_UserInfo.userRegName = user.userRegName;
        m_UserInfo.userArticleGroupNo = user.userArticleGroupNo;
        m_UserInfo.syncNo = user.syncNo;
        m_UserInfo.note = user.note;
    }
    if (g_pUserExInfo)
        g_pUserExInfo->ApplyUpload(exp);
    NotifyMainFrame();
    return nResult;
}

void CUserInfo::NotifyMainFrame() {
    CMainFrame* pFrame = g_pMainFrame;
    if (!pFrame || pFrame->GetWinState() == 0)
        return;
    pFrame->PostBottomUserInfo();
    pFrame->PostHomePageUserInfo();
}

struUserInfo CUserInfo::GetUserInfo() const {
    std::lock_guard<std::mutex> lock(m_csUser);
    return m_UserInfo;
}

int CUserInfo::GetLocalVersion() const {
    std::lock_guard<std::mutex> lock(m_csUser);
    return m_UserInfo.syncNo;
}

bool CUserInfo::IsUpdatePending() const {
    std::lock_guard<std::mutex> lock(m_csUser);
    return m_bUpdatePending;
}

int CUserInfo::GetUpdateRetCode() const {
    std::lock_guard<std::mutex> lock(m_csUser);
    return m_nUpdateRetCode;
}

std::wstring CUserInfo::GetUpdateRetMsg() const {
    std::lock_guard<std::mutex> lock(m_csUser);
    return m_strUpdateRetMsg;
}

namespace {

// One read-only property of the current record.
template <class T> ScriptHandler UserProperty(T struUserInfo::*pField) {
    return [pField](struScriptCall&) {
        struUserInfo record = g_pUserInfo ? g_pUserInfo->GetUserInfo() : struUserInfo();
        return CScriptValue(record.*pField);
    };
}

ScriptClassPtr BuildUserClass() {
    CScriptClassBinder binder("user");
    binder
        .Method("UpdateUserInfo",
                [](struScriptCall& call) {
                    const CScriptValue& list = ScriptArgArray(call, 0);
                    if (list.Length() < 1 || !list.GetItem(0).IsMap())
                        throw CScriptError("a list whose first element is a map expected as argument 1");
                    return CScriptValue(g_pUserInfo ? g_pUserInfo->UpdateUserInfo(list) : -1);
                })
        .Property("updateUserInfo_State",
                  [](struScriptCall&) { return CScriptValue(g_pUserInfo && g_pUserInfo->IsUpdatePending()); })
        .Property(
            "updateUserInfo_RetCode",
            [](struScriptCall&) { return CScriptValue(g_pUserInfo ? g_pUserInfo->GetUpdateRetCode() : 0); })
        .Property("updateUserInfo_RetMsg", [](struScriptCall&) {
            return CScriptValue(g_pUserInfo ? g_pUserInfo->GetUpdateRetMsg() : std::wstring());
        });
    binder.Property("userNo", UserProperty(&struUserInfo::userNo))
        .Property("userID", UserProperty(&struUserInfo::userID))
        .Property("userRegName", UserProperty(&struUserInfo::userRegName))
        .Property("userPass", UserProperty(&struUserInfo::userPass))
        .Property("userRegDate", UserProperty(&struUserInfo::userRegDate))
        .Property("deviceID", UserProperty(&struUserInfo::deviceID))
        .Property("loginStatus", UserProperty(&struUserInfo::loginStatus))
        .Property("lastLoginTime", UserProperty(&struUserInfo::lastLoginTime))
        .Property("lastOpTime", UserProperty(&struUserInfo::lastOpTime))
        .Property("ipAddr", UserProperty(&struUserInfo::ipAddr))
        .Property("areaNo", UserProperty(&struUserInfo::areaNo))
        .Property("areaCodeNo", UserProperty(&struUserInfo::areaCodeNo))
        .Property("userType", UserProperty(&struUserInfo::userType))
        .Property("userGroupNo", UserProperty(&struUserInfo::userGroupNo))
        .Property("userArticleGroupNo", UserProperty(&struUserInfo::userArticleGroupNo))
        .Property("userMessNo", UserProperty(&struUserInfo::userMessNo))
        .Property("experienceNo", UserProperty(&struUserInfo::experienceNo))
        .Property("experienceRank", UserProperty(&struUserInfo::experienceRank))
        .Property("pointNo", UserProperty(&struUserInfo::pointNo))
        .Property("pointRank", UserProperty(&struUserInfo::pointRank))
        .Property("assessPoint", UserProperty(&struUserInfo::assessPoint))
        .Property("assessRank", UserProperty(&struUserInfo::assessRank))
        .Property("syncNo", UserProperty(&struUserInfo::syncNo))
        .Property("status", UserProperty(&struUserInfo::status))
        .Property("note", UserProperty(&struUserInfo::note))
        .Property("modifyTime", UserProperty(&struUserInfo::modifyTime));
    return binder.Build();
}

} // namespace

int CUserInfo::RegisterScriptClass(HVM vm) {
    static const ScriptClassPtr s_pClass = BuildUserClass();
    return BindScriptClass(vm, s_pClass);
}
