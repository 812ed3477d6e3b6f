// The built module DLLs, loaded from the install folder's "interface" the way
// the program loads them and bound by name. This executable exports the test
// seam's provider, so the DLLs run on simulated devices and a paced virtual
// clock; the program exports none and its modules use the real devices.
#include "modules/shared/ModuleApi.h"
#include "modules/shared/ModuleInterface.h"
#include "modules/shared/ModuleTestSeam.h"
#include "tests/common/VirtualClock.h"
#include "tests/common/WaitFor.h"
#include "tools/devsim/ModuleSeamProvider.h"
#include "tools/devsim/SimEnvSensor.h"
#include "tools/devsim/SimPedometer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The simulated world the DLLs see; never freed, since their threads run until exit.
struct struDllWorld {
    CPacedClock clock;
    CSimHidBackend sim{&clock};
    int nMix = CSimEnvSensor::AddSensor(sim, L"\\\\?\\hid#vid_1234&pid_1010", 0x1234, 0x1010);
    int nAir = CSimEnvSensor::AddSensor(sim, L"\\\\?\\hid#vid_ffff&pid_0002", 0xFFFF, 0x0002);
    CSimPedometer pedometer{sim, L"\\\\?\\hid#vid_1130&pid_0202"};
};

struDllWorld* World() {
    static struDllWorld* s_pWorld = new struDllWorld;
    return s_pWorld;
}

} // namespace

HALVORA_DEFINE_MODULE_TEST_SEAM(&World()->sim, &World()->clock)

namespace {

std::wstring InterfacePath(const char* pszFile) {
    std::string strPath = std::string(HALVORA_DIST_DIR) + "/interface/" + pszFile;
    return std::wstring(strPath.begin(), strPath.end());
}

// One module DLL loaded once for the whole run, as the program does.
class CModuleDll {
public:
    explicit CModuleDll(const char* pszFile) : m_hModule(LoadLibraryW(InterfacePath(pszFile).c_str())) {}
    bool IsLoaded() const { return m_hModule != nullptr; }
    template <typename T> T Bind(const char* pszName) const {
        return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(m_hModule, pszName)));
    }
    int Read(const char* pszID, char cMode, std::string* pValue) const {
        char request[61] = {};
        strcpy(request, pszID);
        request[50] = cMode;
        char answer[71];
        int n = Bind<PFN_ReadModuleData>("ReadModuleData")(request, answer);
        if (pValue)
            *pValue = n == 0 ? std::string(answer) : std::string();
        return n;
    }

private:
    HMODULE m_hModule;
};

const char* const g_commonExports[] = {
    "InitModule",     "CloseModule",       "GetModuleState", "GetElementName", "GetElementAttribute",
    "ReadModuleData", "ReadModuleHisData", "StartWork",      "StopWork",       "dev_ResetData"};
const char* const g_sensorExports[] = {"dev_SendCommand", "dev_ReadDevData", "dev_ReadDevData_Pluse",
                                       "dev_ReadAVDevData"};

TEST(ModuleDllTest, EveryExportBindsByItsBareName) {
    for (const char* pszFile : {"halvstep.dll", "halvair.dll", "halvmix.dll"}) {
        CModuleDll dll(pszFile);
        ASSERT_TRUE(dll.IsLoaded()) << pszFile;
        for (const char* pszName : g_commonExports)
            EXPECT_NE(nullptr, dll.Bind<void*>(pszName)) << pszFile << " " << pszName;
        bool bSensor = strcmp(pszFile, "halvstep.dll") != 0;
        for (const char* pszName : g_sensorExports)
            EXPECT_EQ(bSensor, dll.Bind<void*>(pszName) != nullptr) << pszFile << " " << pszName;
    }
}

TEST(ModuleDllTest, HalvmixAnswersLatestValuesAveragesAndPulseFromItsReports) {
    CModuleDll dll("halvmix.dll");
    ASSERT_TRUE(dll.IsLoaded());
    char out[32] = "";
    EXPECT_EQ(0, dll.Bind<PFN_GetElementAttribute>("GetElementAttribute")("pulse", 2, out));
    EXPECT_STREQ("-1", out);
    EXPECT_EQ(0, dll.Bind<PFN_GetModuleState>("GetModuleState")());
    ASSERT_EQ(0, dll.Bind<PFN_InitModule>("InitModule")());
    EXPECT_EQ(MODULE_STATE_INIT, dll.Bind<PFN_GetModuleState>("GetModuleState")());
    EXPECT_EQ(0, dll.Bind<PFN_InitModule>("InitModule")());
    struSimEnvReading reading;
    reading.temperatureTenths = 235;
    reading.humidity = 45;
    reading.airQuality = 400;
    reading.pulse = 72;
    reading.bPulseValid = true;
    for (int i = 0; i < 3; ++i)
        World()->sim.QueueInput(World()->nMix, CSimEnvSensor::MakeReport(reading));
    ASSERT_TRUE(WaitFor([&] { return dll.Read("devTemperature", '1', nullptr) == 0; }));
    std::string strValue;
    EXPECT_EQ(0, dll.Read("devTemperature", '1', &strValue));
    EXPECT_EQ("23", strValue);
    EXPECT_EQ(0, dll.Read("devHumidity", '2', &strValue));
    EXPECT_EQ("45", strValue);
    EXPECT_EQ(0, dll.Read("devAirQuality", '2', &strValue));
    EXPECT_EQ("400", strValue);
    EXPECT_EQ(0, dll.Read("pulse", '1', &strValue));
    EXPECT_EQ("72", strValue);
    EXPECT_EQ(-1, dll.Read("devHumidity", '3', &strValue));
    int v[5];
    EXPECT_EQ(0, dll.Bind<PFN_dev_ReadAVDevData>("dev_ReadAVDevData")(&v[0], &v[1], &v[2], &v[3], &v[4]));
    EXPECT_EQ(23, v[0]);
    CSimEnvSensor::EchoCommands(World()->sim, World()->nMix);
    EXPECT_EQ(0, dll.Bind<PFN_StartWork>("StartWork")("pulse"));
    EXPECT_EQ(0, dll.Bind<PFN_StopWork>("StopWork")("pulse"));
    auto writes = World()->sim.TakeWrites(World()->nMix);
    ASSERT_EQ(2u, writes.size());
    EXPECT_EQ(113, writes[0][7]);
    EXPECT_EQ(114, writes[1][7]);
}

TEST(ModuleDllTest, HalvairAnswersFromItsRing) {
    CModuleDll dll("halvair.dll");
    ASSERT_TRUE(dll.IsLoaded());
    char out[32] = "untouched";
    EXPECT_EQ(-1, dll.Bind<PFN_GetElementAttribute>("GetElementAttribute")("pulse", 2, out));
    EXPECT_EQ(NODATA_VALUE, dll.Read("devHumidity", '2', nullptr));
    ASSERT_EQ(0, dll.Bind<PFN_InitModule>("InitModule")());
    struSimEnvReading reading;
    reading.type = 0x01;
    reading.temperatureTenths = -10;
    reading.humidity = 61;
    reading.airQuality = 1200;
    World()->sim.QueueInput(World()->nAir, CSimEnvSensor::MakeReport(reading));
    ASSERT_TRUE(WaitFor([&] { return dll.Read("devHumidity", '1', nullptr) == 0; }));
    std::string strValue;
    dll.Read("devTemperature", '2', &strValue);
    EXPECT_EQ("-1", strValue);
    dll.Read("devAirQuality", '1', &strValue);
    EXPECT_EQ("1200", strValue);
    char cValid = 0, cStatus = 'x';
    int nPulse = 0;
    EXPECT_EQ(0, dll.Bind<PFN_dev_ReadDevData_Pluse>("dev_ReadDevData_Pluse")(&cValid, &cStatus, &nPulse));
    EXPECT_EQ('0', cValid);
    EXPECT_EQ(0, dll.Bind<PFN_ReadModuleHisData>("ReadModuleHisData")("devHumidity", "", out, 32));
}

TEST(ModuleDllTest, HalvstepAnswersItsDaysAsHistoryAndTodayAsTheLatestValue) {
    CModuleDll dll("halvstep.dll");
    ASSERT_TRUE(dll.IsLoaded());
    SYSTEMTIME today = {2010, 6, 0, 20, 8, 30, 0, 0};
    World()->clock.SetLocalTime(today);
    World()->pedometer.SetDay(0, {2010, 6, 20, 4321, 210, 75});
    World()->pedometer.SetDay(1, {2010, 6, 18, 1234, 99, 30});
    ASSERT_EQ(0, dll.Bind<PFN_InitModule>("InitModule")());
    char history[10240];
    EXPECT_EQ(2, dll.Bind<PFN_ReadModuleHisData>("ReadModuleHisData")("pedoNumberOfSteps", "", history,
                                                                      sizeof history));
    EXPECT_STREQ("2010-06-18|1234|2010-06-18|`2010-06-20|4321|2010-06-20|`", history);
    std::string strValue;
    EXPECT_EQ(0, dll.Read("pedoCalorieExpenditure", '1', &strValue));
    EXPECT_EQ("210", strValue);
    EXPECT_EQ(0, dll.Read("pedoTime", '2', &strValue));
    EXPECT_EQ("75", strValue);
    EXPECT_EQ(0, dll.Bind<PFN_StartWork>("StartWork")("pedoNumberOfSteps"));
}

TEST(ModuleDllTest, TheProgramExportsNoTestSeam) {
    std::ifstream program(std::string(HALVORA_DIST_DIR) + "/halvora.exe", std::ios::binary);
    if (!program)
        GTEST_SKIP() << "halvora.exe not built";
    std::string strImage((std::istreambuf_iterator<char>(program)), std::istreambuf_iterator<char>());
    EXPECT_EQ(std::string::npos, strImage.find(MODULE_TEST_SEAM_PROVIDER));
}

// The DLLs link the runtime statically: they import system libraries only.
TEST(ModuleDllTest, ModulesImportOnlySystemLibraries) {
    const std::string allowed[] = {"kernel32.dll", "msvcrt.dll",   "hid.dll",  "setupapi.dll",
                                   "user32.dll",   "advapi32.dll", "ntdll.dll"};
    for (const char* pszFile : {"halvstep.dll", "halvair.dll", "halvmix.dll"}) {
        HMODULE hModule = LoadLibraryW(InterfacePath(pszFile).c_str());
        ASSERT_NE(nullptr, hModule) << pszFile;
        auto* pBase = reinterpret_cast<const BYTE*>(hModule);
        auto* pDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(pBase);
        auto* pNt = reinterpret_cast<const IMAGE_NT_HEADERS*>(pBase + pDos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& imports = pNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        ASSERT_NE(0u, imports.VirtualAddress) << pszFile;
        int nLibraries = 0;
        for (auto* pImport = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(pBase + imports.VirtualAddress);
             pImport->Name; ++pImport, ++nLibraries) {
            std::string strName(reinterpret_cast<const char*>(pBase + pImport->Name));
            for (char& c : strName)
                c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
            EXPECT_NE(std::end(allowed), std::find(std::begin(allowed), std::end(allowed), strName))
                << pszFile << " imports " << strName;
        }
        EXPECT_GT(nLibraries, 0) << pszFile;
        FreeLibrary(hModule);
    }
}

} // namespace
