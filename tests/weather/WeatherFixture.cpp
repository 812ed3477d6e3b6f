// The weather tests' fixture; see WeatherFixture.h.
#include "tests/weather/WeatherFixture.h"

#include "core/MyDatabase.h"
#include "core/global.h"

#include "tests/common/DirectDatabase.h"

int CRecordingWeatherLink::SetElementValueBatch(const CScriptValue& list) {
    std::lock_guard<std::mutex> lock(m_cs);
    m_vecBatches.push_back(list);
    return 0;
}

std::wstring CRecordingWeatherLink::FormatElementValue(const std::wstring& strID, int nValueNo) {
    return strID + L"=" + std::to_wstring(nValueNo);
}

std::vector<CScriptValue> CRecordingWeatherLink::Batches() {
    std::lock_guard<std::mutex> lock(m_cs);
    return m_vecBatches;
}

std::vector<std::wstring> CRecordingWeatherLink::Posts() {
    std::lock_guard<std::mutex> lock(m_cs);
    return m_vecPosts;
}

void CRecordingWeatherLink::Clear() {
    std::lock_guard<std::mutex> lock(m_cs);
    m_vecBatches.clear();
    m_vecPosts.clear();
}

void CRecordingWeatherLink::Note(const std::wstring& strPost) {
    std::lock_guard<std::mutex> lock(m_cs);
    m_vecPosts.push_back(strPost);
}

void CWeatherEnvironment::SetUpWeather() {
    SetLocalTime(2026, 12, 19, 10, 0);
    ASSERT_TRUE(m_userDB.Open(m_folder.File(L"Nimbo10_weather.db")));
    m_pRealWeather = std::make_unique<CRealWeather>();
    m_pForecast = std::make_unique<CWeatherForecast>();
    m_pLifeIndex = std::make_unique<CLifeIndex>();
    g_pRealWeather = m_pRealWeather.get();
    g_pWeatherForecast = m_pForecast.get();
    g_pLifeIndex = m_pLifeIndex.get();
    SetWeatherLink(&m_link);
}

void CWeatherEnvironment::TearDownWeather() {
    SetWeatherLink(nullptr);
    g_pRealWeather = nullptr;
    g_pWeatherForecast = nullptr;
    g_pLifeIndex = nullptr;
    m_userDB.Close();
}

void CWeatherEnvironment::SetLocalTime(int nYear, int nMonth, int nDay, int nHour, int nMinute) {
    m_clock->SetLocalTime(LocalTimeOf(nYear, nMonth, nDay, nHour, nMinute));
}

void CWeatherEnvironment::Exec(const std::wstring& strSql) {
    std::string strError;
    ASSERT_TRUE(TryExec(strSql, &strError)) << strError;
}

bool CWeatherEnvironment::TryExec(const std::wstring& strSql, std::string* pError) {
    return CDirectDatabase::Exec(m_userDB.Path(), strSql, pError);
}

std::wstring CWeatherEnvironment::QueryText(const std::wstring& strSql) {
    std::wstring strResult;
    return CDirectDatabase::QueryText(m_userDB.Path(), strSql, &strResult) ? strResult : L"<no row>";
}

int CWeatherEnvironment::QueryInt(const std::wstring& strSql) {
    return _wtoi(QueryText(strSql).c_str());
}

std::wstring ReplyRecord(const std::vector<std::wstring>& vecFields) {
    std::wstring out;
    for (const std::wstring& s : vecFields)
        out += s + FIELD_SEPARATOR;
    return out;
}

std::wstring JoinRecords(const std::vector<std::wstring>& vecRecords) {
    std::wstring out;
    for (const std::wstring& s : vecRecords)
        out += (out.empty() ? L"" : std::wstring(1, RECORD_SEPARATOR)) + s;
    return out;
}

std::wstring RealWeatherRecord(int nAreaCodeNo, int nDate, int nMessNo, int nTemperature) {
    auto n = [](int v) { return std::to_wstring(v); };
    return ReplyRecord({n(nAreaCodeNo), n(nDate), L"大雪", L"冬月廿九",     L"23", L"08:00", n(nMessNo),
                        L"07:50",       L"1",     L"多云", n(nTemperature), L"-6", L"5",     L"35",
                        L"20",          L"60",    L"8",    L"北风",         L"3",  L"2",     L"4",
                        L"1",           L"备注"});
}

std::wstring ForecastRecord(int nAreaCodeNo, int nDate, int k, int nMessNo) {
    auto n = [](int v) { return std::to_wstring(v); };
    return ReplyRecord({n(nAreaCodeNo),
                        n(nDate + k / 2),
                        n(k % 2),
                        L"冬月廿九",
                        L"24",
                        L"冬至",
                        L"06:00",
                        n(nMessNo),
                        L"05:40",
                        n(k),
                        L"天气" + n(k),
                        n(-k),
                        n(k),
                        L"20",
                        L"40",
                        L"8",
                        L"北风",
                        L"3",
                        L"4",
                        L"1",
                        L""});
}

std::wstring LifeIndexRecord(int nAreaCodeNo, int nDate, const std::wstring& strIndexID, int nMessNo,
                             const std::wstring& strLevel) {
    auto n = [](int v) { return std::to_wstring(v); };
    return ReplyRecord({n(nAreaCodeNo), n(nDate), L"06:00", n(nMessNo), L"05:40", strIndexID, strLevel,
                        L"建议" + strIndexID, L"1", L""});
}
