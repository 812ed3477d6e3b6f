// CLifeIndex: the life-index slots, their reply and the script class
// "lifeIndex"; see lifeIndex.h.
#include "server/lifeIndex.h"

#include "core/ScriptClassBinder.h"
#include "server/WeatherLink.h"
#include "server/lifeIndexColumns.h"

CLifeIndex* g_pLifeIndex = nullptr;

namespace {

SQLParams KeyParams(const struLifeIndex& e) {
    return {e.areaCodeNo, e.solarCalendar, e.indexID};
}

const struAreaSlotTable<struLifeIndex> kLifeIndexTable = {
    L"tLiveIndex",
    L"where areaCodeNo=? and solarCalendar=? and indexID=?",
    L"where areaCodeNo=? and solarCalendar=? limit 6",
    L"ReadLifeIndexFromDB",
    LifeIndexColumns,
    KeyParams,
    &struLifeIndex::liveIndexMessNo,
};

} // namespace

CLifeIndex::CLifeIndex() : m_Slots(kLifeIndexTable) {}

void CLifeIndex::ResetLifeIndex() {
    m_Slots.Reset();
}

int CLifeIndex::ReadLifeIndexFromDB(int nAreaCodeNo) {
    return m_Slots.ReadFromDB(nAreaCodeNo);
}

int CLifeIndex::LoadFromDB(int nAreaCodeNo) {
    ResetLifeIndex();
    ReadLifeIndexFromDB(nAreaCodeNo);
    return 0;
}

// The records go into a working copy of the slots and their writes into one
// transaction; the slots take the copy only once it committed.
int CLifeIndex::BussDataProc(const std::wstring& strReply) {
    CAreaSlotList<struLifeIndex, MAX_LIFEINDEX>::Slots work = m_Slots.GetSlots();
    SQLStatementList statements;
    int nTaken = m_Slots.ForEachReplyRecord(strReply, [&](int k, struLifeIndex& entry) {
        if (m_Slots.IsChanged(entry, work[k])) {
            entry.modifyTime = GetCurTimeStr();
            statements.push_back(m_Slots.WriteStatement(entry));
            work[k] = entry;
        } else {
            // An unchanged index keeps the time of its last write.
            m_Slots.Columns().Copy(entry, work[k], COLUMN_REPLY);
        }
    });
    int nResult = statements.empty() ? 0 : g_pMyDatabase ? g_pMyDatabase->ExecSQLSet(statements) : -1;
    if (nResult == 0)
        m_Slots.SetSlots(work, nTaken);
    else
        HLOG(LOG_LEVEL_WARNING, L"ExecSQLSet:[%d][%ls]", nResult, statements.front().strSQL.c_str());
    CWeatherLink* pLink = GetWeatherLink();
    pLink->PostHomePageLifeIndex();
    pLink->PostFloatUserEnvLifeIndex();
    return nTaken;
}

std::vector<struLifeIndex> CLifeIndex::GetLifeIndex() const {
    return m_Slots.GetValid();
}

CScriptValue CLifeIndex::ScriptList() const {
    return m_Slots.ScriptList();
}

int CLifeIndex::GetLocalVersion() const {
    return m_Slots.GetLocalVersion();
}

namespace {

ScriptClassPtr BuildLifeIndexClass() {
    return CScriptClassBinder("lifeIndex")
        .Method("getLifeIndex",
                [](struScriptCall&) {
                    return g_pLifeIndex ? g_pLifeIndex->ScriptList() : CScriptValue::MakeArray();
                })
        .Build();
}

} // namespace

int CLifeIndex::RegisterScriptClass(HVM vm) {
    static const ScriptClassPtr s_pClass = BuildLifeIndexClass();
    return BindScriptClass(vm, s_pClass);
}
