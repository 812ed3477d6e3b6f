// The environment sensor logic (halvmix and halvair) on a simulated sensor:
// report decoding, the ring and its averages, the pulse rule, the module
// interface answers, commands, and the reading thread's pass on virtual time.
#include "modules/shared/EnvSensorModule.h"
#include "modules/shared/ModuleInterface.h"
#include "tests/common/WaitFor.h"
#include "tests/modules/SimDeviceFixture.h"
#include "tools/devsim/SimEnvSensor.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

class EnvSensorTest : public SimDeviceTest {
protected:
    // A module of the given kind with its sensor plugged in, not yet read.
    std::unique_ptr<CEnvSensorModule> MakeModule(EEnvSensorKind kind) {
        bool bMix = kind == ENV_SENSOR_MIX;
        m_nDevice = CSimEnvSensor::AddSensor(m_sim, bMix ? L"mix" : L"air", bMix ? 0x1234 : 0xFFFF,
                                             bMix ? 0x1010 : 0x0002);
        auto pModule = std::make_unique<CEnvSensorModule>(kind);
        EXPECT_EQ(0, pModule->InitModule(false));
        return pModule;
    }
    void Queue(const struSimEnvReading& reading) {
        m_sim.QueueInput(m_nDevice, CSimEnvSensor::MakeReport(reading));
    }
    static struSimEnvReading Reading(int nTenths, int nHumidity, int nAir, int nPulse = 72,
                                     bool bPulseValid = true) {
        struSimEnvReading r;
        r.temperatureTenths = nTenths;
        r.humidity = nHumidity;
        r.airQuality = nAir;
        r.pulse = nPulse;
        r.bPulseValid = bPulseValid;
        return r;
    }
    static std::string Request(const std::string& strID, char cMode) {
        std::string request(61, '\0');
        memcpy(&request[0], strID.data(), std::min<size_t>(strID.size(), 50));
        request[50] = cMode;
        return request;
    }
    // ReadModuleData's result, and the value text when it answered.
    static int Read(CEnvSensorModule& module, const std::string& strID, char cMode,
                    std::string* pValue = nullptr) {
        char answer[71];
        memset(answer, 0x7F, sizeof answer);
        int nResult = module.ReadModuleData(Request(strID, cMode).data(), answer);
        if (pValue)
            *pValue = nResult == 0 ? std::string(answer) : std::string("(none)");
        return nResult;
    }
    int m_nDevice = -1;
};

struct TemperatureCase {
    BYTE lo, hi, type;
    EEnvSensorKind kind;
    int expected;
};

TEST_F(EnvSensorTest, TemperatureDecodingByReportTypeAndModule) {
    const TemperatureCase cases[] = {
        {0xC8, 0x00, '1', ENV_SENSOR_MIX, 20},      {0xEB, 0x00, '1', ENV_SENSOR_MIX, 23},
        {0xF6, 0xFF, '1', ENV_SENSOR_MIX, -1},      {0xFB, 0xFF, '1', ENV_SENSOR_MIX, 0},
        {0xC8, 0x00, 0x01, ENV_SENSOR_MIX, 200},    {0xEB, 0x00, 0x01, ENV_SENSOR_MIX, 235},
        {0xF6, 0xFF, 0x01, ENV_SENSOR_MIX, -10},    {0x0F, 0x27, 0x01, ENV_SENSOR_MIX, 9999},
        {0x10, 0x27, 0x01, ENV_SENSOR_MIX, -55536}, {0xC8, 0x00, 0x01, ENV_SENSOR_AIR, 20},
        {0xF6, 0xFF, 0x01, ENV_SENSOR_AIR, -1},     {0xEB, 0x00, '1', ENV_SENSOR_AIR, 23},
    };
    for (const auto& c : cases) {
        CEnvSensorModule module(c.kind);
        module.InitModule(false);
        BYTE report[64] = {'$', c.type};
        report[13] = c.lo;
        report[14] = c.hi;
        module.ParseReport(report);
        EXPECT_EQ(c.expected, module.GetLatest().temperature)
            << std::hex << int(c.lo) << " " << int(c.hi) << " type " << int(c.type) << " mix "
            << (c.kind == ENV_SENSOR_MIX);
    }
}

// A real-looking type '1' report: report 0x0102, flags A and pulse valid,
// 23.5 degrees, 45 % humidity, air quality 400, pulse 72.
TEST_F(EnvSensorTest, TextReportFixtureFillsTheLatestValues) {
    CEnvSensorModule module(ENV_SENSOR_MIX);
    module.InitModule(false);
    const BYTE report[64] = {'$',  '1',  0x02, 0x01, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x10,
                             0x0E, 0x00, 0x00, 0xEB, 0x00, 45,   0x90, 0x01, 72};
    module.ParseReport(report);
    struDevLatest latest = module.GetLatest();
    EXPECT_EQ(0x0102, latest.reportNo);
    EXPECT_EQ('1', latest.flagA);
    EXPECT_EQ('1', latest.pulseValid);
    EXPECT_EQ(23, latest.temperature);
    EXPECT_EQ(45, latest.humidity);
    EXPECT_EQ(400, latest.airQuality);
    EXPECT_EQ(72, latest.pulse);
    EXPECT_EQ(NODATA_VALUE, latest.value2); // a type '1' report leaves them
}

TEST_F(EnvSensorTest, BinaryReportFixtureCarriesValue2AndValue4AndLeavesThePulse) {
    CEnvSensorModule module(ENV_SENSOR_MIX);
    module.InitModule(false);
    BYTE report[64] = {'$', 0x01, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00};
    const BYTE fields[] = {0xF6, 0xFF, 0x34, 0x12, 55, 0x78, 0x56, 0x2C, 0x01};
    memcpy(report + 13, fields, sizeof fields);
    module.ParseReport(report);
    struDevLatest latest = module.GetLatest();
    EXPECT_EQ(-10, latest.temperature);
    EXPECT_EQ(0x1234, latest.value2);
    EXPECT_EQ(55, latest.humidity);
    EXPECT_EQ(0x5678, latest.value4);
    EXPECT_EQ(300, latest.airQuality);
    EXPECT_EQ(NODATA_VALUE, latest.pulse);
    EXPECT_EQ('0', latest.flagA);
    EXPECT_EQ('0', latest.pulseValid);
}

TEST_F(EnvSensorTest, ReportsOfAnotherStartOrTypeChangeNothing) {
    CEnvSensorModule module(ENV_SENSOR_AIR);
    module.InitModule(false);
    const BYTE others[][2] = {{'#', '1'}, {'$', '2'}, {'$', 0x00}, {0x00, 0x00}};
    for (const auto& start : others) {
        BYTE report[64] = {start[0], start[1]};
        report[13] = 0xC8;
        report[15] = 50;
        module.ParseReport(report);
    }
    struDevLatest latest = module.GetLatest();
    EXPECT_EQ(0, latest.temperature); // halvair's reset value
    EXPECT_EQ(0, latest.humidity);
    EXPECT_EQ(' ', latest.pulseValid);
    EXPECT_EQ(' ', latest.flagA);
}

TEST_F(EnvSensorTest, HalvmixAddsOneRingEntryEvery30Seconds) {
    auto pModule = MakeModule(ENV_SENSOR_MIX);
    Queue(Reading(215, 40, 300));
    EXPECT_EQ(0u, pModule->RunOnce());
    std::string strValue;
    ASSERT_EQ(0, Read(*pModule, "devTemperature", '1', &strValue)); // the first pass adds one
    EXPECT_EQ("21", strValue);
    m_clock->Advance(10000);
    Queue(Reading(305, 40, 300));
    pModule->RunOnce();
    Read(*pModule, "devTemperature", '1', &strValue);
    EXPECT_EQ("21", strValue); // read into the latest values, not yet into the ring
    EXPECT_EQ(30, pModule->GetLatest().temperature);
    m_clock->Advance(20000);
    Queue(Reading(405, 40, 300));
    pModule->RunOnce();
    Read(*pModule, "devTemperature", '1', &strValue);
    EXPECT_EQ("40", strValue);
    ASSERT_EQ(0, Read(*pModule, "devTemperature", '2', &strValue));
    EXPECT_EQ("30", strValue); // (21 + 40) / 2
}

TEST_F(EnvSensorTest, HalvmixRepeatsThePreviousValuesAfterAReportThatChangesNothing) {
    auto pModule = MakeModule(ENV_SENSOR_MIX);
    Queue(Reading(215, 40, 300));
    pModule->RunOnce();
    m_clock->Advance(30000);
    std::vector<BYTE> report = CSimEnvSensor::MakeReport(Reading(999, 99, 999));
    report[0] = '#';
    m_sim.QueueInput(m_nDevice, report);
    pModule->RunOnce();
    int nStored, nNewest;
    pModule->GetRing(&nStored, &nNewest);
    EXPECT_EQ(2, nStored);
    int t, v2, h, v4, aq;
    ASSERT_EQ(0, pModule->ReadDevData(&t, &v2, &h, &v4, &aq));
    EXPECT_EQ(21, t);
    EXPECT_EQ(40, h);
    EXPECT_EQ(300, aq);
}

TEST_F(EnvSensorTest, TheRingKeepsTheLast20EntriesAndAveragesThemTowardZero) {
    auto pModule = MakeModule(ENV_SENSOR_MIX);
    for (int i = 1; i <= 25; ++i) {
        Queue(Reading(-10 * i, i, 1000 + i));
        pModule->RunOnce();
        m_clock->Advance(30000);
    }
    int nStored, nNewest;
    pModule->GetRing(&nStored, &nNewest);
    EXPECT_EQ(20, nStored);
    EXPECT_EQ(4, nNewest);
    int t, v2, h, v4, aq;
    ASSERT_EQ(0, pModule->ReadAVDevData(&t, &v2, &h, &v4, &aq));
    // Entries 6 to 25: temperatures -6..-25 (sum -310), humidity 6..25 (sum 310).
    EXPECT_EQ(-15, t); // -15.5 truncated toward zero
    EXPECT_EQ(15, h);
    EXPECT_EQ(1015, aq);
    ASSERT_EQ(0, pModule->ReadDevData(&t, &v2, &h, &v4, &aq));
    EXPECT_EQ(-25, t);
}

TEST_F(EnvSensorTest, HalvairReadsEvery30SecondsAndAddsAnEntryAfterEachRead) {
    auto pModule = MakeModule(ENV_SENSOR_AIR);
    Queue(Reading(200, 30, 100));
    EXPECT_EQ(0u, pModule->RunOnce());
    Queue(Reading(300, 30, 100));
    EXPECT_EQ(30000u, pModule->RunOnce()); // too early: sleeps, report stays queued
    EXPECT_EQ(1u, m_sim.PendingInput(m_nDevice));
    m_clock->Advance(30000);
    pModule->RunOnce();
    int nStored, nNewest;
    pModule->GetRing(&nStored, &nNewest);
    EXPECT_EQ(2, nStored);
    std::string strValue;
    Read(*pModule, "devTemperature", '2', &strValue);
    EXPECT_EQ("25", strValue);
}

TEST_F(EnvSensorTest, PassWaitsByModuleWhenTheDeviceIsAbsentOrBusy) {
    CEnvSensorModule mix(ENV_SENSOR_MIX), air(ENV_SENSOR_AIR);
    mix.InitModule(false);
    air.InitModule(false);
    EXPECT_EQ(1000u, mix.RunOnce());
    EXPECT_EQ(30000u, air.RunOnce());
    CEnvSensorModule noInit(ENV_SENSOR_MIX);
    EXPECT_EQ(30000u, noInit.RunOnce()); // no device object
    // A device whose reads fail at once is not polled in a busy loop.
    int n = CSimEnvSensor::AddSensor(m_sim, L"mix", 0x1234, 0x1010);
    struSimFaults faults;
    faults.bReadErrorCompletion = true;
    m_sim.SetFaults(n, faults);
    EXPECT_EQ(1000u, mix.RunOnce());
}

TEST_F(EnvSensorTest, RingHoldsReadingsOnlyNeverResetValues) {
    for (EEnvSensorKind kind : {ENV_SENSOR_MIX, ENV_SENSOR_AIR}) {
        CSimHidBackend sim;
        SetHidBackend(&sim);
        int n = CSimEnvSensor::AddSensor(sim, L"s", kind == ENV_SENSOR_MIX ? 0x1234 : 0xFFFF,
                                         kind == ENV_SENSOR_MIX ? 0x1010 : 0x0002);
        CEnvSensorModule module(kind);
        module.InitModule(false);
        std::vector<BYTE> report(64, 0);
        report[0] = '#';
        sim.QueueInput(n, report);
        module.RunOnce();
        int nStored, nNewest;
        module.GetRing(&nStored, &nNewest);
        EXPECT_EQ(0, nStored);
        int t, v2, h, v4, aq;
        EXPECT_EQ(-1, module.ReadDevData(&t, &v2, &h, &v4, &aq));
        SetHidBackend(&m_sim);
    }
}

TEST_F(EnvSensorTest, EmptyRingAnswersByModule) {
    CEnvSensorModule mix(ENV_SENSOR_MIX), air(ENV_SENSOR_AIR);
    mix.InitModule(false);
    air.InitModule(false);
    int v[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(-1, mix.ReadAVDevData(&v[0], &v[1], &v[2], &v[3], &v[4]));
    for (int x : v)
        EXPECT_EQ(NODATA_VALUE, x);
    EXPECT_EQ(NODATA_VALUE, air.ReadAVDevData(&v[0], &v[1], &v[2], &v[3], &v[4]));
    EXPECT_EQ(-1, Read(mix, "devHumidity", '2'));
    EXPECT_EQ(NODATA_VALUE, Read(air, "devHumidity", '2'));
    EXPECT_EQ(-1, Read(mix, "devHumidity", '1'));
    EXPECT_EQ(-1, Read(air, "devHumidity", '1'));
    int w[5] = {7, 7, 7, 7, 7};
    EXPECT_EQ(-1, air.ReadDevData(&w[0], &w[1], &w[2], &w[3], &w[4]));
    for (int x : w)
        EXPECT_EQ(7, x); // outputs untouched
}

TEST_F(EnvSensorTest, ReadModuleDataRequestAndAnswerLayout) {
    auto pModule = MakeModule(ENV_SENSOR_MIX);
    Queue(Reading(235, 45, 400));
    pModule->RunOnce();
    SYSTEMTIME at = {2026, 3, 0, 14, 9, 5, 7, 42};
    m_clock->SetLocalTime(at);
    char answer[71];
    memset(answer, 0x7F, sizeof answer);
    ASSERT_EQ(0, pModule->ReadModuleData(Request("devAirQuality", '1').data(), answer));
    EXPECT_STREQ("400", answer);
    EXPECT_STREQ("2026-03-14 09:05:07.042", answer + 30);
    std::string strTick(answer + 60);
    EXPECT_GT(strTick.size(), 0u);
    EXPECT_LE(strTick.size(), 10u);
    EXPECT_EQ(std::string::npos, strTick.find_first_not_of("0123456789"));
    struct {
        std::string strID;
        char cMode;
        int nResult;
    } cases[] = {{"devTemperature", '1', 0},  {"devHumidity", '2', 0}, {"devTemperature", '3', -1},
                 {"devtemperature", '1', -1}, {"devTemp", '1', -1},    {"", '1', -1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.nResult, Read(*pModule, c.strID, c.cMode)) << c.strID << c.cMode;
    EXPECT_EQ(-1, pModule->ReadModuleData(nullptr, answer));
    EXPECT_EQ(-1, pModule->ReadModuleData(Request("devHumidity", '1').data(), nullptr));
    // An id without its NUL inside the 50 bytes is refused.
    std::string noNul(61, 'x');
    noNul[50] = '1';
    EXPECT_EQ(-1, pModule->ReadModuleData(noNul.data(), answer));
}

TEST_F(EnvSensorTest, AnElementIdOf49CharactersIsReadWithTheModeAtByte50) {
    auto pModule = MakeModule(ENV_SENSOR_MIX);
    Queue(Reading(235, 45, 400));
    pModule->RunOnce();
    std::string strID(49, 'a');
    std::string request = Request(strID, '7');
    std::string strParsed;
    char cMode = 0;
    // The module answers -1 (unknown id) but must have read the id and mode exactly.
    ASSERT_TRUE(ParseModuleRequest(request.data(), &strParsed, &cMode));
    EXPECT_EQ(strID, strParsed);
    EXPECT_EQ('7', cMode);
    EXPECT_EQ(-1, Read(*pModule, strID, '1'));
}

TEST_F(EnvSensorTest, PulseRule) {
    struct {
        int nPulse;
        bool bValid;
        int nResult;
    } cases[] = {{72, true, 0},  {31, true, 0},   {255, true, 0},
                 {30, true, -1}, {72, false, -1}, {0, true, -1}};
    for (const auto& c : cases) {
        CSimHidBackend sim;
        SetHidBackend(&sim);
        int n = CSimEnvSensor::AddSensor(sim, L"mix", 0x1234, 0x1010);
        CEnvSensorModule module(ENV_SENSOR_MIX);
        module.InitModule(false);
        sim.QueueInput(n, CSimEnvSensor::MakeReport(Reading(200, 40, 100, c.nPulse, c.bValid)));
        module.RunOnce();
        std::string strValue;
        EXPECT_EQ(c.nResult, Read(module, "pulse", '9', &strValue)) << c.nPulse << " " << c.bValid;
        if (c.nResult == 0) {
            EXPECT_EQ(std::to_string(c.nPulse), strValue);
        }
        char cValid = 'x', cStatus = 'x';
        int nPulse = -5;
        EXPECT_EQ(0, module.ReadDevDataPluse(&cValid, &cStatus, &nPulse));
        EXPECT_EQ(c.bValid ? '1' : '0', cValid);
        bool bInRange = c.nPulse > 30 && c.nPulse < 300;
        EXPECT_EQ(bInRange ? '1' : 'x', cStatus);
        EXPECT_EQ(bInRange ? c.nPulse : -5, nPulse);
        SetHidBackend(&m_sim);
    }
}

TEST_F(EnvSensorTest, PulseBeforeAnyReportFollowsTheModuleResetValue) {
    CEnvSensorModule mix(ENV_SENSOR_MIX), air(ENV_SENSOR_AIR);
    mix.InitModule(false);
    air.InitModule(false);
    EXPECT_EQ(-1, Read(mix, "pulse", '1'));
    char cValid = 0, cStatus = 'x';
    int nPulse = 1;
    air.ReadDevDataPluse(&cValid, &cStatus, &nPulse);
    EXPECT_EQ(' ', cValid);
    EXPECT_EQ('x', cStatus);
}

TEST_F(EnvSensorTest, ElementAttributes) {
    CEnvSensorModule mix(ENV_SENSOR_MIX), air(ENV_SENSOR_AIR);
    struct {
        CEnvSensorModule* pModule;
        const char* pszID;
        int nAttribute;
        int nResult;
        const char* pszOut;
    } cases[] = {
        {&mix, "pulse", 1, 0, "-1"},
        {&mix, "pulse", 2, 0, "-1"},
        {&mix, "pulse", 3, 0, "100"},
        {&air, "pulse", 2, -1, "untouched"},
        {&air, "devTemperature", 2, 0, "1000"},
        {&mix, "devHumidity", 1, 0, "1"},
        {&mix, "devAirQuality", 5, 0, "0"},
        {&mix, "devHumidity", 0, -1, "untouched"},
        {&mix, "devHumidity", 6, -1, "untouched"},
    };
    for (const auto& c : cases) {
        char out[32] = "untouched";
        EXPECT_EQ(c.nResult, c.pModule->GetElementAttribute(c.pszID, c.nAttribute, out))
            << c.pszID << c.nAttribute;
        EXPECT_STREQ(c.pszOut, out) << c.pszID << c.nAttribute;
    }
    EXPECT_EQ(50, mix.GetElementName());
    EXPECT_EQ(37, air.GetElementName());
}

TEST_F(EnvSensorTest, CommandsCarryTheSequenceAndChecksumAndWaitForTheEcho) {
    auto pModule = MakeModule(ENV_SENSOR_MIX);
    CSimEnvSensor::EchoCommands(m_sim, m_nDevice);
    EXPECT_EQ(0, pModule->StartWork("pulse"));
    EXPECT_EQ(0, pModule->StopWork("pulse"));
    EXPECT_EQ(0, pModule->SendCommand(DEV_CMD_PULSE_START));
    auto writes = m_sim.TakeWrites(m_nDevice);
    ASSERT_EQ(3u, writes.size());
    const std::vector<BYTE>& third = writes[2];
    ASSERT_EQ(65u, third.size());
    EXPECT_EQ(
        std::vector<BYTE>({0, '&', '1', 3, 0, 0, 0, 113, static_cast<BYTE>(0x26 + 0x31 + 3 + 113), '&', 0}),
        std::vector<BYTE>(third.begin(), third.begin() + 11));
    EXPECT_EQ(114, writes[1][7]);
    EXPECT_EQ(0, pModule->StartWork("devTemperature")); // other ids send nothing
    EXPECT_TRUE(m_sim.TakeWrites(m_nDevice).empty());
}

TEST_F(EnvSensorTest, CommandFailures) {
    auto pModule = MakeModule(ENV_SENSOR_MIX);
    // No echo: 30 echo reads; the first times out after 200 ms and closes the
    // device, so the rest fail at once.
    uint64_t nStart = Now();
    EXPECT_EQ(-2, pModule->SendCommand(DEV_CMD_PULSE_START));
    EXPECT_EQ(200u, Now() - nStart);
    // Other reports before the echo are passed over.
    CSimEnvSensor::EchoCommands(m_sim, m_nDevice);
    Queue(Reading(100, 10, 10));
    EXPECT_EQ(0, pModule->SendCommand(DEV_CMD_PULSE_STOP));
    // Writes that never complete: the first times out, the device is closed,
    // and the others fail at once.
    struSimFaults faults;
    faults.bWriteNeverCompletes = true;
    m_sim.SetFaults(m_nDevice, faults);
    nStart = Now();
    EXPECT_EQ(-1, pModule->SendCommand(DEV_CMD_PULSE_START));
    EXPECT_EQ(100u, Now() - nStart);
    m_sim.Unplug(m_nDevice);
    EXPECT_EQ(-1, pModule->StartWork("pulse"));
    CEnvSensorModule noInit(ENV_SENSOR_MIX);
    EXPECT_EQ(-1, noInit.SendCommand(DEV_CMD_PULSE_START));
    CEnvSensorModule air(ENV_SENSOR_AIR);
    EXPECT_EQ(0, air.StartWork("pulse"));
    EXPECT_EQ(0, air.StopWork("pulse"));
}

TEST_F(EnvSensorTest, ResetAndSecondInit) {
    CEnvSensorModule mix(ENV_SENSOR_MIX), air(ENV_SENSOR_AIR);
    EXPECT_EQ(0, mix.GetModuleState());
    EXPECT_EQ(-1, Read(mix, "devTemperature", '1')); // before init: no ring
    ASSERT_EQ(0, mix.InitModule(false));
    EXPECT_EQ(MODULE_STATE_INIT, mix.GetModuleState());
    CHIDClass* pHid = mix.GetHIDClass();
    BYTE report[64] = {'$', '1'};
    report[13] = 0xC8;
    mix.ParseReport(report);
    EXPECT_EQ(0, mix.InitModule(false)); // touches nothing
    EXPECT_EQ(pHid, mix.GetHIDClass());
    EXPECT_EQ(20, mix.GetLatest().temperature);
    EXPECT_EQ(NODATA_VALUE, mix.ResetData());
    EXPECT_EQ(NODATA_VALUE, mix.GetLatest().temperature);
    EXPECT_EQ(' ', mix.GetLatest().pulseValid);
    air.InitModule(false);
    EXPECT_EQ(0, air.ResetData());
    EXPECT_EQ(0, air.GetLatest().pulse);
}

TEST_F(EnvSensorTest, ReadingThreadFillsTheRingAndFindsTheDeviceAgainAfterUnplug) {
    int n = CSimEnvSensor::AddSensor(m_sim, L"mix", 0x1234, 0x1010);
    m_sim.Unplug(n);
    CEnvSensorModule module(ENV_SENSOR_MIX);
    ASSERT_EQ(0, module.InitModule());
    m_sim.Plug(n);
    for (int i = 0; i < 5; ++i)
        m_sim.QueueInput(n, CSimEnvSensor::MakeReport(Reading(250, 50, 500)));
    ASSERT_TRUE(WaitFor([&] { return Read(module, "devHumidity", '1') == 0; }));
    std::string strValue;
    Read(module, "devHumidity", '1', &strValue);
    EXPECT_EQ("50", strValue);
    m_sim.Unplug(n);
    ASSERT_TRUE(WaitFor([&] { return !module.GetHIDClass()->IsFound(); }));
    EXPECT_EQ(0, Read(module, "devHumidity", '2')); // the ring stays while the device is away
    m_sim.Plug(n);
    m_sim.QueueInput(n, CSimEnvSensor::MakeReport(Reading(250, 60, 500)));
    ASSERT_TRUE(WaitFor([&] { return module.GetLatest().humidity == 60; }));
}

// The program's threads read values and send commands while the reading
// thread runs: every answer is whole, and every command ends with a result.
TEST_F(EnvSensorTest, CallersAndTheReadingThreadShareTheDevice) {
    int n = CSimEnvSensor::AddSensor(m_sim, L"mix", 0x1234, 0x1010);
    CSimEnvSensor::EchoCommands(m_sim, n);
    CEnvSensorModule module(ENV_SENSOR_MIX);
    ASSERT_EQ(0, module.InitModule());
    std::atomic<bool> bStop{false};
    std::thread feeder([&] {
        for (int i = 0; !bStop; ++i) {
            if (m_sim.PendingInput(n) < 4)
                m_sim.QueueInput(n, CSimEnvSensor::MakeReport(Reading(200 + i % 50, 40, 100)));
            Sleep(0);
        }
    });
    std::atomic<int> nBadAnswers{0}, nCommands{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                std::string strValue;
                if (Read(module, "devTemperature", t % 2 ? '1' : '2', &strValue) == 0) {
                    int nValue = atoi(strValue.c_str());
                    if (nValue < 20 || nValue > 24)
                        ++nBadAnswers;
                }
                if (i % 50 == 0) {
                    int nResult = module.StartWork("pulse");
                    if (nResult == 0 || nResult == -2)
                        ++nCommands;
                }
            }
        });
    for (std::thread& caller : callers)
        caller.join();
    bStop = true;
    feeder.join();
    EXPECT_EQ(0, nBadAnswers.load());
    EXPECT_EQ(16, nCommands.load());
}

// While the reading thread waits for a report (up to 1.5 s of device I/O),
// the watch thread's and the pages' cached-value reads answer at once.
TEST_F(EnvSensorTest, CachedValueCallersNeverWaitForAPendingRead) {
    for (EEnvSensorKind kind : {ENV_SENSOR_MIX, ENV_SENSOR_AIR}) {
        SCOPED_TRACE(kind == ENV_SENSOR_MIX ? "halvmix" : "halvair");
        std::unique_ptr<CEnvSensorModule> pModule = MakeModule(kind);
        Queue(Reading(250, 50, 500));
        pModule->RunOnce();
        ASSERT_EQ(0, Read(*pModule, "devHumidity", '1'));
        CHeldClock clock;
        clock.Advance(m_clock->Tick64() + 60000 - clock.Tick64()); // the next read pass is due
        SetClock(&clock);
        clock.Hold(true);
        std::thread reader([&] { pModule->RunOnce(); });
        ASSERT_TRUE(WaitFor([&] { return clock.Sleepers() > 0; }));
        std::atomic<int> nAnswers{0};
        std::thread caller([&] {
            std::string strValue;
            if (Read(*pModule, "devHumidity", '1', &strValue) == 0 && strValue == "50")
                ++nAnswers;
            if (Read(*pModule, "devHumidity", '2') == 0)
                ++nAnswers;
        });
        EXPECT_TRUE(WaitFor([&] { return nAnswers.load() == 2; }, 2000))
            << "the caller waited for the device";
        clock.Hold(false);
        reader.join();
        caller.join();
        SetClock(&m_clock.Get());
    }
}

} // namespace
