// CLifeIndex: the life-index slots, their reply and the script class
// "lifeIndex"; see lifeIndex.h.
#include "server/lifeIndex.h"

#include "core/CxLog.h"
#include "core/DateTimeHelper.h"
#include "core/MyDatabase.h"
#include "core/ScriptClassBinder.h"
#include "core/ServerRecord.h"
#include "server/WeatherLink.h"
#include "server/lifeIndexColumns.h"

CLifeIndex* g_pLifeIndex = nullptr;

namespace {

const wchar_t kTable[] = L"tLiveIndex";
const wchar_t kKeyCondition[] = L"where areaCodeNo=? and solarCalendar=? and indexID=?";

const std::wstring& SelectLifeIndexSQL() {
    static const std::wstring s_sql = L"select " + LifeIndexColumns().NameList(COLUMN_TABLE) +
                                      L" from tLiveIndex where areaCodeNo=? and solarCalendar=? limit 6;";
    return s_sql;
}

const std::wstring& UpdateLifeIndexSQL() {
    static const std::wstring s_sql = L"update tLiveIndex set " +
                                      LifeIndexColumns().Assignments(COLUMN_UPDATE) + L"modifyTime=? " +
                                      kKeyCondition + L";";
    return s_sql;
}

const std::wstring& InsertLifeIndexSQL() {
    static const std::wstring s_sql = L"insert into tLiveIndex (" +
                                      LifeIndexColumns().NameList(COLUMN_TABLE) + L") values (" +
                                      LifeIndexColumns().Placeholders(COLUMN_TABLE) + L");";
    return s_sql;
}

SQLParams KeyParams(const struLifeIndex& e) {
    return {e.areaCodeNo, e.solarCalendar, e.indexID};
}

} // namespace

void CLifeIndex::ResetLifeIndex() {
    std::lock_guard<std::mutex> lock(m_csLifeIndex);
    m_Slots.fill(struLifeIndex());
}

int CLifeIndex::ReadLifeIndexFromDB(int nAreaCodeNo) {
    SQLResultTable table;
    if (!g_pMyDatabase || g_pMyDatabase->SelectTableWithReturn(SelectLifeIndexSQL(), table,
                                                               {nAreaCodeNo, GetCurDateInt()}) != 0) {
        HLOG(LOG_LEVEL_ERROR, L"ReadLifeIndexFromDB: tLiveIndex could not be read");
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_csLifeIndex);
    m_nCount = 0;
    for (const auto& row : table) {
        if (m_nCount >= MAX_LIFEINDEX)
            break;
        LifeIndexColumns().ReadRow(m_Slots[m_nCount++], row, COLUMN_TABLE);
    }
    return 1;
}

int CLifeIndex::LoadFromDB(int nAreaCodeNo) {
    ResetLifeIndex();
    ReadLifeIndexFromDB(nAreaCodeNo);
    return 0;
}

struSQLStatement CLifeIndex::WriteStatement(const struLifeIndex& entry) {
    const CRecordColumns<struLifeIndex>& columns = LifeIndexColumns();
    SQLParams updateParams = columns.Params(entry, COLUMN_UPDATE);
    updateParams.push_back(entry.modifyTime);
    for (const CSQLValue& key : KeyParams(entry))
        updateParams.push_back(key);
    const struSQLStatement update(UpdateLifeIndexSQL(), updateParams, 1);
    const struSQLStatement insert(InsertLifeIndexSQL(), columns.Params(entry, COLUMN_TABLE), 1);
    return ChooseKeyedRowStatement(kTable, kKeyCondition, KeyParams(entry), update, insert);
}

int CLifeIndex::BussDataProc(const std::wstring& strReply) {
    const CRecordColumns<struLifeIndex>& columns = LifeIndexColumns();
    std::array<struLifeIndex, MAX_LIFEINDEX> work;
    std::array<bool, MAX_LIFEINDEX> changed{};
    SQLStatementList statements;
    int nTaken = 0;
    {
        std::lock_guard<std::mutex> lock(m_csLifeIndex);
        work = m_Slots;
    }
    while (nTaken < MAX_LIFEINDEX) {
        std::wstring strRecord = ServerReplyRecord(strReply, nTaken + 1);
        if (strRecord.empty())
            break;
        if (strRecord.size() >= MAX_RECORD_LEN) {
            HLOG(LOG_LEVEL_ERROR, L"wcslen(szSQL) >= MAX_PATH*3");
            break;
        }
        struLifeIndex entry;
        columns.ReadFields(entry, SplitServerRecord(strRecord, columns.WireFieldCount()));
        if (entry.areaCodeNo < 1)
            break;
        int k = nTaken++;
        changed[k] = entry.liveIndexMessNo != work[k].liveIndexMessNo;
        if (changed[k]) {
            entry.modifyTime = GetCurTimeStr();
            statements.push_back(WriteStatement(entry));
            work[k] = entry;
        } else {
            // An unchanged index keeps the time of its last write.
            columns.Copy(entry, work[k], COLUMN_REPLY);
        }
    }
    int nResult = statements.empty() ? 0 : g_pMyDatabase ? g_pMyDatabase->ExecSQLSet(statements) : -1;
    if (nResult == 0) {
        std::lock_guard<std::mutex> lock(m_csLifeIndex);
        for (int k = 0; k < nTaken; ++k)
            m_Slots[k] = work[k];
        m_nCount = nTaken;
    } else {
        HLOG(LOG_LEVEL_WARNING, L"ExecSQLSet:[%d][%ls]", nResult, statements.front().strSQL.c_str());
    }
    CWeatherLink* pLink = GetWeatherLink();
    pLink->PostHomePageLifeIndex();
    pLink->PostFloatUserEnvLifeIndex();
    return nTaken;
}

std::vector<struLifeIndex> CLifeIndex::GetLifeIndex() const {
    std::lock_guard<std::mutex> lock(m_csLifeIndex);
    return std::vector<struLifeIndex>(m_Slots.begin(), m_Slots.begin() + m_nCount);
}

int CLifeIndex::GetLocalVersion() const {
    std::lock_guard<std::mutex> lock(m_csLifeIndex);
    return m_Slots[0].liveIndexMessNo;
}

namespace {

ScriptClassPtr BuildLifeIndexClass() {
    return CScriptClassBinder("lifeIndex")
        .Method("getLifeIndex",
                [](struScriptCall&) {
                    CScriptValue list = CScriptValue::MakeArray();
                    if (g_pLifeIndex)
                        for (const auto& entry : g_pLifeIndex->GetLifeIndex())
                            list.Append(LifeIndexColumns().ScriptObject(entry, COLUMN_SCRIPT));
                    return list;
                })
        .Build();
}

} // namespace

int CLifeIndex::RegisterScriptClass(HVM vm) {
    static const ScriptClassPtr s_pClass = BuildLifeIndexClass();
    return BindScriptClass(vm, s_pClass);
}
