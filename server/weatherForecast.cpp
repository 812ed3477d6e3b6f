// CWeatherForecast: the forecast slots, their reply and the script class
// "weatherForecast"; see weatherForecast.h.
#include "server/weatherForecast.h"

#include "core/CxLog.h"
#include "core/DateTimeHelper.h"
#include "core/MyDatabase.h"
#include "core/ScriptClassBinder.h"
#include "core/ServerRecord.h"
#include "server/WeatherLink.h"
#include "server/weatherForecastColumns.h"

CWeatherForecast* g_pWeatherForecast = nullptr;

namespace {

const wchar_t kTable[] = L"tWeatherForecast";
const wchar_t kKeyCondition[] = L"where areaCodeNo=? and solarCalendar=? and dayNight=?";

const std::wstring& SelectForecastSQL() {
    static const std::wstring s_sql = L"select " + WeatherForecastColumns().NameList(COLUMN_TABLE) +
                                      L" from tWeatherForecast where areaCodeNo=? and solarCalendar>=? "
                                      L"order by areaCodeNo,solarCalendar,dayNight limit 14;";
    return s_sql;
}

const std::wstring& UpdateForecastSQL() {
    static const std::wstring s_sql = L"update tWeatherForecast set " +
                                      WeatherForecastColumns().Assignments(COLUMN_UPDATE) + L"modifyTime=? " +
                                      kKeyCondition + L";";
    return s_sql;
}

const std::wstring& InsertForecastSQL() {
    static const std::wstring s_sql = L"insert into tWeatherForecast (" +
                                      WeatherForecastColumns().NameList(COLUMN_TABLE) + L") values (" +
                                      WeatherForecastColumns().Placeholders(COLUMN_TABLE) + L");";
    return s_sql;
}

SQLParams KeyParams(const struWeatherForecast& e) {
    return {e.areaCodeNo, e.solarCalendar, e.dayNight};
}

} // namespace

void CWeatherForecast::ResetWeatherForecast() {
    std::lock_guard<std::mutex> lock(m_csForecast);
    m_Slots.fill(struWeatherForecast());
}

int CWeatherForecast::ReadWeatherForecastFromDB(int nAreaCodeNo) {
    SQLResultTable table;
    if (!g_pMyDatabase ||
        g_pMyDatabase->SelectTableWithReturn(SelectForecastSQL(), table, {nAreaCodeNo, GetCurDateInt()}) != 0)
        return 0;
    std::lock_guard<std::mutex> lock(m_csForecast);
    m_nCount = 0;
    for (const auto& row : table) {
        if (m_nCount >= MAX_FORECAST)
            break;
        WeatherForecastColumns().ReadRow(m_Slots[m_nCount++], row, COLUMN_TABLE);
    }
    return 1;
}

int CWeatherForecast::LoadFromDB(int nAreaCodeNo) {
    ResetWeatherForecast();
    ReadWeatherForecastFromDB(nAreaCodeNo);
    return 0;
}

bool CWeatherForecast::WriteForecast(const struWeatherForecast& entry) {
    const CRecordColumns<struWeatherForecast>& columns = WeatherForecastColumns();
    SQLParams updateParams = columns.Params(entry, COLUMN_UPDATE);
    updateParams.push_back(entry.modifyTime);
    for (const CSQLValue& key : KeyParams(entry))
        updateParams.push_back(key);
    const struSQLStatement update(UpdateForecastSQL(), updateParams);
    const struSQLStatement insert(InsertForecastSQL(), columns.Params(entry, COLUMN_TABLE));
    const struSQLStatement& write =
        ChooseKeyedRowStatement(kTable, kKeyCondition, KeyParams(entry), update, insert);
    int nChanged =
        g_pMyDatabase ? g_pMyDatabase->ExecuteSQLCommandWithReturn(write.strSQL, write.params) : -1;
    if (nChanged == 1)
        return true;
    HLOG(LOG_LEVEL_WARNING, L"ExecuteSQLCommandWithReturn:[%d][%ls]", nChanged, write.strSQL.c_str());
    return false;
}

int CWeatherForecast::BussDataProc(const std::wstring& strReply) {
    const CRecordColumns<struWeatherForecast>& columns = WeatherForecastColumns();
    int nTaken = 0;
    while (nTaken < MAX_FORECAST) {
        std::wstring strRecord = ServerReplyRecord(strReply, nTaken + 1);
        if (strRecord.empty())
            break;
        if (strRecord.size() >= MAX_RECORD_LEN) {
            HLOG(LOG_LEVEL_ERROR, L"wcslen(szSQL) >= MAX_PATH*3");
            break;
        }
        struWeatherForecast entry;
        columns.ReadFields(entry, SplitServerRecord(strRecord, columns.WireFieldCount()));
        if (entry.areaCodeNo < 1)
            break;
        int k = nTaken++;
        {
            std::lock_guard<std::mutex> lock(m_csForecast);
            if (entry.forecastMessNo == m_Slots[k].forecastMessNo)
                continue;
        }
        entry.modifyTime = GetCurTimeStr();
        if (!WriteForecast(entry))
            continue;
        std::lock_guard<std::mutex> lock(m_csForecast);
        columns.Copy(entry, m_Slots[k], COLUMN_REPLY);
    }
    {
        std::lock_guard<std::mutex> lock(m_csForecast);
        m_nCount = nTaken;
    }
    GetWeatherLink()->PostFloatUserEnvWeatherForecast();
    return nTaken;
}

std::vector<struWeatherForecast> CWeatherForecast::GetWeatherForecast() const {
    std::lock_guard<std::mutex> lock(m_csForecast);
    return std::vector<struWeatherForecast>(m_Slots.begin(), m_Slots.begin() + m_nCount);
}

int CWeatherForecast::GetLocalVersion() const {
    std::lock_guard<std::mutex> lock(m_csForecast);
    return m_Slots[0].forecastMessNo;
}

namespace {

ScriptClassPtr BuildWeatherForecastClass() {
    return CScriptClassBinder("weatherForecast")
        .Method("getWeatherForecast",
                [](struScriptCall&) {
                    CScriptValue list = CScriptValue::MakeArray();
                    if (g_pWeatherForecast)
                        for (const auto& entry : g_pWeatherForecast->GetWeatherForecast())
                            list.Append(WeatherForecastColumns().ScriptObject(entry, COLUMN_SCRIPT));
                    return list;
                })
        .Build();
}

} // namespace

int CWeatherForecast::RegisterScriptClass(HVM vm) {
    static const ScriptClassPtr s_pClass = BuildWeatherForecastClass();
    return BindScriptClass(vm, s_pClass);
}
