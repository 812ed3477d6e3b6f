// CUserInfo: the user record, its server replies, its upload and the script
// class "user"; see userInfo.h.
#include "server/userInfo.h"

#include "core/CxLog.h"
#include "core/DateTimeHelper.h"
#include "core/MyDatabase.h"
#include "core/ScriptClassBinder.h"
#include "core/global.h"
#include "server/Communication.h"
#include "server/userExInfo.h"
#include "server/userInfoColumns.h"

#include <cwchar>

CUserInfo* g_pUserInfo = nullptr;

namespace {

enum { LOGIN_USER_FIRST_FIELD = 7 };

const std::wstring& SelectUserSQL() {
    static const std::wstring s_sql =
        L"select " + UserInfoColumns().NameList(COLUMN_TABLE) + L" from tUser ;";
    return s_sql;
}

// The login reply writes every row (the table holds the one user's row).
const std::wstring& UpdateUserAtLoginSQL() {
    static const std::wstring s_sql = L"update tUser set " +
                                      UserInfoColumns().Assignments(USER_COLUMN_AT_LOGIN) +
                                      L"modifyTime=datetime('now','localtime');";
    return s_sql;
}

// The user-record reply writes the row of its userNo.
const std::wstring& UpdateUserRecordSQL() {
    static const std::wstring s_sql = L"update tUser set " + UserInfoColumns().Assignments(COLUMN_UPDATE) +
                                      L"modifyTime=datetime('now','localtime') where userNo=?;";
    return s_sql;
}

const wchar_t kUpdateUserUpload[] = L"update tUser set userRegName=?,userArticleGroupNo=?,syncNo=?,note=?,"
                                    L"modifyTime=datetime('now','localtime') where userNo=?;";

const wchar_t kUpdateUserExpUpload[] =
    L"update tUserExp set userPhone=?,userMobile=?,userEmail=?,userQQ=?,userMSN=?,userLinkAddr=?,userBlog=?,"
    L"userMicroBlog=?,userName=?,userSex=?,userBirthday=?,syncNo=?,modifyTime=datetime('now','localtime') "
    L"where userNo=?;";

const wchar_t kUploadFailedMsg[] = L"修改用户信息失败。(通信故障)";

// The first record of a reply, whole.
std::wstring FirstRecord(const std::wstring& strReply) {
    return GetValue(strReply, 1, RECORD_SEPARATOR, static_cast<int>(strReply.size()) + 1);
}

std::wstring ReplyField(const std::wstring& strReply, int n) {
    return GetValue(FirstRecord(strReply), n, FIELD_SEPARATOR);
}

// The server's fields of a record, userPass and modifyTime left as the
// target had them.
void CopyServerFields(const struUserInfo& from, struUserInfo& to) {
    UserInfoColumns().Copy(from, to, COLUMN_REPLY);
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
        return TextToInt(v.GetString());
    return nDefault;
}

} // namespace

struUserInfo UserInfoFromReply(const std::wstring& strReply, int nFirst) {
    std::wstring strRecord = FirstRecord(strReply);
    std::vector<std::wstring> fields;
    for (int i = 0; i < UserInfoColumns().WireFieldCount(); ++i)
        fields.push_back(GetValue(strRecord, nFirst + i, FIELD_SEPARATOR));
    struUserInfo r;
    UserInfoColumns().ReadFields(r, fields);
    return r;
}

int CUserInfo::ReadUserFromDB() {
    if (!g_pMyDatabase)
        return 1;
    SQLResultTable table;
    // A table that cannot be read stops the loading.
    if (g_pMyDatabase->SelectTableWithReturn(SelectUserSQL(), table) != 0)
        return 0;
    if (!table.empty() && table[0].size() >= static_cast<size_t>(UserInfoColumns().Count(COLUMN_TABLE))) {
        struUserInfo record;
        UserInfoColumns().ReadRow(record, table[0], COLUMN_TABLE);
        // A password a former version may have stored is never taken in.
        record.userPass.clear();
        std::lock_guard<std::mutex> lock(m_csUser);
        m_UserInfo = record;
    }
    return 1;
}

int CUserInfo::UserLoginDataProc(const std::wstring& strReply) {
    if (TextToInt(ReplyField(strReply, 1)) != 0 || ReplyField(strReply, 1).empty())
        return 0;
    struUserInfo reply = UserInfoFromReply(strReply, LOGIN_USER_FIRST_FIELD);
    struUserInfo next = GetUserInfo();
    // A password in the reply counts as a difference, so the row is written
    // (and its userPass emptied), but it never reaches the record.
    if (UserInfoColumns().Equal(reply, next, COLUMN_REPLY) && reply.userPass.empty())
        return 0;
    CopyServerFields(reply, next);
    next.modifyTime = GetCurDateTimeStr();
    int nChanged = g_pMyDatabase
                       ? g_pMyDatabase->ExecuteSQLCommandWithReturn(
                             UpdateUserAtLoginSQL(), UserInfoColumns().Params(next, USER_COLUMN_AT_LOGIN))
                       : -1;
    if (nChanged < 1) {
        HLOG(LOG_LEVEL_WARNING, L"ExecuteSQLCommandWithReturn:[%d][%ls]", nChanged,
             UpdateUserAtLoginSQL().c_str());
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(m_csUser);
        m_UserInfo = next;
    }
    // A re-login the heartbeat asked for changes the record while the pages show it.
    NotifyMainFrame();
    return 0;
}

int CUserInfo::BussDataProc(const std::wstring& strReply) {
    int nChanged = 0;
    if (!StoreServerRecord(UserInfoFromReply(strReply, 1), nChanged))
        return 0;
    if (nChanged != 1) {
        HLOG(LOG_LEVEL_WARNING, L"ExecuteSQLCommandWithReturn:[%d][%ls]", nChanged,
             UpdateUserRecordSQL().c_str());
        return 0;
    }
    NotifyMainFrame();
    return 1;
}

bool CUserInfo::StoreServerRecord(const struUserInfo& reply, int& nChanged) {
    nChanged = 0;
    if (reply.syncNo == GetLocalVersion())
        return false;
    SQLParams params = UserInfoColumns().Params(reply, COLUMN_UPDATE);
    params.push_back(reply.userNo);
    nChanged = g_pMyDatabase ? g_pMyDatabase->ExecuteSQLCommandWithReturn(UpdateUserRecordSQL(), params) : -1;
    if (nChanged != 1)
        return true;
    std::lock_guard<std::mutex> lock(m_csUser);
    std::wstring strPluse = m_UserInfo.lastPluseTime;
    CopyServerFields(reply, m_UserInfo);
    m_UserInfo.lastPluseTime = strPluse;
    m_UserInfo.modifyTime = GetCurDateTimeStr();
    return true;
}

const std::wstring& CUserInfo::ServerRecordSQL() {
    return UpdateUserRecordSQL();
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
        struUserExp& e = m_PendingExp;
        e = struUserExp();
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
    int nCode = TextToInt(ReplyField(strReply, 1));
    struUserInfo user;
    struUserExp exp;
    {
        std::lock_guard<std::mutex> lock(m_csUser);
        m_nUpdateRetCode = nCode;
        m_strUpdateRetMsg = ReplyField(strReply, 2);
        m_bUpdatePending = false;
        if (nCode < 0)
            return 0;
        m_PendingUser.syncNo = TextToInt(ReplyField(strReply, 3));
        m_PendingExp.syncNo = TextToInt(ReplyField(strReply, 4));
        user = m_PendingUser;
        exp = m_PendingExp;
        user.userNo = m_UserInfo.userNo;
    }
    SQLStatementList statements;
    statements.emplace_back(
        kUpdateUserUpload,
        SQLParams{user.userRegName, user.userArticleGroupNo, user.syncNo, user.note, user.userNo}, 1);
    statements.emplace_back(kUpdateUserExpUpload,
                            SQLParams{exp.userPhone, exp.userMobile, exp.userEmail, exp.userQQ, exp.userMSN,
                                      exp.userLinkAddr, exp.userBlog, exp.userMicroBlog, exp.userName,
                                      exp.userSex, exp.userBirthday, exp.syncNo, user.userNo},
                            1);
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
    CCommHost::Program().PostUserInfo();
}

struUserInfo CUserInfo::GetUserInfo() const {
    std::lock_guard<std::mutex> lock(m_csUser);
    return m_UserInfo;
}

void CUserInfo::SetUserAssess(int nAssessPoint, int nAssessRank) {
    std::lock_guard<std::mutex> lock(m_csUser);
    m_UserInfo.assessPoint = nAssessPoint;
    m_UserInfo.assessRank = nAssessRank;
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
ScriptHandler UserProperty(const struRecordColumn<struUserInfo>& column) {
    return [column](struScriptCall&) {
        struUserInfo record = g_pUserInfo ? g_pUserInfo->GetUserInfo() : struUserInfo();
        return CRecordColumns<struUserInfo>::ScriptValueOf(record, column);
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
    for (const auto& column : UserInfoColumns().Columns(COLUMN_SCRIPT))
        binder.Property(WideToCodePage(column.szName).c_str(), UserProperty(column));
    return binder.Build();
}

} // namespace

int CUserInfo::RegisterScriptClass(HVM vm) {
    static const ScriptClassPtr s_pClass = BuildUserClass();
    return BindScriptClass(vm, s_pClass);
}
