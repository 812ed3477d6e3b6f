// The weather tests' fixture: a fresh copy of the default database as the
// user database, a virtual clock on a local date of the test's choosing,
// fresh weather objects in the program's globals, and a recording weather
// link that sees every element batch and every post.
#pragma once

#include "core/Config.h"
#include "server/WeatherLink.h"
#include "server/lifeIndex.h"
#include "server/realWeather.h"
#include "server/weatherForecast.h"
#include "tests/common/TempFolder.h"
#include "tests/common/TestUserDatabase.h"
#include "tests/common/VirtualClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Records what the weather classes hand to the rest of the program.
class CRecordingWeatherLink : public CWeatherLink {
public:
    int SetElementValueBatch(const CScriptValue& list) override;
    // "<id>=<n>" for every number.
    std::wstring FormatElementValue(const std::wstring& strID, int nValueNo) override;
    void PostHomePageRealWeather() override { Note(L"HomePageRealWeather"); }
    void PostHomePageLifeIndex() override { Note(L"HomePageLifeIndex"); }
    void PostFloatUserEnvRealWeather() override { Note(L"FloatUserEnvRealWeather"); }
    void PostFloatUserEnvWeatherForecast() override { Note(L"FloatUserEnvWeatherForecast"); }
    void PostFloatUserEnvLifeIndex() override { Note(L"FloatUserEnvLifeIndex"); }

    std::vector<CScriptValue> Batches();
    std::vector<std::wstring> Posts();
    void Clear();

private:
    void Note(const std::wstring& strPost);

    std::mutex m_cs;
    std::vector<CScriptValue> m_vecBatches;
    std::vector<std::wstring> m_vecPosts;
};

// The environment, for fixtures of other bases (the server link's).
class CWeatherEnvironment {
public:
    void SetUpWeather();
    void TearDownWeather();

    // Moves the virtual clock to a local date and time.
    void SetLocalTime(int nYear, int nMonth, int nDay, int nHour, int nMinute);
    void Exec(const std::wstring& strSql);
    // Runs SQL on the user database; false with the message when it fails.
    bool TryExec(const std::wstring& strSql, std::string* pError = nullptr);
    std::wstring QueryText(const std::wstring& strSql);
    int QueryInt(const std::wstring& strSql);

    static constexpr int kArea = 101010100;
    static constexpr int kToday = 20261219;

    CTempFolder m_folder;
    CScopedVirtualClock m_clock;
    CRecordingWeatherLink m_link;
    CTestUserDatabase m_userDB;
    std::unique_ptr<CRealWeather> m_pRealWeather;
    std::unique_ptr<CWeatherForecast> m_pForecast;
    std::unique_ptr<CLifeIndex> m_pLifeIndex;
};

class WeatherTest : public ::testing::Test, public CWeatherEnvironment {
protected:
    void SetUp() override { SetUpWeather(); }
    void TearDown() override { TearDownWeather(); }
};

// Reply texts as the server sends them: fields ended by U+0002, records
// joined by U+0003.
std::wstring ReplyRecord(const std::vector<std::wstring>& vecFields);
std::wstring JoinRecords(const std::vector<std::wstring>& vecRecords);
// A real-weather record (23 fields in wire order).
std::wstring RealWeatherRecord(int nAreaCodeNo, int nDate, int nMessNo, int nTemperature = 3);
// A forecast record (21 fields) for slot k (day k/2 from nDate, day part k%2).
std::wstring ForecastRecord(int nAreaCodeNo, int nDate, int k, int nMessNo);
// A life-index record (10 fields) of an index id.
std::wstring LifeIndexRecord(int nAreaCodeNo, int nDate, const std::wstring& strIndexID, int nMessNo,
                             const std::wstring& strLevel = L"适宜");
