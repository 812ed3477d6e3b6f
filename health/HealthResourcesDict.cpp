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
#include "health/HealthResources.h"

#include "core/Clock.h"
#include "core/CxLog.h"
#include "core/global.h"
#include "health/HealthLink.h"
#include "health/HealthTable.h"

#include <new>

namespace {

enum { DICT_FIELDS = 37, VALUE_FIELDS = 6 };
// Field 1 of a reply when the server has nothing newer.
const wchar_t kNothingNewer[] = L"-99999";

const wchar_t kInsertElement[] =
    L"insert into tHealthElement (userNo,healthElementID,healthElementName,healthElementType,valueNo,value,"
    L"defaultValueNo,minValue,maxValue,unitName,dataType,decLen,charSet,ctrlType,ctrlShow,saveValue,"
    L"basicFlag,"
    L"defaultChangeCycle,changeCycle,alertFlag,defaultReDispCycle,reDispCycle,sourceNo,updateFlag,"
    L"valueTransFunc,elementManageFunc,refreshFunc,healthElementNote,valueGeneratedTime,valueValidity,dispNo,"
    L"nodeIconFileName,lastRecNo,lastOpCode,syncFlag,syncNo,status,note,modifyTime) values "
    L"(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
    L"datetime('now','localtime'));";

// The row keeps userNo, valueNo, value, changeCycle, reDispCycle, sourceNo
// and valueValidity: they are the user's, not the dictionary's.
const wchar_t kUpdateElement[] =
    L"update tHealthElement set healthElementName=?,healthElementType=?,defaultValueNo=?,minValue=?,"
    L"maxValue=?,unitName=?,dataType=?,decLen=?,charSet=?,ctrlType=?,ctrlShow=?,saveValue=?,basicFlag=?,"
    L"defaultChangeCycle=?,alertFlag=?,defaultReDispCycle=?,updateFlag=?,valueTransFunc=?,"
    L"elementManageFunc=?,refreshFunc=?,healthElementNote=?,valueGeneratedTime=?,dispNo=?,"
    L"nodeIconFileName=?,lastRecNo=?,lastOpCode=?,syncFlag=?,syncNo=?,status=?,note=?,"
    L"modifyTime=datetime('now','localtime') where healthElementID=?;";

const wchar_t kDeleteElement[] = L"delete from tHealthElement where healthElementID=?;";

const wchar_t kUpdateOpList[] =
    L"update tDictHealthElementOpList set recNo=?,healthElementID=?,opCode=?,status=?,note=?,"
    L"modifyTime=datetime('now','localtime');";

const wchar_t kUpdateValue[] = L"update tHealthElement set valueNo=?,value=?,sourceNo=?,valueGeneratedTime=? "
                               L"where userNo=? and healthElementID=?;";

int LoginUserNo() {
    return GetHealthLink()->GetLoginUserNo();
}

// The record of a dictionary reply's 37 fields (userNo set by the caller).
struHealthElementW DictRecordFromFields(const std::vector<std::wstring>& f) {
    struHealthElementW r;
    r.healthElementID = f[0];
    r.healthElementName = f[1];
    r.healthElementType = TextToInt(f[2]);
    r.valueNo = TextToInt(f[3]);
    r.value = f[4];
    r.defaultValueNo = TextToInt(f[5]);
    r.minValue = f[6];
    r.maxValue = f[7];
    r.unitName = f[8];
    r.dataType = f[9];
    r.decLen = TextToInt(f[10]);
    r.charSet = f[11];
    r.ctrlType = f[12];
    r.ctrlShow = f[13];
    r.saveValue = f[14];
    r.basicFlag = f[15];
    r.defaultChangeCycle = TextToInt(f[16]);
    r.changeCycle = TextToInt(f[17]);
    r.alertFlag = f[18];
    r.defaultReDispCycle = TextToInt(f[19]);
    r.reDispCycle = TextToInt(f[20]);
    r.sourceNo = TextToInt(f[21]);
    r.updateFlag = f[22];
    r.valueTransFunc = f[23];
    r.elementManageFunc = f[24];
    r.refreshFunc = f[25];
    r.healthElementNote = f[26];
    r.valueGeneratedTime = f[27];
    r.valueValidity = TextToInt(f[28]);
    r.dispNo = TextToInt(f[29]);
    r.nodeIconFileName = f[30];
    r.lastRecNo = TextToInt(f[31]);
    r.lastOpCode = f[32];
    r.syncFlag = f[33];
    r.syncNo = TextToInt(f[34]);
    r.status = f[35];
    r.note = f[36];
    return r;
}

SQLParams InsertParams(const struHealthElementW& r) {
    return {r.userNo,
            r.healthElementID,
            r.healthElementName,
            r.healthElementType,
            r.valueNo,
            r.value,
            r.defaultValueNo,
            r.minValue,
            r.maxValue,
            r.unitName,
            r.dataType,
            r.decLen,
            r.charSet,
            r.ctrlType,
            r.ctrlShow,
            r.saveValue,
            r.basicFlag,
            r.defaultChangeCycle,
            r.changeCycle,
            r.alertFlag,
            r.defaultReDispCycle,
            r.reDispCycle,
            r.sourceNo,
            r.updateFlag,
            r.valueTransFunc,
            r.elementManageFunc,
            r.refreshFunc,
            r.healthElementNote,
            r.valueGeneratedTime,
            r.valueValidity,
            r.dispNo,
            r.nodeIconFileName,
            r.lastRecNo,
            r.lastOpCode,
            r.syncFlag,
            r.syncNo,
            r.status,
            r.note};
}

SQLParams UpdateParams(const struHealthElementW& r) {
    return {r.healthElementName,
            r.healthElementType,
            r.defaultValueNo,
            r.minValue,
            r.maxValue,
            r.unitName,
            r.dataType,
            r.decLen,
            r.charSet,
            r.ctrlType,
            r.ctrlShow,
            r.saveValue,
            r.basicFlag,
            r.defaultChangeCycle,
            r.alertFlag,
            r.defaultReDispCycle,
            r.updateFlag,
            r.valueTransFunc,
            r.elementManageFunc,
            r.refreshFunc,
            r.healthElementNote,
            r.valueGeneratedTime,
            r.dispNo,
            r.nodeIconFileName,
            r.lastRecNo,
            r.lastOpCode,
            r.syncFlag,
            r.syncNo,
            r.status,
            r.note,
            r.healthElementID};
}

// The columns kUpdateElement writes, into a held record.
void ApplyDictUpdate(const struHealthElementW& from, struHealthElementW& to) {
    to.healthElementName = from.healthElementName;
    to.healthElementType = from.healthElementType;
    to.defaultValueNo = from.defaultValueNo;
    to.minValue = from.minValue;
    to.maxValue = from.maxValue;
    to.unitName = from.unitName;
    to.dataType = from.dataType;
    to.decLen = from.decLen;
    to.charSet = from.charSet;
    to.ctrlType = from.ctrlType;
    to.ctrlShow = from.ctrlShow;
    to.saveValue = from.saveValue;
    to.basicFlag = from.basicFlag;
    to.defaultChangeCycle = from.defaultChangeCycle;
    to.alertFlag = from.alertFlag;
    to.defaultReDispCycle = from.defaultReDispCycle;
    to.updateFlag = from.updateFlag;
    to.valueTransFunc = from.valueTransFunc;
    to.elementManageFunc = from.elementManageFunc;
    to.refreshFunc = from.refreshFunc;
    to.healthElementNote = from.healthElementNote;
    to.valueGeneratedTime = from.valueGeneratedTime;
    to.dispNo = from.dispNo;
    to.nodeIconFileName = from.nodeIconFileName;
    to.lastRecNo = from.lastRecNo;
    to.lastOpCode = from.lastOpCode;
    to.syncFlag = from.syncFlag;
    to.syncNo = from.syncNo;
    to.status = from.status;
    to.note = from.note;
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
        DictRecordFromFields(SplitServerRecord(records.empty() ? std::wstring() : records[0], DICT_FIELDS));
    reply.userNo = LoginUserNo();
    const wchar_t* szCondition = L"where healthElementID=?";
    int nCount = HealthReadRecordCount(L"tHealthElement", szCondition, {reply.healthElementID});
    if (nCount < 0) {
        HLOG(LOG_LEVEL_ERROR, L"tHealthElement ReadRecordCount error [%ls][%d]", szCondition, nCount);
        return nCount;
    }
    ServerRecordOp eOp = ChooseServerRecordOp(reply.lastOpCode, nCount > 0);
    SQLStatementList statements;
    if (eOp == SERVER_OP_INSERT)
        statements.emplace_back(kInsertElement, InsertParams(reply), 1);
    else if (eOp == SERVER_OP_UPDATE)
        statements.emplace_back(kUpdateElement, UpdateParams(reply), 1);
    else if (eOp == SERVER_OP_DELETE)
        statements.emplace_back(kDeleteElement, SQLParams{reply.healthElementID}, 1);
    else if (eOp == SERVER_OP_INVALID)
        HLOG(LOG_LEVEL_ERROR, L"无效的lastOpCode值[%ls]", reply.lastOpCode.c_str());
    // The operation list is written also for a code that changes no element,
    // so the version moves past the record and the catch-up goes on.
    statements.emplace_back(kUpdateOpList, SQLParams{reply.lastRecNo, reply.healthElementID, reply.lastOpCode,
                                                     reply.status, reply.note});
    int nResult = HealthExecSet(statements);
    if (nResult < 0) {
        HLOG(LOG_LEVEL_WARNING, L"ExecSQLSet:[%d][%ls]", nResult, statements[0].strSQL.c_str());
        return nResult;
    }
    m_version.RaiseLocalVersion(reply.lastRecNo);
    if (eOp == SERVER_OP_INVALID)
        return 0;
    return ApplyDictRecord(reply);
}

int CHealthResources::ApplyDictRecord(const struHealthElementW& reply) {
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
        pNew->sourceStatus = 1;
        pNew->lastRecordTick = pNew->lastDispTick = nTick;
        AddHealthElement(pNew);
    } else if (eOp == SERVER_OP_UPDATE) {
        {
            std::lock_guard<std::mutex> lock(ElementLock());
            ApplyDictUpdate(reply, *pRecord);
            pRecord->lastRecordTick = pRecord->lastDispTick = nTick;
        }
        PushElementList(pRecord);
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
    GetHealthLink()->PostMonitorPageInit();
    return static_cast<int>(values.size());
}
