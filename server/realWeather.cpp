// CRealWeather: the current weather report, its reply and the script class
// "realWeather"; see realWeather.h.
#include "server/realWeather.h"

#include "core/DateTimeHelper.h"
#include "core/MyDatabase.h"
#include "core/ScriptClassBinder.h"
#include "core/ServerRecord.h"
#include "core/global.h"
#include "server/WeatherLink.h"
#include "server/realWeatherColumns.h"

CRealWeather* g_pRealWeather = nullptr;

namespace {

const std::wstring& SelectRealWeatherSQL() {
    static const std::wstring s_sql =
        L"select " + RealWeatherColumns().NameList(COLUMN_TABLE) + L" from tRealWeather where areaCodeNo=?;";
    return s_sql;
}

// The table holds the one report, so the update has no row condition.
const std::wstring& UpdateRealWeatherSQL() {
    static const std::wstring s_sql =
        L"update tRealWeather set " + RealWeatherColumns().Assignments(COLUMN_UPDATE) + L"modifyTime=?;";
    return s_sql;
}

// One element map of the list handed to the health engine.
CScriptValue ElementValue(const wchar_t* szID, int nValueNo, const std::wstring& strValue) {
    CScriptValue map = CScriptValue::MakeMap();
    map.SetItem(L"healthElementID", CScriptValue(szID));
    map.SetItem(L"valueNo", CScriptValue(nValueNo));
    map.SetItem(L"value", CScriptValue(strValue));
    map.SetItem(L"recordDataList", CScriptValue(0));
    return map;
}

// An element whose text the health engine formats from its number.
CScriptValue FormattedElementValue(const wchar_t* szID, int nValueNo) {
    return ElementValue(szID, nValueNo, GetWeatherLink()->FormatElementValue(szID, nValueNo));
}

} // namespace

void CRealWeather::ResetRealWeather() {
    std::lock_guard<std::mutex> lock(m_csWeather);
    m_RealWeather = struRealWeather();
}

int CRealWeather::ReadRealWeatherFromDB(int nAreaCodeNo) {
    SQLResultTable table;
    if (!g_pMyDatabase ||
        g_pMyDatabase->SelectTableWithReturn(SelectRealWeatherSQL(), table, {nAreaCodeNo}) != 0)
        return 0;
    if (table.empty())
        return 1;
    struRealWeather report;
    RealWeatherColumns().ReadRow(report, table[0], COLUMN_TABLE);
    // A stored report of another day is not today's weather.
    if (report.solarCalendar != GetCurDateInt())
        report = struRealWeather();
    std::lock_guard<std::mutex> lock(m_csWeather);
    m_RealWeather = report;
    return 1;
}

int CRealWeather::LoadFromDB(int nAreaCodeNo) {
    ResetRealWeather();
    ReadRealWeatherFromDB(nAreaCodeNo);
    return 0;
}

int CRealWeather::BussDataProc(const std::wstring& strReply) {
    const CRecordColumns<struRealWeather>& columns = RealWeatherColumns();
    struRealWeather reply;
    columns.ReadFields(reply, SplitServerRecord(ServerReplyRecord(strReply, 1), columns.WireFieldCount()));
    if (reply.areaCodeNo <= 0)
        return 0;
    if (reply.realMessNo == GetLocalVersion())
        return 0;
    SQLParams params = columns.Params(reply, COLUMN_UPDATE);
    params.push_back(GetCurTimeStr());
    int nChanged =
        g_pMyDatabase ? g_pMyDatabase->ExecuteSQLCommandWithReturn(UpdateRealWeatherSQL(), params) : -1;
    if (nChanged != 1)
        return nChanged;
    struRealWeather report;
    {
        std::lock_guard<std::mutex> lock(m_csWeather);
        // The record keeps the modifyTime it had: the reply's own fields only.
        columns.Copy(reply, m_RealWeather, COLUMN_REPLY);
        report = m_RealWeather;
    }
    CWeatherLink* pLink = GetWeatherLink();
    pLink->SetElementValueBatch(ElementValueList(report));
    pLink->PostHomePageRealWeather();
    pLink->PostFloatUserEnvRealWeather();
    return nChanged;
}

CScriptValue CRealWeather::ElementValueList(const struRealWeather& r) {
    CScriptValue list = CScriptValue::MakeArray();
    list.Append(ElementValue(L"realWeather", r.realWeatherNo, r.realWeatherName));
    list.Append(FormattedElementValue(L"realTemperature", r.realTemperature));
    list.Append(FormattedElementValue(L"realHumidity", r.realHumidity));
    list.Append(FormattedElementValue(L"realWindLevel", r.realWindLevel));
    list.Append(ElementValue(L"realWindDirectionName", r.realWindDirectionNo, r.realWindDirectionName));
    return list;
}

struRealWeather CRealWeather::GetRealWeather() const {
    std::lock_guard<std::mutex> lock(m_csWeather);
    return m_RealWeather;
}

int CRealWeather::GetLocalVersion() const {
    std::lock_guard<std::mutex> lock(m_csWeather);
    return m_RealWeather.realMessNo;
}

namespace {

// One read-only property of the current report.
ScriptHandler RealWeatherProperty(const struRecordColumn<struRealWeather>& column) {
    return [column](struScriptCall&) {
        struRealWeather report = g_pRealWeather ? g_pRealWeather->GetRealWeather() : struRealWeather();
        return CRecordColumns<struRealWeather>::ScriptValueOf(report, column);
    };
}

ScriptClassPtr BuildRealWeatherClass() {
    CScriptClassBinder binder("realWeather");
    for (const auto& column : RealWeatherColumns().Columns(COLUMN_SCRIPT))
        binder.Property(WideToCodePage(column.szName).c_str(), RealWeatherProperty(column));
    return binder.Build();
}

} // namespace

int CRealWeather::RegisterScriptClass(HVM vm) {
    static const ScriptClassPtr s_pClass = BuildRealWeatherClass();
    return BindScriptClass(vm, s_pClass);
}
