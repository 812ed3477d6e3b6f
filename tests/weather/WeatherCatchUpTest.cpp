// The weather catching up with the test server through the program's own
// heartbeat, dispatcher and tables: one request per list while the versions
// differ, none once they match, and one again for a newly published report.
#include "tests/common/WaitFor.h"
#include "tests/server/ServerLinkFixture.h"
#include "tests/weather/WeatherFixture.h"

namespace {

class WeatherCatchUpTest : public ServerLinkTest, public CWeatherEnvironment {
protected:
    void SetUp() override {
        ServerLinkTest::SetUp();
        SetUpWeather();
        // The exchange waits on real time.
        SetClock(nullptr);
        m_pComm->SetSyncTables(&m_programTables);
    }
    void TearDown() override {
        ServerLinkTest::TearDown();
        TearDownWeather();
    }
    size_t Asked(int nCommand) {
        size_t n = 0;
        for (const auto& request : m_primary.Requests())
            n += request.nCommand == nCommand ? 1 : 0;
        return n;
    }
    // One heartbeat, and every request it leads to answered.
    void Heartbeat() {
        size_t nBefore = m_primary.RequestCount();
        ASSERT_EQ(0, m_pComm->PluseCheck_asyn(-1));
        ASSERT_TRUE(m_primary.WaitForRequests(nBefore + 1, 10000));
        ASSERT_TRUE(WaitFor([this] { return WaitIdle() && m_pComm->GetThread(0)->IsIdle(); }));
    }

    CSyncTables m_programTables; // the program's own: the main object table's objects
};

} // namespace

TEST_F(WeatherCatchUpTest, CatchesUpOnceAndAsksAgainOnlyForANewReport) {
    Heartbeat();
    ASSERT_TRUE(WaitFor([this] {
        return m_pRealWeather->GetLocalVersion() == 1 && m_pForecast->GetWeatherForecast().size() == 14 &&
               m_pLifeIndex->GetLifeIndex().size() == 6;
    }));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(1u, Asked(COMMAND_QUEST_WEATHERLIVE));
    EXPECT_EQ(1u, Asked(COMMAND_QUEST_WEATHERFORECAST));
    EXPECT_EQ(1u, Asked(COMMAND_QUEST_LIFEINDEX));
    EXPECT_EQ(14, QueryInt(L"select count(*) from tWeatherForecast;"));
    EXPECT_EQ(6, QueryInt(L"select count(*) from tLiveIndex;"));
    EXPECT_EQ(L"冬至", QueryText(L"select solarTermsName from tRealWeather;"));
    EXPECT_EQ(L"冬月廿九", QueryText(L"select lunarCalendar from tRealWeather;"));
    EXPECT_EQ(3, m_pRealWeather->GetRealWeather().realTemperature);
    EXPECT_EQ(1u, m_link.Batches().size());

    // The versions match: the next heartbeats ask for none of the lists.
    m_primary.ClearRequests();
    Heartbeat();
    Heartbeat();
    EXPECT_EQ(0u, Asked(COMMAND_QUEST_WEATHERLIVE));
    EXPECT_EQ(0u, Asked(COMMAND_QUEST_WEATHERFORECAST));
    EXPECT_EQ(0u, Asked(COMMAND_QUEST_LIFEINDEX));

    // A newly published report is asked for and applied once.
    ASSERT_EQ(2, m_data.PublishRealWeather(kArea, 12, 0, u8"晴"));
    Heartbeat();
    ASSERT_TRUE(WaitFor([this] { return m_pRealWeather->GetLocalVersion() == 2; }));
    Heartbeat();
    EXPECT_EQ(1u, Asked(COMMAND_QUEST_WEATHERLIVE));
    EXPECT_EQ(0u, Asked(COMMAND_QUEST_WEATHERFORECAST));
    EXPECT_EQ(12, m_pRealWeather->GetRealWeather().realTemperature);
    EXPECT_EQ(L"晴", m_pRealWeather->GetRealWeather().realWeatherName);
    EXPECT_EQ(2u, m_link.Batches().size());
}

TEST_F(WeatherCatchUpTest, AnAreaWithoutWeatherIsNeverAskedFor) {
    m_pComm->m_nLoginRetAreaCodeNo = 101020100;
    Heartbeat();
    Heartbeat();
    EXPECT_EQ(0u, Asked(COMMAND_QUEST_WEATHERLIVE));
    EXPECT_EQ(0u, Asked(COMMAND_QUEST_WEATHERFORECAST));
    EXPECT_EQ(0u, Asked(COMMAND_QUEST_LIFEINDEX));
}
