// The pedometer logic on a simulated pedometer: the block protocol and its
// addresses, BCD day records, the date-sorted day table, the latest value and
// the history text, and the device's failures on virtual time.
#include "modules/halvstep/PedometerModule.h"
#include "tests/common/WaitFor.h"
#include "tests/modules/SimDeviceFixture.h"
#include "tools/devsim/SimPedometer.h"

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

namespace {

class PedometerTest : public SimDeviceTest {
protected:
    void SetUp() override {
        SimDeviceTest::SetUp();
        SYSTEMTIME today = {2010, 6, 0, 20, 12, 0, 0, 0};
        m_clock->SetLocalTime(today);
        ASSERT_EQ(0, m_module.InitModule());
    }
    std::string History(const char* pszID, const char* pszFrom, int nSize = 10240, int* pCount = nullptr) {
        std::vector<char> out(nSize > 0 ? nSize : 1, 'z');
        int n = m_module.ReadModuleHisData(pszID, pszFrom, out.data(), nSize);
        if (pCount)
            *pCount = n;
        return n < 0 ? std::string("(failed)") : std::string(out.data());
    }
    int Latest(const char* pszID, std::string* pValue, char cMode = '1') {
        char request[61] = {};
        strncpy(request, pszID, 49);
        request[50] = cMode;
        char answer[71];
        int n = m_module.ReadModuleData(request, answer);
        *pValue = n == 0 ? std::string(answer) : std::string();
        if (n == 0)
            m_strTick = answer + 60;
        return n;
    }

    CSimPedometer m_pedometer{m_sim, L"\\\\?\\hid#vid_1130&pid_0202"};
    CPedometerModule m_module;
    std::string m_strTick;
};

TEST_F(PedometerTest, BlockAddressesWrapFromF800To0001) {
    const WORD expected[24] = {0x9000, 0x9800, 0xA000, 0xB000, 0xB800, 0xC000, 0xD000, 0xD800,
                               0xE000, 0xF000, 0xF800, 0x0001, 0x1001, 0x1801, 0x2001, 0x3001,
                               0x3801, 0x4001, 0x5001, 0x5801, 0x6001, 0x7001, 0x7801, 0x8001};
    EXPECT_EQ(std::vector<WORD>(expected, expected + 24), CPedometerModule::BlockAddresses());
    struPedoCommand command = CPedometerModule::MakeBlockCommand(0xF800);
    EXPECT_EQ(0, memcmp(command.bytes, "\x55\x53\x42\x43\x00\xF8\x08\x01", 8));
}

TEST_F(PedometerTest, BcdAndDayRecordFixture) {
    const BYTE two[] = {0x34, 0x12};
    EXPECT_EQ(34, CPedometerModule::BcdToInt(two, 1));
    EXPECT_EQ(1234, CPedometerModule::BcdToInt(two, 2));
    // A record as the device stores it: 15 June 2010, 1234 steps, 567 kcal, 89 minutes.
    const BYTE record[24] = {0x15, 0x06, 0x10, 0,    0,    0, 0x34, 0x12, 0, 0, 0,    0,
                             0,    0,    0,    0x67, 0x05, 0, 0,    0,    0, 0, 0x89, 0x00};
    struPedoDayData day{};
    ASSERT_TRUE(CPedometerModule::DecodeDayRecord(record, &day));
    EXPECT_EQ(20100615, day.date);
    EXPECT_EQ(1234, day.steps);
    EXPECT_EQ(567, day.calories);
    EXPECT_EQ(89, day.activeTime);
    // Damaged records are no days: invalid BCD anywhere used, month or day 0, month 13.
    const int damage[][2] = {{0, 0x1A}, {1, 0x00},  {0, 0x00},  {1, 0x13},
                             {7, 0xF0}, {16, 0x0B}, {23, 0xA0}, {2, 0xAA}};
    for (const auto& d : damage) {
        BYTE bad[24];
        memcpy(bad, record, 24);
        bad[d[0]] = static_cast<BYTE>(d[1]);
        EXPECT_FALSE(CPedometerModule::DecodeDayRecord(bad, &day)) << d[0] << " " << d[1];
    }
}

TEST_F(PedometerTest, DaysEndUpInDateOrderWhateverTheOrderInMemory) {
    const int days[8] = {17, 12, 20, 13, 19, 14, 18, 15};
    for (int i = 0; i < 8; ++i)
        m_pedometer.SetDay(i, {2010, 6, days[i], 1000 + days[i], 10, 1});
    std::string strHistory = History("pedoNumberOfSteps", "");
    EXPECT_EQ("2010-06-12|1012|2010-06-12|`2010-06-13|1013|2010-06-13|`2010-06-14|1014|2010-06-14|`"
              "2010-06-15|1015|2010-06-15|`2010-06-17|1017|2010-06-17|`2010-06-18|1018|2010-06-18|`"
              "2010-06-19|1019|2010-06-19|`2010-06-20|1020|2010-06-20|`",
              strHistory);
    auto table = m_module.GetDayTable();
    for (size_t i = 1; i < table.size(); ++i)
        EXPECT_LT(table[i - 1].date, table[i].date);
}

TEST_F(PedometerTest, SameDateTwiceKeepsTheLaterReadAndEmptySlotsAreNoDays) {
    m_pedometer.SetDay(0, {2010, 6, 19, 100, 1, 1});
    m_pedometer.SetDay(1, {2010, 6, 19, 200, 2, 2});
    m_pedometer.SetDay(2, {2010, 6, 20, 300, 3, 3});
    int nCount = 0;
    EXPECT_EQ("2010-06-19|200|2010-06-19|`2010-06-20|300|2010-06-20|`",
              History("pedoNumberOfSteps", "", 10240, &nCount));
    EXPECT_EQ(2, nCount);
}

TEST_F(PedometerTest, HistoryByElementAndFromDate) {
    m_pedometer.SetDay(0, {2010, 5, 30, 11, 21, 31});
    m_pedometer.SetDay(1, {2010, 6, 1, 12, 22, 32});
    m_pedometer.SetDay(2, {2010, 6, 2, 13, 23, 33});
    m_pedometer.SetDay(3, {2010, 6, 20, 14, 24, 34});
    m_pedometer.SetDay(4, {2010, 12, 15, 15, 25, 35});
    struct {
        const char* pszID;
        const char* pszFrom;
        std::string expected;
    } cases[] = {
        {"pedoNumberOfSteps", "2010-6-1",
         "2010-06-02|13|2010-06-02|`2010-06-20|14|2010-06-20|`2010-12-15|15|2010-12-15|`"},
        {"pedoCalorieExpenditure", "2010-6-2", "2010-06-20|24|2010-06-20|`2010-12-15|25|2010-12-15|`"},
        {"pedoValidTime", "2010-12-31", "2010-06-20|34|2010-06-20|`"}, // today's day is always listed
        {"pedoNumberOfSteps", "abc",
         "2010-05-30|11|2010-05-30|`2010-06-01|12|2010-06-01|`2010-06-02|13|2010-06-02|`"
         "2010-06-20|14|2010-06-20|`2010-12-15|15|2010-12-15|`"},
        {"pedoNumberOfSteps", "1999-1-1",
         "2010-05-30|11|2010-05-30|`2010-06-01|12|2010-06-01|`2010-06-02|13|2010-06-02|`"
         "2010-06-20|14|2010-06-20|`2010-12-15|15|2010-12-15|`"},
        {"pedoHeat", "", ""},
        {"pedoTime", "", ""},
        {"devTemperature", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, History(c.pszID, c.pszFrom)) << c.pszID << " " << c.pszFrom;
}

TEST_F(PedometerTest, HistoryStopsBeforeTheOutputOverflows) {
    m_pedometer.SetDay(0, {2010, 6, 19, 100, 1, 1});
    m_pedometer.SetDay(1, {2010, 6, 20, 200, 2, 2});
    const std::string strFirst = "2010-06-19|100|2010-06-19|`";
    int nCount = -5;
    EXPECT_EQ("", History("pedoNumberOfSteps", "", static_cast<int>(strFirst.size()), &nCount));
    EXPECT_EQ(0, nCount);
    EXPECT_EQ(strFirst, History("pedoNumberOfSteps", "", static_cast<int>(strFirst.size()) + 1, &nCount));
    EXPECT_EQ(1, nCount);
}

TEST_F(PedometerTest, LatestValueIsTodaysDayUnderEveryId) {
    m_pedometer.SetDay(0, {2010, 6, 19, 100, 10, 1});
    m_pedometer.SetDay(1, {2010, 6, 20, 4321, 234, 56});
    struct {
        const char* pszID;
        const char* pszValue;
    } cases[] = {{"pedoNumberOfSteps", "4321"},
                 {"pedoCalorieExpenditure", "234"},
                 {"pedoHeat", "234"},
                 {"pedoValidTime", "56"},
                 {"pedoTime", "56"}};
    for (const auto& c : cases) {
        std::string strValue;
        EXPECT_EQ(0, Latest(c.pszID, &strValue)) << c.pszID;
        EXPECT_EQ(c.pszValue, strValue) << c.pszID;
        EXPECT_EQ(0, Latest(c.pszID, &strValue, '2')) << c.pszID;
    }
    EXPECT_EQ(std::to_string(static_cast<uint32_t>(GetClock()->Tick64())), m_strTick);
    std::string strValue;
    EXPECT_EQ(-1, Latest("pedoNumberOfSteps", &strValue, '3'));
    EXPECT_EQ(-1, Latest("pulse", &strValue));
}

TEST_F(PedometerTest, NoValueWhenTheNewestDayIsNotToday) {
    m_pedometer.SetDay(0, {2010, 6, 19, 100, 10, 1});
    std::string strValue;
    EXPECT_EQ(-1, Latest("pedoNumberOfSteps", &strValue));
    m_pedometer.ClearDays();
    EXPECT_EQ(-1, Latest("pedoNumberOfSteps", &strValue));
}

TEST_F(PedometerTest, AbsentOrSilentDeviceFailsWithinItsRetries) {
    m_sim.Unplug(m_pedometer.Device());
    uint64_t nStart = Now();
    std::string strValue;
    EXPECT_EQ(-1, Latest("pedoNumberOfSteps", &strValue));
    EXPECT_EQ(300u, Now() - nStart); // 30 tries of the first block, 10 ms apart
    EXPECT_EQ("(failed)", History("pedoNumberOfSteps", ""));
    // Present but silent: each try writes, waits 200 ms for the reply, closes.
    m_sim.Plug(m_pedometer.Device());
    m_pedometer.SetSilent(true);
    nStart = Now();
    EXPECT_EQ("(failed)", History("pedoNumberOfSteps", ""));
    EXPECT_EQ(30u * 210u, Now() - nStart);
    EXPECT_EQ(30, m_pedometer.RequestCount());
    m_pedometer.SetSilent(false);
    m_pedometer.SetDay(0, {2010, 6, 20, 7, 8, 9});
    EXPECT_EQ("2010-06-20|7|2010-06-20|`", History("pedoNumberOfSteps", ""));
}

TEST_F(PedometerTest, ShortRepliesCountAsFailedTries) {
    CSimHidBackend sim;
    SetHidBackend(&sim);
    int n = sim.AddDevice(L"short", 0x1130, 0x0202, 5, 9); // replies of 4 payload bytes
    sim.SetResponder(n, [&sim, n](const std::vector<BYTE>&) { sim.QueueInput(n, {0x20, 0x06, 0x10, 0}); });
    CPedometerModule module;
    ASSERT_EQ(0, module.InitModule());
    char out[100];
    EXPECT_EQ(-1, module.ReadModuleHisData("pedoNumberOfSteps", "", out, sizeof out));
    SetHidBackend(&m_sim);
}

TEST_F(PedometerTest, ModuleBasics) {
    CPedometerModule fresh;
    EXPECT_EQ(0, fresh.GetModuleState());
    char out[32] = "untouched";
    EXPECT_EQ(0, fresh.GetElementAttribute("pedoValidTime", 2, out)); // works before init
    EXPECT_STREQ("1000", out);
    EXPECT_EQ(-1, fresh.GetElementAttribute("pedoHeat", 1, out));
    EXPECT_EQ(-1, fresh.GetElementAttribute("pedoNumberOfSteps", 6, out));
    char history[64];
    EXPECT_EQ(-1, fresh.ReadModuleHisData("pedoNumberOfSteps", "", history, sizeof history)); // no table
    EXPECT_EQ(0, fresh.InitModule());
    EXPECT_EQ(MODULE_STATE_INIT, fresh.GetModuleState());
    EXPECT_EQ(0, fresh.InitModule());
    EXPECT_GT(fresh.ResetData(), 0);
    EXPECT_EQ(37, fresh.GetElementName());
}

// Requests from several threads never interleave on the device: each one
// either reads all eight days and answers the whole table or is turned away
// as busy.
TEST_F(PedometerTest, ConcurrentRequestsEachAnswerTheWholeTable) {
    for (int i = 0; i < 8; ++i)
        m_pedometer.SetDay(i, {2010, 6, 13 + i, 100 + i, 10, 1});
    std::atomic<int> nWrong{0}, nWhole{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 5; ++i) {
                char out[1024];
                int nRecords = m_module.ReadModuleHisData("pedoNumberOfSteps", "", out, sizeof out);
                if (nRecords != 8 && nRecords != -1)
                    ++nWrong;
                nWhole += nRecords == 8 ? 1 : 0;
                char request[61] = "pedoNumberOfSteps";
                request[50] = '1';
                char answer[71];
                int nResult = m_module.ReadModuleData(request, answer);
                if (nResult == 0 && strcmp(answer, "107") != 0)
                    ++nWrong;
                nWhole += nResult == 0 ? 1 : 0;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // A request meeting another gets the busy answer; every other answer is whole.
    EXPECT_EQ(0, nWrong.load());
    EXPECT_GT(nWhole.load(), 0);
}

// While one request waits on a silent pedometer (about 6 s of retries), a
// second caller, a page's or the watch thread's, gets the busy answer at once
// instead of queuing behind it.
TEST_F(PedometerTest, SecondCallerGetsTheBusyAnswerAtOnce) {
    m_pedometer.SetSilent(true);
    CHeldClock clock;
    clock.Advance(m_clock->Tick64() - clock.Tick64());
    clock.SetLocalTime(m_clock->LocalTime());
    SetClock(&clock);
    clock.Hold(true);
    std::thread first([this] { History("pedoNumberOfSteps", ""); });
    ASSERT_TRUE(WaitFor([&] { return clock.Sleepers() > 0; }));
    uint64_t nStart = clock.Tick64();
    std::atomic<int> nBusy{0};
    std::thread second([&] {
        std::string strValue;
        nBusy += Latest("pedoNumberOfSteps", &strValue) == -1 ? 1 : 0;
        nBusy += History("pedoValidTime", "") == "(failed)" ? 1 : 0;
    });
    EXPECT_TRUE(WaitFor([&] { return nBusy.load() == 2; }, 2000)) << "the second caller queued";
    EXPECT_EQ(nStart, clock.Tick64()) << "no device time passed for the busy answers";
    clock.Hold(false);
    first.join();
    second.join();
    SetClock(&m_clock.Get());
    m_pedometer.SetSilent(false);
    m_pedometer.SetDay(0, {2010, 6, 20, 7, 8, 9});
    EXPECT_EQ("2010-06-20|7|2010-06-20|`", History("pedoNumberOfSteps", ""));
}

} // namespace
