// CEnvSensorModule: the environment sensor module, built in two
// configurations: halvmix (temperature, humidity, air quality and pulse;
// commands to the device) and halvair (the reduced sensor). A reading thread
// keeps opening the device, decodes its 64-byte reports into the latest values
// and adds them to a ring of 20 entries (halvmix every 30 s, halvair after each
// read, which it makes every 30 s); the module interface answers from the ring
// and from the latest pulse.
//
// Threads: the program calls in from several threads while the reading
// thread runs. The device lock guards the device for a whole exchange (one
// report read of the reading thread, up to 1.5 s; a command with all its echo
// reads). The values lock guards the latest values and the ring, which callers
// get as copies; it is held only for moments, so a caller of a cached value
// never waits for device I/O. Lock order: device, then values. The busy mark
// makes the reading thread step aside while a command is under way.
#pragma once

#include "modules/shared/HIDClass.h"
#include "modules/shared/ModuleInterface.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

enum EEnvSensorKind { ENV_SENSOR_AIR, ENV_SENSOR_MIX };

struct struElementAttribute;

// What differs between the two configurations of the module, described
// once per kind (EnvSensorModule.cpp holds the two descriptions).
struct struEnvSensorKind {
    int nVendorID;
    int nProductID;
    int nElementName;       // GetElementName's answer
    DWORD nNoDeviceSleepMs; // the reading thread's wait while no device answers
    bool bPacedPasses;      // a read pass only once a period (halvair), else every
                            // pass reads and a ring entry is made once a period
    bool bBinaryTenths;     // a binary report's temperature stays in tenths
    int nResetValue;        // the latest values after a reset, and ResetData's answer
    int nNoAverageResult;   // ReadAVDevData's answer while the ring is empty
    bool bPulseElement;     // "pulse" is read by the pulse rule in any mode and has commands
    const struElementAttribute* pElements;
    int nElements;
};

#define DEV_CMD_PULSE_START 113
#define DEV_CMD_PULSE_STOP 114
#define DEV_RING_SIZE 20
#define DEV_REPORT_SIZE 64

// One ring entry; tick 0 = never written.
struct struDevData {
    uint64_t tick;
    int temperature;
    int value2;
    int humidity;
    int value4;
    int airQuality;
};

// The latest values decoded from the device's reports.
struct struDevLatest {
    int reportNo;
    int temperature;
    int value2;
    int humidity;
    int value4;
    int airQuality;
    char flagA;      // '0' / '1', ' ' before the first report
    char pulseValid; // '0' / '1', ' ' after a reset
    int pulse;
};

class CEnvSensorModule {
public:
    explicit CEnvSensorModule(EEnvSensorKind kind);
    ~CEnvSensorModule();
    CEnvSensorModule(const CEnvSensorModule&) = delete;
    CEnvSensorModule& operator=(const CEnvSensorModule&) = delete;

    // Prepares the module once and starts the reading thread (unless told not
    // to: tests then drive RunOnce). 0 ok, -1 thread not started, -3 no memory.
    int InitModule(bool bStartThread = true);
    int GetModuleState() const { return m_nState.load(); }
    int GetElementName() const { return m_kind.nElementName; }
    int GetElementAttribute(const char* pszElementID, int nAttribute, char* pszOut) const;
    int ReadModuleData(const char* pRequest, char* pAnswer);
    int StartWork(const char* pszElementID);
    int StopWork(const char* pszElementID);

    int ResetData();
    int SendCommand(BYTE nCommand);
    int ReadDevData(int* pTemperature, int* pValue2, int* pHumidity, int* pValue4, int* pAirQuality);
    int ReadDevDataPluse(char* pValid, char* pStatus, int* pPulse);
    int ReadAVDevData(int* pTemperature, int* pValue2, int* pHumidity, int* pValue4, int* pAirQuality);

    // One pass of the reading thread; answers how long to sleep before the next.
    DWORD RunOnce();
    // Decodes one report's 64 payload bytes into the latest values.
    void ParseReport(const BYTE* pReport);

    // For tests: copies of the state the exports answer from.
    struDevLatest GetLatest();
    void GetRing(int* pStored, int* pNewest);
    CHIDClass* GetHIDClass() { return m_pHIDClass.get(); }

private:
    int StartDevReadThread();
    void DevReadThreadProc();
    bool ReadOneReport(bool bAddEntry);
    void DecodeReport(const BYTE* pReport);
    void AddRingEntry();
    bool PulseValue(int* pValue);

    const struEnvSensorKind& m_kind;
    std::mutex m_initLock;
    std::mutex m_deviceLock; // device exchanges and the command sequence
    std::mutex m_valuesLock; // the latest values and the ring
    std::unique_ptr<CHIDClass> m_pHIDClass;
    std::vector<struDevData> m_ring;
    int m_nStored = 0;
    int m_nNewest = -1;
    struDevLatest m_latest{};
    bool m_bHaveReading = false; // the latest values come from a report, not a reset
    uint32_t m_nSequence = 0;
    bool m_bPassedOnce = false; // a read pass (halvair) or ring entry (halvmix) was made
    uint64_t m_nLastPassTick = 0;
    std::atomic<int> m_nState{0};
    std::atomic<bool> m_bBusy{false};
    std::atomic<bool> m_bRun{false};
    std::thread m_thread;
};
