// CUserExInfo: the extended profile, its server reply, the upload's share of
// it and the script class "userExp"; see userExInfo.h.
#include "server/userExInfo.h"

#include "core/CxLog.h"
#include "core/MyDatabase.h"
#include "core/RecordColumns.h"
#include "core/ScriptClassBinder.h"
#include "core/ServerRecord.h"
#include "server/CommHost.h"
#include "server/userInfo.h"

CUserExInfo* g_pUserExInfo = nullptr;

namespace {

using R = struUserExp;
// The reply carries the 25 columns before modifyTime, in table order; the
// update writes all of them into the table's one row. The user's own
// profile upload carries the contact and personal columns and gets the
// profile's new syncNo.
const unsigned SERVER = COLUMN_TABLE | COLUMN_REPLY | COLUMN_UPDATE | COLUMN_SCRIPT;
const unsigned UPLOADED = COLUMN_OWN_USE;

const CRecordColumns<R>& UserExpColumns() {
    static const CRecordColumns<R> s_columns = {
        IntColumn<R>(L"userNo", &R::userNo, 0, SERVER),
        TextColumn<R>(L"userID", &R::userID, 1, SERVER),
        TextColumn<R>(L"userRegIpAddr", &R::userRegIpAddr, 2, SERVER),
        TextColumn<R>(L"userPhone", &R::userPhone, 3, SERVER | UPLOADED),
        TextColumn<R>(L"userMobile", &R::userMobile, 4, SERVER | UPLOADED),
        TextColumn<R>(L"userEmail", &R::userEmail, 5, SERVER | UPLOADED),
        TextColumn<R>(L"userQQ", &R::userQQ, 6, SERVER | UPLOADED),
        TextColumn<R>(L"userMSN", &R::userMSN, 7, SERVER | UPLOADED),
        TextColumn<R>(L"userLinkAddr", &R::userLinkAddr, 8, SERVER | UPLOADED),
        TextColumn<R>(L"userBlog", &R::userBlog, 9, SERVER | UPLOADED),
        TextColumn<R>(L"userMicroBlog", &R::userMicroBlog, 10, SERVER | UPLOADED),
        TextColumn<R>(L"userName", &R::userName, 11, SERVER | UPLOADED),
        TextColumn<R>(L"userSex", &R::userSex, 12, SERVER | UPLOADED),
        IntColumn<R>(L"userBirthday", &R::userBirthday, 13, SERVER | UPLOADED),
        IntColumn<R>(L"userHeight", &R::userHeight, 14, SERVER),
        IntColumn<R>(L"userWeight", &R::userWeight, 15, SERVER),
        IntColumn<R>(L"userBust", &R::userBust, 16, SERVER),
        IntColumn<R>(L"userWaistline", &R::userWaistline, 17, SERVER),
        IntColumn<R>(L"userHip", &R::userHip, 18, SERVER),
        TextColumn<R>(L"userDuties", &R::userDuties, 19, SERVER),
        TextColumn<R>(L"userIndustry", &R::userIndustry, 20, SERVER),
        IntColumn<R>(L"userLaborIntensity", &R::userLaborIntensity, 21, SERVER),
        IntColumn<R>(L"syncNo", &R::syncNo, 22, SERVER | UPLOADED),
        TextColumn<R>(L"status", &R::status, 23, SERVER),
        TextColumn<R>(L"note", &R::note, 24, SERVER),
        TextColumn<R>(L"modifyTime", &R::modifyTime, NO_WIRE_FIELD, COLUMN_TABLE | COLUMN_SCRIPT),
    };
    return s_columns;
}

const std::wstring& SelectUserExpSQL() {
    static const std::wstring s_sql =
        L"select " + UserExpColumns().NameList(COLUMN_TABLE) + L" from tUserExp ;";
    return s_sql;
}

// No row condition: the table holds the one row of the logged-in user.
const std::wstring& UpdateUserExpSQL() {
    static const std::wstring s_sql = L"update tUserExp set " + UserExpColumns().Assignments(COLUMN_UPDATE) +
                                      L"modifyTime=datetime('now','localtime');";
    return s_sql;
}

} // namespace

int CUserExInfo::ReadUserExFromDB() {
    SQLResultTable table;
    if (!g_pMyDatabase || g_pMyDatabase->SelectTableWithReturn(SelectUserExpSQL(), table) != 0 ||
        table.empty())
        return 1;
    struUserExp record;
    UserExpColumns().ReadRow(record, table[0], COLUMN_TABLE);
    std::lock_guard<std::mutex> lock(m_csUserExp);
    m_UserExp = record;
    return 1;
}

int CUserExInfo::BussDataProc(const std::wstring& strReply) {
    struUserExp reply;
    UserExpColumns().ReadFields(reply, SplitServerRecord(strReply, UserExpColumns().WireFieldCount()));
    if (reply.syncNo == GetLocalVersion())
        return 0;
    int nChanged = g_pMyDatabase ? g_pMyDatabase->ExecuteSQLCommandWithReturn(
                                       UpdateUserExpSQL(), UserExpColumns().Params(reply, COLUMN_UPDATE))
                                 : -1;
    if (nChanged != 1) {
        HLOG(LOG_LEVEL_WARNING, L"ExecuteSQLCommandWithReturn:[%d][%ls]", nChanged,
             UpdateUserExpSQL().c_str());
        return 0;
    }
    struUserExp record;
    {
        std::lock_guard<std::mutex> lock(m_csUserExp);
        UserExpColumns().Copy(reply, m_UserExp, COLUMN_REPLY);
        record = m_UserExp;
    }
    NotifyMainFrame(record);
    return 1;
}

void CUserExInfo::ApplyUpload(const struUserExp& upload) {
    struUserExp record;
    {
        std::lock_guard<std::mutex> lock(m_csUserExp);
        UserExpColumns().Copy(upload, m_UserExp, UPLOADED);
        record = m_UserExp;
    }
    NotifyMainFrame(record);
}

void CUserExInfo::NotifyMainFrame(const struUserExp& record) {
    CCommHost::Program().PostUserExInfo(TextToInt(record.userSex), record.userBirthday);
}

struUserExp CUserExInfo::GetUserExp() const {
    std::lock_guard<std::mutex> lock(m_csUserExp);
    return m_UserExp;
}

int CUserExInfo::GetLocalVersion() const {
    std::lock_guard<std::mutex> lock(m_csUserExp);
    return m_UserExp.syncNo;
}

namespace {

// One read-only property per column, in column order.
ScriptClassPtr BuildUserExpClass() {
    CScriptClassBinder binder("userExp");
    for (const auto& c : UserExpColumns().Columns(COLUMN_SCRIPT)) {
        std::wstring strName = c.szName;
        binder.Property(std::string(strName.begin(), strName.end()).c_str(), [c](struScriptCall&) {
            struUserExp record = g_pUserExInfo ? g_pUserExInfo->GetUserExp() : struUserExp();
            return CRecordColumns<R>::ScriptValueOf(record, c);
        });
    }
    return binder.Build();
}

} // namespace

int CUserExInfo::RegisterScriptClass(HVM vm) {
    static const ScriptClassPtr s_pClass = BuildUserExpClass();
    return BindScriptClass(vm, s_pClass);
}
