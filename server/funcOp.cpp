// CFuncOp: the function-use counters and the reply of a use; see funcOp.h.
#include "server/funcOp.h"

#include "core/CxLog.h"
#include "core/DateTimeHelper.h"
#include "core/MyDatabase.h"
#include "core/RecordColumns.h"
#include "core/ServerRecord.h"
#include "server/userInfo.h"
#include "server/userInfoColumns.h"
#include "ui/MainFrame.h"

CFuncOp* g_pFuncOp = nullptr;

namespace {

using R = struFuncOp;

const CRecordColumns<R>& FuncOpColumns() {
    static const CRecordColumns<R> s_columns = {
        TextColumn<R>(L"funcID", &R::funcID, NO_WIRE_FIELD, COLUMN_TABLE),
        TextColumn<R>(L"funcName", &R::funcName, NO_WIRE_FIELD, COLUMN_TABLE),
        TextColumn<R>(L"funcNote", &R::funcNote, NO_WIRE_FIELD, COLUMN_TABLE),
        IntColumn<R>(L"totalCount", &R::totalCount, NO_WIRE_FIELD, COLUMN_TABLE),
        TextColumn<R>(L"lastOpTime", &R::lastOpTime, NO_WIRE_FIELD, COLUMN_TABLE),
        IntColumn<R>(L"rangeSecond1", &R::rangeSecond1, NO_WIRE_FIELD, COLUMN_TABLE),
        IntColumn<R>(L"rangeValue1", &R::rangeValue1, NO_WIRE_FIELD, COLUMN_TABLE),
        IntColumn<R>(L"rangeOp1", &R::rangeOp1, NO_WIRE_FIELD, COLUMN_TABLE),
        IntColumn<R>(L"rangeSecond2", &R::rangeSecond2, NO_WIRE_FIELD, COLUMN_TABLE),
        IntColumn<R>(L"rangeValue2", &R::rangeValue2, NO_WIRE_FIELD, COLUMN_TABLE),
        IntColumn<R>(L"rangeOp2", &R::rangeOp2, NO_WIRE_FIELD, COLUMN_TABLE),
        IntColumn<R>(L"rangeSecond3", &R::rangeSecond3, NO_WIRE_FIELD, COLUMN_TABLE),
        IntColumn<R>(L"rangeValue3", &R::rangeValue3, NO_WIRE_FIELD, COLUMN_TABLE),
        IntColumn<R>(L"rangeOp3", &R::rangeOp3, NO_WIRE_FIELD, COLUMN_TABLE),
        TextColumn<R>(L"status", &R::status, NO_WIRE_FIELD, COLUMN_TABLE),
        TextColumn<R>(L"note", &R::note, NO_WIRE_FIELD, COLUMN_TABLE),
    };
    return s_columns;
}

const std::wstring& SelectFuncOpSQL() {
    static const std::wstring s_sql =
        L"select " + FuncOpColumns().NameList(COLUMN_TABLE) + L" from tFuncOp where status='1' ;";
    return s_sql;
}

const wchar_t kCountUseSQL[] =
    L"update tFuncOp set totalCount=totalCount+1,lastOpTime=?,modifyTime=? where funcID=?;";

// The reply: code, a text, funcID, two numbers, then the user's record.
enum { REPLY_FUNC_ID = 2, REPLY_USER_FIRST = 5, REPLY_FIELDS = 30 };
// The reply's user record leaves out lastPluseTime (and modifyTime), which
// stands ninth in the login reply's order.
enum { USER_PLUSE_TIME_FIELD = 8 };

} // namespace

int SelectFuncOpRange(const struFuncOp& record, const std::wstring& strNow, int& nValue, int& nOp) {
    int nSeconds = record.lastOpTime.empty() ? DATEDIFF_BAD_FROM
                                             : DateDiffStr(L"ss", record.lastOpTime.c_str(), strNow.c_str());
    bool bKnown = nSeconds != DATEDIFF_BAD_FROM && nSeconds != DATEDIFF_BAD_TO && nSeconds != DATEDIFF_FAILED;
    int nRange = 3;
    if (bKnown && nSeconds < record.rangeSecond1)
        return 0;
    if (bKnown && nSeconds <= record.rangeSecond2)
        nRange = 1;
    else if (bKnown && nSeconds <= record.rangeSecond3)
        nRange = 2;
    const int nValues[] = {record.rangeValue1, record.rangeValue2, record.rangeValue3};
    const int nOps[] = {record.rangeOp1, record.rangeOp2, record.rangeOp3};
    nValue = nValues[nRange - 1];
    nOp = nOps[nRange - 1];
    return nRange;
}

int CFuncOp::ReadFuncOpFromDB() {
    SQLResultTable table;
    int nRead = g_pMyDatabase ? g_pMyDatabase->SelectTableWithReturn(SelectFuncOpSQL(), table) : -1;
    if (nRead != 0)
        HLOG(LOG_LEVEL_MESSAGE, L"ReadFuncOpFromDB: the table could not be read whole");
    for (const auto& row : table) {
        struFuncOp record;
        FuncOpColumns().ReadRow(record, row, COLUMN_TABLE);
        std::lock_guard<std::mutex> lock(m_csFuncOp);
        m_mapFuncOp[record.funcID] = record;
    }
    return nRead == 0 ? 1 : 0;
}

bool CFuncOp::FindFuncOp(const std::wstring& strFuncID, struFuncOp& record) const {
    std::lock_guard<std::mutex> lock(m_csFuncOp);
    auto it = m_mapFuncOp.find(strFuncID);
    if (it == m_mapFuncOp.end())
        return false;
    record = it->second;
    return true;
}

bool CFuncOp::SetLastOpTime(const std::wstring& strFuncID, const std::wstring& strTime) {
    std::lock_guard<std::mutex> lock(m_csFuncOp);
    auto it = m_mapFuncOp.find(strFuncID);
    if (it == m_mapFuncOp.end())
        return false;
    it->second.lastOpTime = strTime;
    return true;
}

int CFuncOp::BussDataProc(const std::wstring& strReply) {
    std::vector<std::wstring> fields = SplitServerRecord(strReply, REPLY_FIELDS);
    int nCode = TextToInt(fields[0]);
    if (nCode != 0)
        return nCode;
    const std::wstring& strFuncID = fields[REPLY_FUNC_ID];
    std::wstring strNow = GetCurDateTimeStr();
    int nChanged = g_pMyDatabase
                       ? g_pMyDatabase->ExecuteSQLCommandWithReturn(kCountUseSQL, {strNow, strNow, strFuncID})
                       : -1;
    // A function the map does not hold is still counted in the table.
    if (nChanged == 1 && !SetLastOpTime(strFuncID, strNow))
        return -1;
    return StoreUserRecord(strReply, nChanged);
}

// The user's record of the reply, whether or not the use was counted.
int CFuncOp::StoreUserRecord(const std::wstring& strReply, int nCountChanged) {
    if (!g_pUserInfo)
        return nCountChanged;
    std::vector<std::wstring> fields = SplitServerRecord(strReply, REPLY_FIELDS);
    std::vector<std::wstring> user(fields.begin() + REPLY_USER_FIRST, fields.end());
    user.insert(user.begin() + USER_PLUSE_TIME_FIELD, std::wstring());
    struUserInfo reply;
    UserInfoColumns().ReadFields(reply, user);
    int nChanged = 0;
    if (!g_pUserInfo->StoreServerRecord(reply, nChanged))
        return nCountChanged;
    if (nChanged != 1) {
        HLOG(LOG_LEVEL_WARNING, L"ExecSQLSet:[%d][%ls]", nChanged, CUserInfo::ServerRecordSQL().c_str());
        return 0;
    }
    CMainFrame* pFrame = g_pMainFrame;
    if (pFrame && pFrame->GetWinState() != 0)
        pFrame->PostBottomUserInfo();
    return nChanged;
}
