// Value recording: every stored value of a health element goes through here.
// One transaction writes the element's row of tHealthElement and, for most
// elements, a history row of tHealthElementDataList; only after it committed
// does the in-memory record take the value, the monitor page get its list
// and the server link get the upload. See HealthResources.h for the locks.
#include "health/HealthResources.h"

#include "core/Clock.h"
#include "core/CxLog.h"
#include "core/DateTimeHelper.h"
#include "core/SQLTextPool.h"
#include "health/HealthElementType.h"
#include "health/HealthLink.h"
#include "health/HealthTable.h"

namespace {

// The texts every statement of a batch shares (see CSQLText).
const CSQLText kUpdateElementValue =
    L"update tHealthElement set valueNo=?,value=?,sourceNo=?,valueGeneratedTime=?,syncNo=?,"
    L"modifyTime=datetime('now','localtime') where healthElementID=?;";

const CSQLText kInsertHistory =
    L"insert into tHealthElementDataList (userNo,recNo,recDate,valueNo,lastValueNo,value,lastValue,unitName,"
    L"healthElementID,healthElementName,healthElementType,healthElementTypeName,sourceNo,sourceName,"
    L"valueGeneratedTime,lastRecNo,lastOpCode,status,note,modifyTime) "
    L"values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,-1,'0',?,?,datetime('now','localtime'));";

const wchar_t kMarkElementSynced[] = L"update tHealthElement set syncNo=0 where healthElementID=?;";

enum { NOTE_CHARS = 259 };

// Computer-use figures are kept as daily records of their own; the single
// value path gives them no history row.
bool HasNoSingleHistory(const std::wstring& strID) {
    static const wchar_t* const kIDs[] = {L"computerUseSecond", L"surfingInternetSecond",
                                          L"mskbUseSecond",     L"mskbOpRate",
                                          L"mouseHand",         L"internetDependencyDegree"};
    for (const wchar_t* id : kIDs)
        if (strID == id)
            return true;
    return false;
}

int SyncNoFor(const struHealthElementW& r) {
    return r.syncFlag == L"1" ? 1 : 0;
}

std::wstring HistoryNote(const struHealthElementW& r, int nNewSourceNo) {
    std::wstring strNote = r.note;
    if (nNewSourceNo != r.sourceNo) {
        wchar_t szPrefix[32];
        swprintf(szPrefix, 32, L"原sourceNo[%d] ", r.sourceNo);
        strNote = szPrefix + r.note;
    }
    if (strNote.size() > NOTE_CHARS)
        strNote.resize(NOTE_CHARS);
    return strNote;
}

// A statement set's texts: the item's time shared by its two statements,
// the rest from the set's pool, so a batch's rows of one element share its
// id, name and the other texts they repeat.
struSQLStatement ValueUpdate(const struHealthElementW& r, int nValueNo, const std::wstring& strValue,
                             int nSourceNo, const CSQLText& strTime, CSQLTextPool& texts) {
    return {kUpdateElementValue,
            {CSQLValue(nValueNo), texts.Value(strValue), CSQLValue(nSourceNo), CSQLValue(strTime),
             CSQLValue(SyncNoFor(r)), texts.Value(r.healthElementID)},
            1};
}

struSQLStatement HistoryInsert(const struHealthElementW& r, int nRecNo, int nValueNo,
                               const std::wstring& strValue, const struHealthElementTypeW& type,
                               const struHealthElementSourceTypeW& source, const CSQLText& strTime,
                               CSQLTextPool& texts) {
    return {kInsertHistory,
            {CSQLValue(GetHealthLink()->GetLoginUserNo()), CSQLValue(nRecNo), CSQLValue(GetCurDateInt()),
             CSQLValue(nValueNo), CSQLValue(r.valueNo), texts.Value(strValue), texts.Value(r.value),
             texts.Value(r.unitName), texts.Value(r.healthElementID), texts.Value(r.healthElementName),
             CSQLValue(r.healthElementType), texts.Value(type.healthElementTypeName),
             CSQLValue(source.sourceNo), texts.Value(source.sourceName), CSQLValue(strTime),
             texts.Value(r.status), texts.Value(HistoryNote(r, source.sourceNo))},
            1};
}

HealthElementTypePtr FindType(int nType) {
    return g_pHealthElementType ? g_pHealthElementType->FindByType(nType) : nullptr;
}

HealthElementSourceTypePtr FindSourceType(int nSourceNo) {
    return g_pHealthElementSourceType ? g_pHealthElementSourceType->FindBySourceNo(nSourceNo) : nullptr;
}

} // namespace

int CHealthResources::RecordElementValueUpdate(const HealthElementPtr& pRecord, int nValueNo,
                                               const std::wstring& strValue, int nSourceNo,
                                               const std::wstring& strTime, bool bRefashDisp) {
    if (!pRecord)
        return -1;
    struHealthElementW uploaded;
    {
        std::lock_guard<std::mutex> record(m_csRecord);
        struHealthElementW r;
        {
            std::lock_guard<std::mutex> lock(m_csHealthElement);
            r = *pRecord;
        }
        HealthElementTypePtr pType = FindType(r.healthElementType);
        HealthElementSourceTypePtr pSource = FindSourceType(nSourceNo);
        if (!pType || !pSource)
            return -1;

        SQLStatementList statements;
        CSQLTextPool texts;
        const CSQLText sqlTime(strTime);
        statements.push_back(ValueUpdate(r, nValueNo, strValue, nSourceNo, sqlTime, texts));
        if (!HasNoSingleHistory(r.healthElementID)) {
            int nRecNo = HealthMakeSerialNo(SERIAL_ELEMENT_DATA_REC_NO, 1);
            if (nRecNo >= 0)
                statements.push_back(
                    HistoryInsert(r, nRecNo, nValueNo, strValue, *pType, *pSource, sqlTime, texts));
            else
                HLOG(LOG_LEVEL_WARNING, L"MakeSerialNo[%d] for [%ls]: no history row", nRecNo,
                     r.healthElementID.c_str());
        }
        int nResult = HealthExecSet(statements);
        if (nResult != 0) {
            HLOG(LOG_LEVEL_WARNING, L"SQL[%d][%ls]", nResult, statements.back().strSQL.c_str());
            return nResult;
        }
        std::lock_guard<std::mutex> lock(m_csHealthElement);
        pRecord->valueNo = nValueNo;
        pRecord->value = strValue;
        pRecord->sourceNo = nSourceNo;
        pRecord->valueGeneratedTime = strTime;
        pRecord->syncNo = SyncNoFor(r);
        uploaded = *pRecord;
    }
    if (bRefashDisp)
        PushElementList(pRecord);
    if (uploaded.syncFlag == L"1")
        GetHealthLink()->UploadElementValue(uploaded);
    return 0;
}

int CHealthResources::MarkElementValueSynced(const std::wstring& strID) {
    // Under the recording lock, so a value recorded at the same moment
    // cannot land between the row's change and the record's.
    std::lock_guard<std::mutex> record(m_csRecord);
    int nResult = HealthExecSet({struSQLStatement(kMarkElementSynced, {CSQLValue(strID)}, 1)});
    if (nResult != 0) {
        HLOG(LOG_LEVEL_WARNING, L"SQL[%d][%ls] [%ls]", nResult, kMarkElementSynced, strID.c_str());
        return nResult < 0 ? nResult : -1;
    }
    if (HealthElementPtr pRecord = FindHealthElement(strID)) {
        std::lock_guard<std::mutex> lock(m_csHealthElement);
        pRecord->syncNo = 0;
    }
    return 1;
}

int CHealthResources::RecordElementValueNo(const HealthElementPtr& pRecord, int nValueNo,
                                           const std::wstring& strTime, bool bRefashDisp) {
    if (!pRecord)
        return -1;
    int nType, nSourceNo;
    {
        std::lock_guard<std::mutex> lock(m_csHealthElement);
        nType = pRecord->healthElementType;
        nSourceNo = pRecord->sourceNo;
    }
    if (!FindType(nType) || !FindSourceType(nSourceNo))
        return -1;
    std::wstring strValue = FormatValueNo(pRecord, nValueNo);
    return RecordElementValueUpdate(pRecord, nValueNo, strValue, nSourceNo, strTime, bRefashDisp);
}

void CHealthResources::PostValueRefresh(const struHealthElementW& r) {
    CHealthLink* pLink = GetHealthLink();
    if (r.healthElementType == HEALTH_ELEMENT_TYPE_REALWEATHER) {
        pLink->PostHomePageRealWeather();
        pLink->PostFloatUserEnvRealWeather();
    } else if (r.healthElementID == L"sex" || r.healthElementID == L"age") {
        pLink->PostHomePageUserInfo();
    }
}

int CHealthResources::SetHealthElementValueNo(const std::wstring& strID, int nValueNo, bool bRecordData,
                                              bool bRefashDisp) {
    HealthElementPtr p = FindHealthElement(strID);
    if (!p)
        return -1;
    if (bRecordData) {
        if (RecordElementValueNo(p, nValueNo, GetCurTimeStr(), bRefashDisp) != 0)
            return -1;
    } else {
        std::wstring strValue = FormatValueNo(p, nValueNo);
        std::wstring strTime = GetCurTimeStr();
        std::lock_guard<std::mutex> lock(m_csHealthElement);
        p->valueNo = nValueNo;
        p->value = strValue;
        p->valueGeneratedTime = strTime;
    }
    struHealthElementW r;
    {
        std::lock_guard<std::mutex> lock(m_csHealthElement);
        r = *p;
    }
    if (!r.refreshFunc.empty())
        GetHealthLink()->PostScriptCallW(r.refreshFunc);
    if (bRefashDisp)
        RefashElement(strID);
    PostValueRefresh(r);
    return 0;
}

int CHealthResources::SetHealthElementValue(const std::wstring& strID, int nValueNo,
                                            const std::wstring& strValue, int nSourceNo, bool bRecordData,
                                            bool bRefashDisp) {
    HealthElementPtr p = FindHealthElement(strID);
    if (!p)
        return -1;
    if (nSourceNo <= 0) {
        std::lock_guard<std::mutex> lock(m_csHealthElement);
        nSourceNo = p->sourceNo;
    }
    if (bRecordData) {
        if (RecordElementValueUpdate(p, nValueNo, strValue, nSourceNo, GetCurTimeStr(), bRefashDisp) != 0)
            return -1;
    } else if (bRefashDisp) {
        RefashElement(strID);
    }
    return 0;
}

namespace {

// One item of a page's value list or batch; missing keys take the defaults.
struct struValueItem {
    std::wstring healthElementID;
    int valueNo = -1;
    std::wstring value;
    int sourceNo = -1;
    std::wstring valueGeneratedTime; // empty: now
    int recordDataList = 1;
};

struValueItem ReadValueItem(const CScriptValue& item) {
    struValueItem r;
    r.healthElementID = item.GetItem(L"healthElementID").GetString();
    r.valueNo = item.GetItem(L"valueNo").GetInt(-1);
    r.value = item.GetItem(L"value").GetString();
    r.sourceNo = item.GetItem(L"sourceNo").GetInt(-1);
    r.valueGeneratedTime = item.GetItem(L"valueGeneratedTime").GetString();
    r.recordDataList = item.GetItem(L"recordDataList").GetInt(1);
    return r;
}

std::vector<struValueItem> ReadValueItems(const CScriptValue& list) {
    std::vector<struValueItem> items;
    items.reserve(list.Length());
    for (int i = 0; i < list.Length(); ++i)
        items.push_back(ReadValueItem(list.GetItem(i)));
    return items;
}

} // namespace

int CHealthResources::SetHealthElementValueList(const CScriptValue& list) {
    if (!list.IsArray())
        return -1;
    int nResult = 0;
    for (const auto& item : ReadValueItems(list))
        if (SetHealthElementValue(item.healthElementID, item.valueNo, item.value, item.sourceNo, RECORD_DATA,
                                  REFASH_DISP) != 0)
            nResult = -1;
    return nResult;
}

namespace {

// What pass 2 of a batch decided for one item.
struct struBatchItem {
    HealthElementPtr pRecord;
    bool bValueItem = false;
    bool bWritten = false; // its update is in the transaction
    std::wstring strTime;
};

} // namespace

int CHealthResources::SetHealthElementValue_Batch(const CScriptValue& list) {
    if (!list.IsArray())
        return -1;
    try {
        return RecordBatch(list);
    } catch (const std::bad_alloc&) {
        HLOG(LOG_LEVEL_ERROR, L"SetHealthElementValue_Batch: out of memory for %u items",
             static_cast<unsigned>(list.Length()));
        return -1;
    }
}

int CHealthResources::RecordBatch(const CScriptValue& list) {
    const std::vector<struValueItem> items = ReadValueItems(list);
    std::vector<struBatchItem> work(items.size());
    std::vector<HealthElementPtr> pushed;
    std::vector<struHealthElementW> uploads;
    std::vector<std::wstring> refreshFuncs;
    {
        std::lock_guard<std::mutex> record(m_csRecord);
        // Pass 1: an item without a source records a value; one with a source switches the element's source.
        int nHistory = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            work[i].bValueItem = items[i].sourceNo == -1;
            if (work[i].bValueItem && items[i].recordDataList == 1)
                ++nHistory;
        }
        int nFirstRecNo = nHistory > 0 ? HealthMakeSerialNo(SERIAL_ELEMENT_DATA_REC_NO, nHistory) : -1;
        if (nHistory > 0 && nFirstRecNo < 0)
            HLOG(LOG_LEVEL_WARNING, L"MakeSerialNo[%d] for %d items: no history rows", nFirstRecNo, nHistory);

        // Pass 2: the statements of the value items.
        SQLStatementList statements;
        CSQLTextPool texts;
        int nNextRecNo = nFirstRecNo;
        for (size_t i = 0; i < items.size(); ++i) {
            if (!work[i].bValueItem)
                continue;
            GetClock()->SleepMs(1);
            const struValueItem& item = items[i];
            HealthElementPtr p = FindHealthElement(item.healthElementID);
            if (!p)
                continue;
            struHealthElementW r;
            {
                std::lock_guard<std::mutex> lock(m_csHealthElement);
                r = *p;
            }
            HealthElementTypePtr pType = FindType(r.healthElementType);
            HealthElementSourceTypePtr pSource = FindSourceType(r.sourceNo);
            if (!pType || !pSource)
                continue;
            work[i].pRecord = p;
            work[i].bWritten = true;
            work[i].strTime = item.valueGeneratedTime.empty() ? GetCurTimeStr() : item.valueGeneratedTime;
            const CSQLText sqlTime(work[i].strTime);
            statements.push_back(ValueUpdate(r, item.valueNo, item.value, r.sourceNo, sqlTime, texts));
            if (item.recordDataList == 1 && nFirstRecNo >= 0)
                statements.push_back(HistoryInsert(r, nNextRecNo++, item.valueNo, item.value, *pType,
                                                   *pSource, sqlTime, texts));
        }
        if (!statements.empty()) {
            int nResult = HealthExecSet(statements);
            if (nResult != 0)
                return nResult;
        }

        // Pass 3: memory, after the commit.
        for (size_t i = 0; i < items.size(); ++i) {
            GetClock()->SleepMs(1);
            const struValueItem& item = items[i];
            HealthElementPtr p = work[i].bWritten ? work[i].pRecord : FindHealthElement(item.healthElementID);
            if (!p)
                continue;
            if (work[i].bValueItem) {
                if (!work[i].bWritten)
                    continue; // not stored: memory stays as the database
                std::lock_guard<std::mutex> lock(m_csHealthElement);
                if (!p->refreshFunc.empty())
                    refreshFuncs.push_back(p->refreshFunc);
                p->valueNo = item.valueNo;
                p->value = item.value;
                p->valueGeneratedTime = work[i].strTime;
                p->syncNo = SyncNoFor(*p);
                if (item.recordDataList == 1 && p->syncFlag == L"1")
                    uploads.push_back(*p);
            } else {
                int nNewSourceNo = item.sourceNo;
                if (nNewSourceNo > 0) {
                    std::lock_guard<std::mutex> lock(m_csHealthElement);
                    p->sourceNo = nNewSourceNo;
                } else {
                    nNewSourceNo = GetElementSourceNo(item.healthElementID);
                }
                if (HealthElementSourceTypePtr pSource = FindSourceType(nNewSourceNo)) {
                    int nStatus = pSource->ElementSourceStatus();
                    std::lock_guard<std::mutex> lock(m_csHealthElement);
                    p->sourceStatus = nStatus;
                }
            }
            pushed.push_back(p);
        }
    }
    CHealthLink* pLink = GetHealthLink();
    for (const auto& strFunc : refreshFuncs)
        pLink->PostScriptCallW(strFunc);
    for (const auto& r : uploads)
        pLink->UploadElementValue(r);
    for (const auto& p : pushed)
        PushElementList(p);
    return 0;
}
