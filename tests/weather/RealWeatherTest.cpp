// The current weather report: its reply (the swapped fields 3 and 4, the
// held report number, the missing report, the single row), the five element
// values it hands to the health engine, and the loader's date rule.
#include "tests/weather/WeatherFixture.h"

#include "health/HealthElementSource.h"
#include "health/HealthElementSourceType.h"
#include "health/HealthElementType.h"
#include "health/HealthResources.h"
#include "reminders/AlertLink.h"

namespace {

using RealWeatherTest = WeatherTest;

std::wstring MapText(const CScriptValue& map, const wchar_t* szKey) {
    const CScriptValue& v = map.GetItem(szKey);
    return v.IsInt() ? std::to_wstring(v.GetInt()) : v.GetString(L"<none>");
}

// The element maps of a batch as "id|valueNo|value|recordDataList".
std::vector<std::wstring> BatchItems(const CScriptValue& list) {
    std::vector<std::wstring> items;
    for (int i = 0; i < list.Length(); ++i) {
        const CScriptValue& m = list.GetItem(i);
        items.push_back(MapText(m, L"healthElementID") + L"|" + MapText(m, L"valueNo") + L"|" +
                        MapText(m, L"value") + L"|" + MapText(m, L"recordDataList"));
    }
    return items;
}

} // namespace

TEST_F(RealWeatherTest, ReplyStoresField3AsSolarTermsNameAndField4AsLunarCalendar) {
    ASSERT_EQ(1, m_pRealWeather->BussDataProc(RealWeatherRecord(kArea, kToday, 5)));
    EXPECT_EQ(L"大雪", QueryText(L"select solarTermsName from tRealWeather;"));
    EXPECT_EQ(L"冬月廿九", QueryText(L"select lunarCalendar from tRealWeather;"));
    EXPECT_EQ(L"23", QueryText(L"select solarTermsNo from tRealWeather;"));
    struRealWeather r = m_pRealWeather->GetRealWeather();
    EXPECT_EQ(L"大雪", r.solarTermsName);
    EXPECT_EQ(L"冬月廿九", r.lunarCalendar);
    EXPECT_EQ(5, r.realMessNo);
    EXPECT_EQ(5, m_pRealWeather->GetLocalVersion());
    EXPECT_EQ(L"北风", r.realWindDirectionName);
    EXPECT_EQ(L"备注", r.note);
    EXPECT_EQ(L"2026-12-19 10:00:00.000", QueryText(L"select modifyTime from tRealWeather;"));
    EXPECT_EQ(L"", r.modifyTime) << "memory keeps the modifyTime it had";
    EXPECT_EQ(1, QueryInt(L"select count(*) from tRealWeather;"));
    EXPECT_EQ((std::vector<std::wstring>{L"HomePageRealWeather", L"FloatUserEnvRealWeather"}),
              m_link.Posts());
}

TEST_F(RealWeatherTest, HandsTheFiveElementValuesInTheirOrder) {
    ASSERT_EQ(1, m_pRealWeather->BussDataProc(RealWeatherRecord(kArea, kToday, 5, 3)));
    // Unset values are handed on all the same.
    ASSERT_EQ(1, m_pRealWeather->BussDataProc(ReplyRecord({std::to_wstring(kArea),
                                                           std::to_wstring(kToday),
                                                           L"",
                                                           L"",
                                                           L"-1",
                                                           L"",
                                                           L"6",
                                                           L"",
                                                           L"-1",
                                                           L"",
                                                           L"-29999",
                                                           L"-29999",
                                                           L"-29999",
                                                           L"-1",
                                                           L"-1",
                                                           L"-1",
                                                           L"-1",
                                                           L"",
                                                           L"-1",
                                                           L"-1",
                                                           L"-1",
                                                           L"",
                                                           L""})));
    std::vector<CScriptValue> batches = m_link.Batches();
    ASSERT_EQ(2u, batches.size());
    EXPECT_EQ(
        (std::vector<std::wstring>{L"realWeather|1|多云|0", L"realTemperature|3|realTemperature=3|0",
                                   L"realHumidity|35|realHumidity=35|0", L"realWindLevel|3|realWindLevel=3|0",
                                   L"realWindDirectionName|8|北风|0"}),
        BatchItems(batches[0]));
    EXPECT_EQ(
        (std::vector<std::wstring>{L"realWeather|-1||0", L"realTemperature|-29999|realTemperature=-29999|0",
                                   L"realHumidity|-1|realHumidity=-1|0",
                                   L"realWindLevel|-1|realWindLevel=-1|0", L"realWindDirectionName|-1||0"}),
        BatchItems(batches[1]));
}

TEST_F(RealWeatherTest, RepliesThatChangeNothing) {
    ASSERT_EQ(1, m_pRealWeather->BussDataProc(RealWeatherRecord(kArea, kToday, 5, 3)));
    Exec(L"update tRealWeather set modifyTime='untouched';");
    m_link.Clear();
    struct {
        const char* what;
        std::wstring reply;
    } cases[] = {
        {"the report held already", RealWeatherRecord(kArea, kToday, 5, 20)},
        {"area 0 with every other field", RealWeatherRecord(0, kToday, 6, 20)},
        {"area -99999: nothing newer", RealWeatherRecord(-99999, kToday, 6, 20)},
        {"an empty reply", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(0, m_pRealWeather->BussDataProc(c.reply)) << c.what;
        EXPECT_EQ(L"untouched", QueryText(L"select modifyTime from tRealWeather;")) << c.what;
        EXPECT_EQ(3, m_pRealWeather->GetRealWeather().realTemperature) << c.what;
    }
    EXPECT_TRUE(m_link.Batches().empty());
    EXPECT_TRUE(m_link.Posts().empty());
}

TEST_F(RealWeatherTest, WithoutItsRowOrWhenTheUpdateFailsNothingIsApplied) {
    Exec(L"delete from tRealWeather;");
    EXPECT_EQ(0, m_pRealWeather->BussDataProc(RealWeatherRecord(kArea, kToday, 5)));
    EXPECT_EQ(-1, m_pRealWeather->GetLocalVersion());
    Exec(L"insert into tRealWeather (areaCodeNo) values (-1);"
         L"create trigger tFail before update on tRealWeather begin select raise(abort,'x'); end;");
    EXPECT_EQ(-1, m_pRealWeather->BussDataProc(RealWeatherRecord(kArea, kToday, 5)));
    EXPECT_EQ(-1, m_pRealWeather->GetLocalVersion());
    EXPECT_EQ(REALWEATHER_NO_VALUE, m_pRealWeather->GetRealWeather().realTemperature);
    EXPECT_TRUE(m_link.Batches().empty());
    EXPECT_TRUE(m_link.Posts().empty());
}

TEST_F(RealWeatherTest, TheTableHoldsOneRowThatTheDefaultDatabaseSeeds) {
    EXPECT_EQ(1, QueryInt(L"select count(*) from tRealWeather;"));
    EXPECT_EQ(-1, QueryInt(L"select realMessNo from tRealWeather;"));
    EXPECT_EQ(-29999, QueryInt(L"select realTemperature from tRealWeather;"));
}

TEST_F(RealWeatherTest, LoadingTakesTodaysReportOfTheAreaOnly) {
    Exec(L"update tRealWeather set areaCodeNo=101010100, solarCalendar=20261218, realMessNo=9, "
         L"realTemperature=7, realWeatherName='晴';");
    struct {
        const char* what;
        int nYear, nMonth, nDay, nHour, nMinute;
        int nArea;
        int nMessNo;
    } cases[] = {
        {"a report of yesterday is reset", 2026, 12, 19, 10, 0, kArea, -1},
        {"the same report on its own day", 2026, 12, 18, 23, 59, kArea, 9},
        // At UTC+8 the UTC date is still the 17th at 00:30 on the 18th: the
        // program's local date decides.
        {"just after local midnight", 2026, 12, 18, 0, 30, kArea, 9},
        {"another area", 2026, 12, 18, 10, 0, 101020100, -1},
    };
    for (const auto& c : cases) {
        SetLocalTime(c.nYear, c.nMonth, c.nDay, c.nHour, c.nMinute);
        m_pRealWeather->BussDataProc(RealWeatherRecord(kArea, kToday, 77)); // something held before
        Exec(L"update tRealWeather set solarCalendar=20261218, realMessNo=9, realTemperature=7;");
        EXPECT_EQ(0, m_pRealWeather->LoadFromDB(c.nArea)) << c.what;
        struRealWeather r = m_pRealWeather->GetRealWeather();
        EXPECT_EQ(c.nMessNo, r.realMessNo) << c.what;
        EXPECT_EQ(c.nMessNo == -1 ? REALWEATHER_NO_VALUE : 7, r.realTemperature) << c.what;
        EXPECT_EQ(c.nMessNo == -1 ? L"" : L"多云", r.realWeatherName) << c.what;
    }
}

TEST_F(RealWeatherTest, ALoadThatCannotReadAnswersZeroAndLoginGoesOn) {
    Exec(L"drop table tRealWeather;");
    EXPECT_EQ(0, m_pRealWeather->ReadRealWeatherFromDB(kArea));
    EXPECT_EQ(0, m_pRealWeather->LoadFromDB(kArea));
    EXPECT_EQ(-1, m_pRealWeather->GetLocalVersion());
}

// The program's own link into the health engine on the default database as
// a first login has it: the five weather elements are recorded before any
// dictionary or source type came from the server.
TEST_F(RealWeatherTest, AReportIsRecordedByTheHealthEngineBeforeTheDictionaryArrives) {
    SetWeatherLink(nullptr);
    CHealthElementSourceType sourceTypes;
    CHealthElementSource sources;
    CHealthElementType types;
    CHealthResources health;
    g_pHealthElementSourceType = &sourceTypes;
    g_pHealthElementSource = &sources;
    g_pHealthElementType = &types;
    g_pHealthResources = &health;
    sourceTypes.LoadFromDB();
    sources.LoadFromDB();
    types.LoadFromDB();
    EXPECT_GE(health.ReadHealthElementFromDB(), 5);
    EXPECT_EQ(1, m_pRealWeather->BussDataProc(RealWeatherRecord(kArea, kToday, 5, 3)));
    struct {
        const wchar_t* id;
        int valueNo;
        const wchar_t* value;
    } expected[] = {
        {L"realWeather", 1, L"多云"}, {L"realTemperature", 3, L"3"},          {L"realHumidity", 35, L"35"},
        {L"realWindLevel", 3, L"3"},  {L"realWindDirectionName", 8, L"北风"},
    };
    for (const auto& e : expected) {
        EXPECT_TRUE(health.FindHealthElement(e.id)) << e.id;
        std::wstring strWhere = std::wstring(L" from tHealthElement where healthElementID='") + e.id + L"';";
        EXPECT_EQ(e.valueNo, QueryInt(L"select valueNo" + strWhere)) << e.id;
        EXPECT_EQ(e.value, QueryText(L"select value" + strWhere)) << e.id;
        EXPECT_EQ(e.value, health.GetHealthElementValue(e.id)) << e.id;
    }
    g_pHealthResources = nullptr;
    g_pHealthElementType = nullptr;
    g_pHealthElementSource = nullptr;
    g_pHealthElementSourceType = nullptr;
}

// The alert evaluator's figures are a copy of the current report: missing
// while no report is held.
TEST_F(RealWeatherTest, TheAlertFiguresFollowTheReport) {
    CAlertLink link;
    struAlertFigures before = link.ReadFigures();
    EXPECT_EQ(struAlertFigures::MISSING_TEMPERATURE, before.realTemperature);
    EXPECT_EQ(struAlertFigures::MISSING, before.realWeatherNo);
    ASSERT_EQ(1, m_pRealWeather->BussDataProc(RealWeatherRecord(kArea, kToday, 5, -3)));
    struAlertFigures f = link.ReadFigures();
    EXPECT_EQ(-3, f.realTemperature);
    EXPECT_EQ(-6, f.realMinTemperature);
    EXPECT_EQ(5, f.realMaxTemperature);
    EXPECT_EQ(35, f.realHumidity);
    EXPECT_EQ(20, f.realMinHumidity);
    EXPECT_EQ(60, f.realMaxHumidity);
    EXPECT_EQ(1, f.realWeatherNo);
    EXPECT_EQ(3, f.realWindLevel);
    EXPECT_EQ(-1, f.computerUseSecond) << "not the weather's";
}
