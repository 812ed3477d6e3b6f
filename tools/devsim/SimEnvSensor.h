// CSimEnvSensor: the environment sensor as a simulated device. Builds its
// 64-byte reports (both report types) from readings and confirms commands by
// echoing them, the way the real sensor's firmware does.
#pragma once

#include "tools/devsim/SimHidBackend.h"

#include <cstdint>
#include <vector>

// One reading as the sensor reports it.
struct struSimEnvReading {
    BYTE type = '1'; // '1' or 0x01
    uint32_t reportNo = 1;
    bool bFlagA = false;
    bool bPulseValid = false;
    int temperatureTenths = 0; // negative values are sent as 65536 + value
    int humidity = 0;
    int airQuality = 0;
    int pulse = 0;  // type '1' only
    int value2 = 0; // type 0x01 only
    int value4 = 0; // type 0x01 only
    uint32_t seconds = 0;
};

class CSimEnvSensor {
public:
    static const int REPORT_LENGTH = 65; // with the report-id byte

    // Adds a sensor interface with the given ids and the usual report lengths.
    static int AddSensor(CSimHidBackend& backend, const std::wstring& strPath, int nVendorID, int nProductID);
    // The 64 payload bytes of one report.
    static std::vector<BYTE> MakeReport(const struSimEnvReading& reading);
    // Makes the device confirm every command it receives (or stop doing so).
    static void EchoCommands(CSimHidBackend& backend, int nDevice, bool bEcho = true);
};
