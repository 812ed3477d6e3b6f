// The weather's and the user environment's script classes, called from a
// page script: "realWeather" properties, "getWeatherForecast",
// "getLifeIndex" and "userEnv".
#include "health/UserEnv.h"
#include "tests/common/ScriptPage.h"
#include "tests/weather/WeatherFixture.h"

namespace {

class WeatherScriptTest : public WeatherTest {
protected:
    void SetUp() override {
        WeatherTest::SetUp();
        g_pUserEnv = &m_userEnv;
        ASSERT_TRUE(m_page.Open([this](CScriptVM* pVM) {
            return m_pRealWeather->RegisterScriptClass(pVM) == 1 &&
                   m_pForecast->RegisterScriptClass(pVM) == 1 &&
                   m_pLifeIndex->RegisterScriptClass(pVM) == 1 && m_userEnv.RegisterScriptClass(pVM) == 1;
        }));
    }
    void TearDown() override {
        m_page.Close();
        g_pUserEnv = nullptr;
        WeatherTest::TearDown();
    }
    std::wstring Eval(const std::wstring& strCode) { return m_page.Eval(strCode).GetString(L"<no text>"); }
    void ExpectAnswers(const std::vector<std::pair<std::wstring, std::wstring>>& cases) {
        for (const auto& c : cases)
            EXPECT_EQ(c.second, Eval(c.first)) << std::string(c.first.begin(), c.first.end());
    }

    CUserEnv m_userEnv;
    CScriptPage m_page;
};

} // namespace

TEST_F(WeatherScriptTest, RealWeatherPropertiesFollowTheReport) {
    ExpectAnswers({
        {L"realWeather.realMessNo + ':' + realWeather.realTemperature + ':[' + realWeather.lunarCalendar + "
         L"']'",
         L"-1:-29999:[]"},
    });
    ASSERT_EQ(1, m_pRealWeather->BussDataProc(RealWeatherRecord(kArea, kToday, 5, -3)));
    ExpectAnswers({
        {L"realWeather.solarTermsName + ':' + realWeather.lunarCalendar", L"大雪:冬月廿九"},
        {L"realWeather.realMessNo + ':' + realWeather.realTemperature + ':' + realWeather.realWeatherName",
         L"5:-3:多云"},
        {L"typeof realWeather.areaCodeNo + ':' + typeof realWeather.pubTime", L"number:string"},
        {L"var n = 0, ks = ['areaCodeNo','solarCalendar','lunarCalendar','solarTermsNo',"
         L"'solarTermsName','pubTime','realMessNo','gatherTime','realWeatherNo','realWeatherName',"
         L"'realTemperature','realMinTemperature','realMaxTemperature','realHumidity','realMinHumidity',"
         L"'realMaxHumidity','realWindDirectionNo','realWindDirectionName','realWindLevel',"
         L"'realMinWindLevel','realMaxWindLevel','status','note','modifyTime']; "
         L"for (var i = 0; i < ks.length; ++i) if (realWeather[ks[i]] !== undefined) ++n; n + ''",
         L"24"},
    });
}

TEST_F(WeatherScriptTest, GetWeatherForecastGivesOneMapPerValidSlot) {
    ExpectAnswers({{L"weatherForecast.getWeatherForecast().length + ''", L"0"}});
    ASSERT_EQ(3, m_pForecast->BussDataProc(
                     JoinRecords({ForecastRecord(kArea, kToday, 0, 4), ForecastRecord(kArea, kToday, 1, 4),
                                  ForecastRecord(kArea, kToday, 2, 4)})));
    ExpectAnswers({
        {L"var f = weatherForecast.getWeatherForecast(); f.length + ':' + f[2].solarCalendar + ':' + "
         L"f[2].dayNight + ':' + f[1].weatherName + ':' + f[0].forecastMessNo",
         L"3:20261220:0:天气1:4"},
        {L"var m = weatherForecast.getWeatherForecast()[0]; Object.keys(m).length + ':' + "
         L"(m.modifyTime === undefined) + ':' + typeof m.minTemperature",
         L"21:true:number"},
    });
}

TEST_F(WeatherScriptTest, GetLifeIndexGivesOneMapPerValidSlot) {
    ASSERT_EQ(2, m_pLifeIndex->BussDataProc(JoinRecords({LifeIndexRecord(kArea, kToday, L"ct", 1, L"冷"),
                                                         LifeIndexRecord(kArea, kToday, L"uv", 1)})));
    ExpectAnswers({
        {L"var l = lifeIndex.getLifeIndex(); l.length + ':' + l[0].indexID + ':' + l[0].indexLevel + ':' + "
         L"l[1].indexNote + ':' + Object.keys(l[0]).length + ':' + l[0].modifyTime",
         L"2:ct:冷:建议uv:11:2026-12-19 10:00:00.000"},
    });
}

TEST_F(WeatherScriptTest, UserEnvironmentShowsNoFigures) {
    ExpectAnswers({
        {L"userEnv.averageTemperature + ':' + userEnv.averageAirQualityLevel + ':' + userEnv.averageHumidity",
         L"-29999:-1:-1"},
        {L"userEnv.devAirQuality + ':' + userEnv.devTemperature + ':' + userEnv.devHumidity",
         L"-1:-29999:-29999"},
        {L"userEnv.GetDevStatus() + ':' + userEnv.userNo + ':[' + userEnv.lastTime + ']'", L"0:-1:[]"},
        {L"userEnv.recNo + ':' + userEnv.recDate + ':' + userEnv.duration + ':[' + userEnv.modifyTime + ']'",
         L"-1:-1:-1:[]"},
    });
    EXPECT_EQ(0, m_userEnv.LoadFromDB());
    EXPECT_EQ(L"-29999", Eval(L"userEnv.averageTemperature + ''")) << "the loading step changes nothing";
}

TEST(UserEnvTest, AirQualityLevels) {
    struct {
        int nFigure;
        int nLevel;
    } cases[] = {{0, 1},   {200, 1}, {201, 2}, {400, 2},  {401, 3},
                 {600, 3}, {800, 4}, {801, 5}, {5000, 5}, {USERENV_NO_VALUE, -1},
                 {-1, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.nLevel, CUserEnv::AirQualityLevelOf(c.nFigure)) << c.nFigure;
    EXPECT_EQ(-1, CUserEnv().GetAirQualityLevel()) << "no figure is held";
}
