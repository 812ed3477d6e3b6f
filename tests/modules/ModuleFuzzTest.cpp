// Seeded fuzzing of the module logic on virtual time: 100,000 random and
// mutated reports per module, with unplugs in the middle of reads and damaged
// report lengths. No crash, no pass that waits beyond its time-outs, and every
// value answered as a reading lies in the range its report can encode.
#include "modules/halvstep/PedometerModule.h"
#include "modules/shared/EnvSensorModule.h"
#include "tests/modules/SimDeviceFixture.h"
#include "tools/devsim/SimEnvSensor.h"
#include "tools/devsim/SimPedometer.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

const int REPORTS_PER_MODULE = 100000;

class ModuleFuzzTest : public SimDeviceTest {
protected:
    std::vector<BYTE> SensorReport() {
        int nKind = Pick(10);
        if (nKind < 3) { // pure noise, of a random length
            std::vector<BYTE> report(Pick(70));
            for (BYTE& b : report)
                b = static_cast<BYTE>(Pick(256));
            return report;
        }
        struSimEnvReading reading;
        reading.type = Pick(2) ? '1' : 0x01;
        reading.reportNo = static_cast<uint32_t>(m_random());
        reading.bPulseValid = Pick(2);
        reading.temperatureTenths = Pick(65536);
        reading.humidity = Pick(256);
        reading.airQuality = Pick(65536);
        reading.pulse = Pick(256);
        reading.value2 = Pick(65536);
        reading.value4 = Pick(65536);
        std::vector<BYTE> report = CSimEnvSensor::MakeReport(reading);
        for (int i = Pick(4); i > 0; --i)
            report[Pick(64)] = static_cast<BYTE>(Pick(256)); // mutations
        return report;
    }
    int Pick(int n) { return static_cast<int>(m_random() % static_cast<unsigned>(n)); }
    static int ReadValue(CEnvSensorModule& module, const char* pszID, char cMode, int* pValue) {
        char request[61] = {};
        strcpy(request, pszID);
        request[50] = cMode;
        char answer[71];
        int nResult = module.ReadModuleData(request, answer);
        if (nResult == 0)
            *pValue = atoi(answer);
        return nResult;
    }
    void CheckSensorAnswers(CEnvSensorModule& module, bool bMix) {
        int nMinT = bMix ? -55536 : -5553, nMaxT = bMix ? 9999 : 999;
        for (char cMode : {'1', '2'}) {
            int n;
            if (ReadValue(module, "devTemperature", cMode, &n) == 0) {
                ASSERT_GE(n, nMinT);
                ASSERT_LE(n, nMaxT);
            }
            if (ReadValue(module, "devHumidity", cMode, &n) == 0) {
                ASSERT_GE(n, 0);
                ASSERT_LE(n, 255);
            }
            if (ReadValue(module, "devAirQuality", cMode, &n) == 0) {
                ASSERT_GE(n, 0);
                ASSERT_LE(n, 65535);
            }
            if (ReadValue(module, "pulse", cMode, &n) == 0) {
                ASSERT_GE(n, 31);
                ASSERT_LE(n, 299);
            }
        }
    }
    void FuzzSensor(EEnvSensorKind kind) {
        bool bMix = kind == ENV_SENSOR_MIX;
        int nDevice =
            CSimEnvSensor::AddSensor(m_sim, L"sensor", bMix ? 0x1234 : 0xFFFF, bMix ? 0x1010 : 0x0002);
        CEnvSensorModule module(kind);
        ASSERT_EQ(0, module.InitModule(false));
        int nAnswered = 0;
        for (int i = 0; i < REPORTS_PER_MODULE; ++i) {
            m_sim.QueueInput(nDevice, SensorReport());
            struSimFaults faults;
            int nFault = Pick(50);
            faults.bUnplugDuringRead = nFault == 0;
            faults.bReadErrorCompletion = nFault == 1;
            faults.bReadNeverCompletes = nFault == 2;
            faults.nReadBytes = nFault == 3 ? Pick(3) : -1;
            m_sim.SetFaults(nDevice, faults);
            uint64_t nStart = Now();
            module.RunOnce();
            ASSERT_LE(Now() - nStart, 3u * 1500u) << "pass " << i;
            m_sim.SetFaults(nDevice, struSimFaults());
            m_sim.Plug(nDevice);
            m_sim.ClearInput(nDevice);
            m_clock->Advance(Pick(3) ? 30000 : Pick(30000));
            if (i % 16 == 0) {
                CheckSensorAnswers(module, bMix);
                if (HasFatalFailure())
                    return;
                int n;
                nAnswered += ReadValue(module, "devHumidity", '1', &n) == 0;
            }
        }
        EXPECT_GT(nAnswered, 0);
    }

    std::mt19937 m_random{20261219};
};

TEST_F(ModuleFuzzTest, Halvmix) {
    FuzzSensor(ENV_SENSOR_MIX);
}

TEST_F(ModuleFuzzTest, Halvair) {
    FuzzSensor(ENV_SENSOR_AIR);
}

TEST_F(ModuleFuzzTest, Halvstep) {
    SYSTEMTIME today = {2010, 6, 0, 20, 12, 0, 0, 0};
    m_clock->SetLocalTime(today);
    CSimPedometer pedometer(m_sim, L"pedometer");
    CPedometerModule module;
    ASSERT_EQ(0, module.InitModule());
    const char* ids[] = {"pedoNumberOfSteps", "pedoCalorieExpenditure", "pedoValidTime", "pedoHeat",
                         "pedoTime"};
    int nReports = 0, nLatest = 0, nDays = 0;
    while (nReports < REPORTS_PER_MODULE) {
        for (int nSlot = 0; nSlot < 8; ++nSlot) {
            std::array<BYTE, 24> record;
            if (Pick(3)) { // a plausible day, mutated now and then
                pedometer.SetDay(nSlot,
                                 {2010, 1 + Pick(12), 1 + Pick(31), Pick(10000), Pick(10000), Pick(10000)});
                if (Pick(4))
                    continue;
                for (BYTE& b : record)
                    b = static_cast<BYTE>((Pick(10) << 4) | Pick(10));
                record[Pick(24)] = static_cast<BYTE>(Pick(256));
            } else {
                for (BYTE& b : record)
                    b = static_cast<BYTE>(Pick(256));
            }
            pedometer.SetRecord(nSlot, record);
        }
        if (Pick(8) == 0)
            pedometer.SetDay(Pick(8), {2010, 6, 20, Pick(10000), Pick(10000), Pick(10000)});
        struSimFaults faults;
        int nFault = Pick(20);
        faults.bUnplugDuringRead = nFault == 0;
        faults.nReadBytes = nFault == 1 ? Pick(12) : -1;
        m_sim.SetFaults(pedometer.Device(), faults);
        pedometer.SetSilent(nFault == 2);
        uint64_t nStart = Now();
        int nBefore = pedometer.RequestCount();
        if (Pick(2)) {
            char request[61] = {};
            strcpy(request, ids[Pick(5)]);
            request[50] = '1';
            char answer[71];
            if (module.ReadModuleData(request, answer) == 0) {
                int n = atoi(answer);
                ASSERT_GE(n, 0);
                ASSERT_LE(n, 9999);
                ++nLatest;
            }
        } else {
            std::vector<char> out(Pick(2) ? 10240 : Pick(200) + 1);
            int n = module.ReadModuleHisData(ids[Pick(3)], Pick(2) ? "" : "2010-6-1", out.data(),
                                             static_cast<int>(out.size()));
            ASSERT_LE(n, 8);
            if (n > 0) {
                ASSERT_LT(strlen(out.data()), out.size());
                nDays += n;
            }
            for (const struPedoDayData& day : module.GetDayTable()) {
                if (day.date == -1)
                    continue;
                ASSERT_GE(day.date % 100, 1);
                ASSERT_LE(day.date % 100, 31);
                ASSERT_GE((day.date / 100) % 100, 1);
                ASSERT_LE((day.date / 100) % 100, 12);
                ASSERT_LE(day.steps, 9999);
                ASSERT_LE(day.calories, 9999);
                ASSERT_LE(day.activeTime, 9999);
            }
        }
        // A whole request stays within its retries: 24 blocks, each at most 30 tries.
        ASSERT_LE(Now() - nStart, 24u * 30u * 210u);
        nReports += pedometer.RequestCount() - nBefore;
        m_sim.SetFaults(pedometer.Device(), struSimFaults());
        pedometer.SetSilent(false);
        m_sim.Plug(pedometer.Device());
        m_sim.ClearInput(pedometer.Device());
    }
    EXPECT_GT(nLatest, 0);
    EXPECT_GT(nDays, 0);
}

} // namespace
