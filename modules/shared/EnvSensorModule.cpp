// The environment sensor module; see EnvSensorModule.h.
#include "modules/shared/EnvSensorModule.h"

#include "modules/shared/ModuleClock.h"
#include "modules/shared/ModuleInterface.h"

#include <cstring>
#include <string>

namespace {

const struElementAttribute g_airElements[] = {
    {"devTemperature", {1, 1000, 100, 0, 0}},
    {"devHumidity", {1, 1000, 100, 0, 0}},
    {"devAirQuality", {1, 1000, 100, 0, 0}},
};
const struElementAttribute g_mixElements[] = {
    {"devTemperature", {1, 1000, 100, 0, 0}},
    {"devHumidity", {1, 1000, 100, 0, 0}},
    {"devAirQuality", {1, 1000, 100, 0, 0}},
    {"pulse", {-1, -1, 100, 0, 0}},
};

// Waits of the reading thread, in milliseconds.
const DWORD ENTRY_PERIOD_MS = 30000;
const DWORD NO_DEVICE_OBJECT_SLEEP_MS = 30000;
const DWORD MIX_NO_DEVICE_SLEEP_MS = 1000;
const DWORD AIR_NO_DEVICE_SLEEP_MS = 30000;
const DWORD BUSY_SLEEP_MS = 1000;
const DWORD FAILED_READ_SLEEP_MS = 1000;
const DWORD REPORT_TIMEOUT_MS = 1500;
const DWORD COMMAND_WRITE_TIMEOUT_MS = 100;
const DWORD COMMAND_ECHO_TIMEOUT_MS = 200;
const int REPORT_READ_TRIES = 3;
const int COMMAND_WRITE_TRIES = 10;
const int COMMAND_ECHO_READS = 30;
const int COMMAND_ECHO_BYTES = 7;

// The two configurations. A pulse counts only between these bounds, both
// excluded (30 < pulse < 300).
const int PULSE_ABOVE = 30;
const int PULSE_BELOW = 300;

const struEnvSensorKind g_kinds[] = {
    // halvair
    {0xFFFF, 0x0002, 37, AIR_NO_DEVICE_SLEEP_MS, true, false, 0, NODATA_VALUE, false, g_airElements, 3},
    // halvmix
    {0x1234, 0x1010, 50, MIX_NO_DEVICE_SLEEP_MS, false, true, NODATA_VALUE, -1, true, g_mixElements, 4},
};

bool PulseInRange(int nPulse) {
    return nPulse > PULSE_ABOVE && nPulse < PULSE_BELOW;
}

bool IsPulseID(const char* pszElementID) {
    return pszElementID && strcmp(pszElementID, "pulse") == 0;
}

const BYTE REPORT_START = '$';
const BYTE REPORT_TYPE_TEXT = '1';
const BYTE REPORT_TYPE_BINARY = 0x01;

int U16(const BYTE* p) {
    return p[0] | (p[1] << 8);
}
int U32(const BYTE* p) {
    return static_cast<int>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                            (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// Tenths of a degree; 10000 and above stand for negative values.
int TemperatureTenths(const BYTE* p) {
    int x = U16(p);
    return x >= 10000 ? -(65536 - x) : x;
}

// Clears the busy mark when a command ends, on every path.
struct CBusyMark {
    explicit CBusyMark(std::atomic<bool>& bBusy) : m_bBusy(bBusy) { m_bBusy = true; }
    ~CBusyMark() { m_bBusy = false; }
    std::atomic<bool>& m_bBusy;
};

} // namespace

CEnvSensorModule::CEnvSensorModule(EEnvSensorKind kind) : m_kind(g_kinds[kind]) {}

CEnvSensorModule::~CEnvSensorModule() {
    m_bRun = false;
    if (m_thread.joinable())
        m_thread.join();
}

int CEnvSensorModule::InitModule(bool bStartThread) {
    std::lock_guard<std::mutex> initLock(m_initLock);
    if (m_nState == MODULE_STATE_INIT)
        return 0;
    {
        std::lock_guard<std::mutex> lock(m_valuesLock);
        if (m_ring.empty()) {
            try {
                m_ring.assign(DEV_RING_SIZE, struDevData{});
            } catch (const std::bad_alloc&) {
                return -1;
            }
            m_nStored = 0;
            m_nNewest = -1;
        }
    }
    ResetData();
    if (!m_pHIDClass) {
        m_pHIDClass.reset(new (std::nothrow) CHIDClass(m_kind.nProductID, m_kind.nVendorID));
        if (!m_pHIDClass) {
            std::lock_guard<std::mutex> lock(m_valuesLock);
            std::vector<struDevData>().swap(m_ring);
            return -3;
        }
    }
    if (bStartThread && StartDevReadThread() != 0)
        return -1;
    // Only a module whose thread runs counts as prepared, so a failed start is retried.
    m_nState = MODULE_STATE_INIT;
    return 0;
}

int CEnvSensorModule::StartDevReadThread() {
    if (m_thread.joinable())
        return 0;
    m_bRun = true;
    try {
        m_thread = std::thread(&CEnvSensorModule::DevReadThreadProc, this);
    } catch (...) {
        m_bRun = false;
        return -1;
    }
    return 0;
}

void CEnvSensorModule::DevReadThreadProc() {
    try {
        while (m_bRun) {
            DWORD nSleepMs = RunOnce();
            if (nSleepMs && m_bRun)
                GetModuleClock()->SleepMs(nSleepMs);
        }
    } catch (...) {
        // A failure inside a pass ends the thread; the values stay as they were.
    }
}

DWORD CEnvSensorModule::RunOnce() {
    if (!m_pHIDClass)
        return NO_DEVICE_OBJECT_SLEEP_MS;
    {
        std::lock_guard<std::mutex> lock(m_deviceLock);
        if (!m_pHIDClass->OpenDevice())
            return m_kind.nNoDeviceSleepMs;
    }
    if (m_bBusy)
        return BUSY_SLEEP_MS;
    uint64_t nNow = GetModuleClock()->Tick64();
    bool bAddEntry = true;
    if (m_kind.bPacedPasses) {
        if (m_bPassedOnce && nNow - m_nLastPassTick < ENTRY_PERIOD_MS)
            return ENTRY_PERIOD_MS;
        m_bPassedOnce = true;
        m_nLastPassTick = nNow;
    } else {
        bAddEntry = !m_bPassedOnce || nNow - m_nLastPassTick >= ENTRY_PERIOD_MS;
    }
    for (int i = 0; i < REPORT_READ_TRIES; ++i) {
        if (ReadOneReport(bAddEntry))
            return 0;
    }
    // Failed reads end at once when the device errors; pausing keeps such a
    // device from turning the thread into a busy loop.
    return FAILED_READ_SLEEP_MS;
}

// One report read under the device lock, then its values under the values
// lock (never the other way round); a new ring entry when due and there is a
// reading to store. A caller of the cached values never waits for the read.
bool CEnvSensorModule::ReadOneReport(bool bAddEntry) {
    BYTE report[DEV_REPORT_SIZE];
    {
        std::lock_guard<std::mutex> device(m_deviceLock);
        if (m_pHIDClass->ReadReport(report, DEV_REPORT_SIZE, REPORT_TIMEOUT_MS) <= 0)
            return false;
    }
    std::lock_guard<std::mutex> lock(m_valuesLock);
    DecodeReport(report);
    if (bAddEntry && m_bHaveReading) {
        AddRingEntry();
        if (!m_kind.bPacedPasses) {
            m_bPassedOnce = true;
            m_nLastPassTick = GetModuleClock()->Tick64();
        }
    }
    return true;
}

void CEnvSensorModule::ParseReport(const BYTE* pReport) {
    std::lock_guard<std::mutex> lock(m_valuesLock);
    DecodeReport(pReport);
}

// Called with the values lock held. A report of another start byte or type
// changes nothing.
void CEnvSensorModule::DecodeReport(const BYTE* p) {
    if (p[0] != REPORT_START || (p[1] != REPORT_TYPE_TEXT && p[1] != REPORT_TYPE_BINARY))
        return;
    m_latest.reportNo = U32(p + 2);
    m_latest.flagA = (p[7] & 0x04) ? '1' : '0';
    m_latest.pulseValid = (p[7] & 0x08) ? '1' : '0';
    int nTenths = TemperatureTenths(p + 13);
    if (p[1] == REPORT_TYPE_TEXT) {
        m_latest.temperature = nTenths / 10;
        m_latest.humidity = p[15];
        m_latest.airQuality = U16(p + 16);
        m_latest.pulse = p[18];
    } else {
        m_latest.temperature = m_kind.bBinaryTenths ? nTenths : nTenths / 10;
        m_latest.value2 = U16(p + 15);
        m_latest.humidity = p[17];
        m_latest.value4 = U16(p + 18);
        m_latest.airQuality = U16(p + 20);
    }
    m_bHaveReading = true;
}

// Called with the values lock held.
void CEnvSensorModule::AddRingEntry() {
    if (m_nStored < DEV_RING_SIZE)
        ++m_nStored;
    m_nNewest = (m_nNewest + 1) % DEV_RING_SIZE;
    struDevData& entry = m_ring[m_nNewest];
    entry.tick = GetModuleClock()->Tick64();
    entry.temperature = m_latest.temperature;
    entry.value2 = m_latest.value2;
    entry.humidity = m_latest.humidity;
    entry.value4 = m_latest.value4;
    entry.airQuality = m_latest.airQuality;
}

int CEnvSensorModule::ResetData() {
    std::lock_guard<std::mutex> lock(m_valuesLock);
    int nReset = m_kind.nResetValue;
    m_latest.reportNo = 0;
    m_latest.temperature = m_latest.value2 = m_latest.humidity = m_latest.value4 = m_latest.airQuality =
        nReset;
    m_latest.pulse = nReset;
    m_latest.flagA = ' ';
    m_latest.pulseValid = ' ';
    m_bHaveReading = false;
    return m_kind.nResetValue;
}

int CEnvSensorModule::SendCommand(BYTE nCommand) {
    if (!m_pHIDClass)
        return -1;
    CBusyMark busy(m_bBusy);
    std::lock_guard<std::mutex> lock(m_deviceLock);
    if (!m_pHIDClass->OpenDevice())
        return -1;
    BYTE command[DEV_REPORT_SIZE] = {};
    uint32_t nSequence = ++m_nSequence;
    command[0] = '&';
    command[1] = '1';
    for (int i = 0; i < 4; ++i)
        command[2 + i] = static_cast<BYTE>(nSequence >> (8 * i));
    command[6] = nCommand;
    unsigned nSum = 0;
    for (int i = 0; i < 7; ++i)
        nSum += command[i];
    command[7] = static_cast<BYTE>(nSum);
    command[8] = '&';
    bool bWritten = false;
    for (int i = 0; i < COMMAND_WRITE_TRIES && !bWritten; ++i)
        bWritten = m_pHIDClass->WriteReport(command, DEV_REPORT_SIZE, COMMAND_WRITE_TIMEOUT_MS) == 1;
    if (!bWritten)
        return -1;
    BYTE echo[DEV_REPORT_SIZE];
    for (int i = 0; i < COMMAND_ECHO_READS; ++i) {
        if (m_pHIDClass->ReadReport(echo, DEV_REPORT_SIZE, COMMAND_ECHO_TIMEOUT_MS) > 0 &&
            memcmp(echo, command, COMMAND_ECHO_BYTES) == 0)
            return 0;
    }
    return -2;
}

int CEnvSensorModule::ReadDevData(int* pTemperature, int* pValue2, int* pHumidity, int* pValue4,
                                  int* pAirQuality) {
    if (!pTemperature || !pValue2 || !pHumidity || !pValue4 || !pAirQuality)
        return -1;
    std::lock_guard<std::mutex> lock(m_valuesLock);
    if (m_nNewest < 0 || m_ring.empty())
        return -1;
    const struDevData& entry = m_ring[m_nNewest];
    *pTemperature = entry.temperature;
    *pValue2 = entry.value2;
    *pHumidity = entry.humidity;
    *pValue4 = entry.value4;
    *pAirQuality = entry.airQuality;
    return 0;
}

int CEnvSensorModule::ReadAVDevData(int* pTemperature, int* pValue2, int* pHumidity, int* pValue4,
                                    int* pAirQuality) {
    if (!pTemperature || !pValue2 || !pHumidity || !pValue4 || !pAirQuality)
        return -1;
    std::lock_guard<std::mutex> lock(m_valuesLock);
    if (m_nStored <= 0) {
        *pTemperature = *pValue2 = *pHumidity = *pValue4 = *pAirQuality = NODATA_VALUE;
        return m_kind.nNoAverageResult;
    }
    int64_t sum[5] = {};
    for (int i = 0; i < m_nStored; ++i) {
        const struDevData& entry = m_ring[i];
        sum[0] += entry.temperature;
        sum[1] += entry.value2;
        sum[2] += entry.humidity;
        sum[3] += entry.value4;
        sum[4] += entry.airQuality;
    }
    int* outputs[5] = {pTemperature, pValue2, pHumidity, pValue4, pAirQuality};
    for (int i = 0; i < 5; ++i)
        *outputs[i] = static_cast<int>(sum[i] / m_nStored);
    return 0;
}

int CEnvSensorModule::ReadDevDataPluse(char* pValid, char* pStatus, int* pPulse) {
    if (!pValid || !pStatus || !pPulse)
        return -1;
    std::lock_guard<std::mutex> lock(m_valuesLock);
    *pValid = m_latest.pulseValid;
    if (m_latest.pulseValid != '\0' && PulseInRange(m_latest.pulse)) {
        *pStatus = '1';
        *pPulse = m_latest.pulse;
    }
    return 0;
}

// The pulse is a value while its mark is '1' (or no report came since the
// reset) and it lies in the range a pulse can have (PulseInRange, the same
// range dev_ReadDevData_Pluse applies under its own mark rule).
bool CEnvSensorModule::PulseValue(int* pValue) {
    std::lock_guard<std::mutex> lock(m_valuesLock);
    if (m_latest.pulseValid != '1' && m_latest.pulseValid != ' ')
        return false;
    if (!PulseInRange(m_latest.pulse))
        return false;
    *pValue = m_latest.pulse;
    return true;
}

int CEnvSensorModule::ReadModuleData(const char* pRequest, char* pAnswer) {
    if (!pRequest || !pAnswer)
        return -1;
    std::string strID;
    char cMode = 0;
    if (!ParseModuleRequest(pRequest, &strID, &cMode))
        return -1;
    int nValue = 0;
    if (m_kind.bPulseElement && strID == "pulse") {
        if (!PulseValue(&nValue))
            return -1;
    } else {
        int values[5];
        int nResult;
        if (cMode == MODULE_MODE_LATEST)
            nResult = ReadDevData(&values[0], &values[1], &values[2], &values[3], &values[4]);
        else if (cMode == MODULE_MODE_AVERAGE)
            nResult = ReadAVDevData(&values[0], &values[1], &values[2], &values[3], &values[4]);
        else
            return -1;
        if (nResult < 0)
            return nResult;
        if (strID == "devTemperature")
            nValue = values[0];
        else if (strID == "devHumidity")
            nValue = values[2];
        else if (strID == "devAirQuality")
            nValue = values[4];
        else if (strID != "pulse" || !PulseValue(&nValue))
            return -1;
    }
    WriteModuleAnswer(pAnswer, nValue, SecondsSince1970());
    return 0;
}

int CEnvSensorModule::GetElementAttribute(const char* pszElementID, int nAttribute, char* pszOut) const {
    return GetTableAttribute(m_kind.pElements, m_kind.nElements, pszElementID, nAttribute, pszOut);
}

int CEnvSensorModule::StartWork(const char* pszElementID) {
    if (!m_kind.bPulseElement || !IsPulseID(pszElementID))
        return 0;
    return SendCommand(DEV_CMD_PULSE_START);
}

int CEnvSensorModule::StopWork(const char* pszElementID) {
    if (!m_kind.bPulseElement || !IsPulseID(pszElementID))
        return 0;
    return SendCommand(DEV_CMD_PULSE_STOP);
}

struDevLatest CEnvSensorModule::GetLatest() {
    std::lock_guard<std::mutex> lock(m_valuesLock);
    return m_latest;
}

void CEnvSensorModule::GetRing(int* pStored, int* pNewest) {
    std::lock_guard<std::mutex> lock(m_valuesLock);
    *pStored = m_nStored;
    *pNewest = m_nNewest;
}
