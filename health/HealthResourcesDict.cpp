// The element dictionary and value replies of CHealthResources; see
// HealthResources.h.
//
// Both replies arrive on the send-queue thread. The dictionary reply carries
// one changed element definition: it is applied to tHealthElement and the
// one-row tDictHealthElementOpList in one transaction, then to the local
// version and the element records. The value reply carries the user's
// current values (asked for a fresh user database): all rows are written in
// one transaction, and only after it committed do the records take them.
//
// Memory follows the database: a record changes only after its write
// committed, and an update gives the record exactly the columns it wrote.
// An inserted or updated element's page list is pushed, so the monitor page
// shows it at once.
#include "health/HealthResources.h"

#include "core/Clock.h"
#include "core/CxLog.h"
#include "core/global.h"
#include "health/HealthElementColumns.h"
#include "health/HealthElementSourceType.h"
#include "health/HealthLink.h"
#include "health/HealthTable.h"

#include <new>

namespace {

enum { VALUE_FIELDS = 6 };
// Field 1 of a reply when the server has nothing newer.
const wchar_t kNothingNewer[] = L"-99999";

const std::wstring& InsertElementSQL() {
    static const std::wstring s_sql = L"insert into tHealthElement (" +
                                      HealthElementColumns().NameList(COLUMN_TABLE) + L",modifyTime) values (" +
                                      HealthElementColumns().Placeholders(COLUMN_TABLE) +
                                      L",datetime('now','localtime'));";
    return s_sql;
}

// The row keeps the columns that are the user's, not the dictionary's (see
// HealthElementColumns.cpp).
const std::wstring& UpdateElementSQL() {
    static const std::wstring s_sql = L"update tHealthElement set " +
                                      HealthElementColumns().Assignments(COLUMN_UPDATE) +
                                      L"modifyTime=datetime('now','localtime') where healthElementID=?;";
    return s_sql;
}

const wchar_t kDeleteElement[] = L"delete from tHealthElement where healthElementID=?;";

// The stored version (the operation list's recNo) never goes down: an older
// or garbled record leaves the row as it is.
const wchar_t kUpdateOpList[] =
    L"update tDictHealthElementOpList set recNo=?,healthElementID=?,opCode=?,status=?,note=?,"
    L"modifyTime=datetime('now','localtime') where recNo<?;";

const wchar_t kUpdateValue[] = L"update tHealthElement set valueNo=?,value=?,sourceNo=?,valueGeneratedTime=? "
                               L"where userNo=? and healthElementID=?;";

int LoginUserNo() {
    return GetHealthLink()->GetLoginUserNo();
}

// The record of a dictionary reply's fields (userNo set by the caller).
struHealthElementW DictRecordFromFields(const std::vector<std::wstring>& f) {
    struHealthElementW r;
    HealthElementColumns().ReadFields(r, f);
    return r;
}

SQLParams UpdateParams(const struHealthElementW& r) {
    SQLParams params = HealthElementColumns().Params(r, COLUMN_UPDATE);
    params.push_back(r.healthElementID);
    return params;
}

// The records of a reply (U+0003 between them), up to the first empty one.
std::vector<std::wstring> SplitRecords(const std::wstring& strReply) {
    std::vector<std::wstring> records;
    size_t nStart = 0;
    while (nStart <= strReply.size()) {
        size_t nEnd = strReply.find(RECORD_SEPARATOR, nStart);
        std::wstring strRecord = strReply.substr(nStart, nEnd == std::wstring::npos ? nEnd : nEnd - nStart);
        if (strRecord.empty())
            break;
        records.push_back(strRecord);
        if (nEnd == std::wstring::npos)
            break;
        nStart = nEnd + 1;
    }
    return records;
}

struct struElementValue {
    std::wstring healthElementID;
    int valueNo = 0;
    std::wstring value;
    int sourceNo = 0;
    std::wstring valueGeneratedTime;
};

} // namespace

int CHealthResources::BussDataProc_DictHealthElement(const std::wstring& strReply) {
    std::vector<std::wstring> records = SplitRecords(strReply);
    // Nothing newer is no record: writing it would reset the operation list.
    if (!records.empty() && GetValue(records[0], 1, FIELD_SEPARATOR) == kNothingNewer)
        return 0;
    struHealthElementW reply =
        DictRecordFromFields(SplitServerRecord(records.empty() ? std::wstring() : records[0],
                                                 HealthElementColumns().WireFieldCount()));
    reply.userNo = LoginUserNo();
    HealthElementPtr pPushed;
    int nApplied = ApplyDictReply(reply, pPushed);
    if (pPushed)
        PushElementList(pPushed);
    return nApplied;
}

// The row, operation list, version and record of one dictionary record,
// under the recording lock like every recording, so a value recorded at the
// same moment leaves database and memory alike. pPushed: the updated record
// whose page list the caller pushes once the lock is released.
int CHealthResources::ApplyDictReply(const struHealthElementW& reply, HealthElementPtr& pPushed) {
    std::lock_guard<std::mutex> record(m_csRecord);
    const wchar_t* szCondition = L"where healthElementID=?";
    int nCount = HealthReadRecordCount(L"tHealthElement", szCondition, {reply.healthElementID});
    if (nCount < 0) {
        HLOG(LOG_LEVEL_ERROR, L"tHealthElement ReadRecordCount error [%ls][%d]", szCondition, nCount);
        return nCount;
    }
    ServerRecordOp eOp = ChooseServerRecordOp(reply.lastOpCode, nCount > 0);
    SQLStatementList statements;
    if (eOp == SERVER_OP_INSERT)
        statements.emplace_back(InsertElementSQL(), HealthElementColumns().Params(reply, COLUMN_TABLE), 1);
    else if (eOp == SERVER_OP_UPDATE)
        statements.emplace_back(UpdateElementSQL(), UpdateParams(reply), 1);
    else if (eOp == SERVER_OP_DELETE)
        statements.emplace_back(kDeleteElement, SQLParams{reply.healthElementID}, 1);
    else if (eOp == SERVER_OP_INVALID)
        HLOG(LOG_LEVEL_ERROR, L"无效的lastOpCode值[%ls]", reply.lastOpCode.c_str());
    // The operation list is written also for a code that changes no element,
    // so the version moves past the record and the catch-up goes on.
    statements.emplace_back(kUpdateOpList, SQLParams{reply.lastRecNo, reply.healthElementID, reply.lastOpCode,
                                                     reply.status, reply.note, reply.lastRecNo});
    int nResult = HealthExecSet(statements);
    if (nResult < 0) {
        HLOG(LOG_LEVEL_WARNING, L"ExecSQLSet:[%d][%ls]", nResult, statements[0].strSQL.c_str());
        return nResult;
    }
    m_version.RaiseLocalVersion(reply.lastRecNo);
    if (eOp == SERVER_OP_INVALID)
        return 0;
    return ApplyDictRecord(reply, pPushed);
}

int CHealthResources::ApplyDictRecord(const struHealthElementW& reply, HealthElementPtr& pPushed) {
    HealthElementPtr pRecord = FindHealthElement(reply.healthElementID);
    ServerRecordOp eOp = ChooseServerRecordOp(reply.lastOpCode, pRecord != nullptr);
    uint64_t nTick = GetClock()->Tick64();
    if (eOp == SERVER_OP_INSERT) {
        HealthElementPtr pNew;
        try {
            pNew = std::make_shared<struHealthElementW>(reply);
        } catch (const std::bad_alloc&) {
            HLOG(LOG_LEVEL_ERROR, L"new struHealthElementW err!");
            return -1;
        }
        // A device's element shows the device's state, which the start-up
        // check or the device's arrival set before the element came.
        HealthElementSourceTypePtr pSource =
            g_pHealthElementSourceType ? g_pHealthElementSourceType->FindBySourceNo(reply.sourceNo) : nullptr;
        pNew->sourceStatus = pSource ? pSource->ElementSourceStatus() : SOURCE_STATUS_PRESENT;
        pNew->lastRecordTick = pNew->lastDispTick = nTick;
        // A new element joins the lists at once (the first login brings the
        // whole dictionary while the monitor page is shown).
        if (AddHealthElement(pNew))
            pPushed = pNew;
    } else if (eOp == SERVER_OP_UPDATE) {
        {
            std::lock_guard<std::mutex> lock(ElementLock());
            HealthElementColumns().Copy(reply, *pRecord, COLUMN_UPDATE);
            pRecord->lastRecordTick = pRecord->lastDispTick = nTick;
        }
        pPushed = pRecord;
    } else if (eOp == SERVER_OP_DELETE) {
        RemoveHealthElement(reply.healthElementID);
    }
    return 0;
}

int CHealthResources::BussDataProc_HealthElementValue(const std::wstring& strReply) {
    int nUserNo = LoginUserNo();
    std::vector<struElementValue> values;
    SQLStatementList statements;
    std::vector<std::wstring> records = SplitRecords(strReply);
    if (!records.empty() && GetValue(records[0], 1, FIELD_SEPARATOR) == kNothingNewer)
        return 0;
    for (const std::wstring& strRecord : records) {
        std::vector<std::wstring> f = SplitServerRecord(strRecord, VALUE_FIELDS);
        if (TextToInt(f[0]) != nUserNo || f[0].empty()) {
            HLOG(LOG_LEVEL_ERROR, L"user[%ls] error.", f[0].c_str());
            break;
        }
        struElementValue v;
        v.healthElementID = f[1];
        v.valueNo = TextToInt(f[2]);
        v.value = f[3];
        v.sourceNo = TextToInt(f[4]);
        v.valueGeneratedTime = f[5];
        statements.emplace_back(kUpdateValue, SQLParams{v.valueNo, v.value, v.sourceNo, v.valueGeneratedTime,
                                                        nUserNo, v.healthElementID});
        values.push_back(v);
    }
    if (statements.empty())
        return 0;
    {
        // Rows and records under the recording lock like every recording, so
        // a value recorded at the same moment leaves database and memory alike.
        std::lock_guard<std::mutex> record(m_csRecord);
        int nResult = HealthExecSet(statements);
        if (nResult < 0) {
            HLOG(LOG_LEVEL_ERROR, L"ExecSQLSet fail[%d].", nResult);
            return -1;
        }
        for (const struElementValue& v : values) {
            HealthElementPtr pRecord = FindHealthElement(v.healthElementID);
            if (!pRecord)
                continue;
            std::lock_guard<std::mutex> lock(ElementLock());
            pRecord->valueNo = v.valueNo;
            pRecord->value = v.value;
            pRecord->sourceNo = v.sourceNo;
            pRecord->valueGeneratedTime = v.valueGeneratedTime;
        }
    }
    // Every page that shows element values reads them again: the monitor
    // page, and the home page's user and environment boxes.
    CHealthLink* pLink = GetHealthLink();
    pLink->PostMonitorPageInit();
    pLink->PostHomePageUserInfo();
    pLink->PostHomePageUserEnv();
    return static_cast<int>(values.size());
}
