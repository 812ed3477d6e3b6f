// CWeatherForecast: the forecast slots, their reply and the script class
// "weatherForecast"; see weatherForecast.h.
#include "server/weatherForecast.h"

#include "core/ScriptClassBinder.h"
#include "server/WeatherLink.h"
#include "server/weatherForecastColumns.h"

CWeatherForecast* g_pWeatherForecast = nullptr;

namespace {

SQLParams KeyParams(const struWeatherForecast& e) {
    return {e.areaCodeNo, e.solarCalendar, e.dayNight};
}

const struAreaSlotTable<struWeatherForecast> kForecastTable = {
    L"tWeatherForecast",
    L"where areaCodeNo=? and solarCalendar=? and dayNight=?",
    L"where areaCodeNo=? and solarCalendar>=? order by areaCodeNo,solarCalendar,dayNight limit 14",
    L"ReadWeatherForecastFromDB",
    WeatherForecastColumns,
    KeyParams,
    &struWeatherForecast::forecastMessNo,
};

} // namespace

CWeatherForecast::CWeatherForecast() : m_Slots(kForecastTable) {}

void CWeatherForecast::ResetWeatherForecast() {
    m_Slots.Reset();
}

int CWeatherForecast::ReadWeatherForecastFromDB(int nAreaCodeNo) {
    return m_Slots.ReadFromDB(nAreaCodeNo);
}

int CWeatherForecast::LoadFromDB(int nAreaCodeNo) {
    ResetWeatherForecast();
    ReadWeatherForecastFromDB(nAreaCodeNo);
    return 0;
}

bool CWeatherForecast::WriteForecast(const struWeatherForecast& entry) const {
    const struSQLStatement write = m_Slots.WriteStatement(entry);
    int nChanged =
        g_pMyDatabase ? g_pMyDatabase->ExecuteSQLCommandWithReturn(write.strSQL, write.params) : -1;
    if (nChanged == 1)
        return true;
    HLOG(LOG_LEVEL_WARNING, L"ExecuteSQLCommandWithReturn:[%d][%ls]", nChanged, write.strSQL.c_str());
    return false;
}

// Each changed record is written alone; a failed write keeps its old slot
// but still counts as taken.
int CWeatherForecast::BussDataProc(const std::wstring& strReply) {
    int nTaken = m_Slots.ForEachReplyRecord(strReply, [&](int k, struWeatherForecast& entry) {
        if (!m_Slots.IsChanged(entry, m_Slots.GetSlot(k)))
            return;
        entry.modifyTime = GetCurTimeStr();
        if (WriteForecast(entry))
            m_Slots.CopyReplyColumns(k, entry);
    });
    m_Slots.SetCount(nTaken);
    GetWeatherLink()->PostFloatUserEnvWeatherForecast();
    return nTaken;
}

std::vector<struWeatherForecast> CWeatherForecast::GetWeatherForecast() const {
    return m_Slots.GetValid();
}

CScriptValue CWeatherForecast::ScriptList() const {
    return m_Slots.ScriptList();
}

int CWeatherForecast::GetLocalVersion() const {
    return m_Slots.GetLocalVersion();
}

namespace {

ScriptClassPtr BuildWeatherForecastClass() {
    return CScriptClassBinder("weatherForecast")
        .Method("getWeatherForecast",
                [](struScriptCall&) {
                    return g_pWeatherForecast ? g_pWeatherForecast->ScriptList() : CScriptValue::MakeArray();
                })
        .Build();
}

} // namespace

int CWeatherForecast::RegisterScriptClass(HVM vm) {
    static const ScriptClassPtr s_pClass = BuildWeatherForecastClass();
    return BindScriptClass(vm, s_pClass);
}
