// The simulated environment sensor; see SimEnvSensor.h.
#include "tools/devsim/SimEnvSensor.h"

namespace {
void Put16(std::vector<BYTE>& report, int nAt, int nValue) {
    report[nAt] = static_cast<BYTE>(nValue & 0xFF);
    report[nAt + 1] = static_cast<BYTE>((nValue >> 8) & 0xFF);
}
} // namespace

int CSimEnvSensor::AddSensor(CSimHidBackend& backend, const std::wstring& strPath, int nVendorID,
                             int nProductID) {
    return backend.AddDevice(strPath, nVendorID, nProductID, REPORT_LENGTH, REPORT_LENGTH);
}

std::vector<BYTE> CSimEnvSensor::MakeReport(const struSimEnvReading& reading) {
    std::vector<BYTE> report(64, 0);
    report[0] = '$';
    report[1] = reading.type;
    for (int i = 0; i < 4; ++i)
        report[2 + i] = static_cast<BYTE>(reading.reportNo >> (8 * i));
    report[7] = static_cast<BYTE>((reading.bFlagA ? 0x04 : 0) | (reading.bPulseValid ? 0x08 : 0));
    for (int i = 0; i < 4; ++i)
        report[9 + i] = static_cast<BYTE>(reading.seconds >> (8 * i));
    Put16(report, 13,
          reading.temperatureTenths < 0 ? 65536 + reading.temperatureTenths : reading.temperatureTenths);
    if (reading.type == '1') {
        report[15] = static_cast<BYTE>(reading.humidity);
        Put16(report, 16, reading.airQuality);
        report[18] = static_cast<BYTE>(reading.pulse);
    } else {
        Put16(report, 15, reading.value2);
        report[17] = static_cast<BYTE>(reading.humidity);
        Put16(report, 18, reading.value4);
        Put16(report, 20, reading.airQuality);
    }
    return report;
}

void CSimEnvSensor::EchoCommands(CSimHidBackend& backend, int nDevice, bool bEcho) {
    if (!bEcho) {
        backend.SetResponder(nDevice, nullptr);
        return;
    }
    CSimHidBackend* pBackend = &backend;
    backend.SetResponder(nDevice, [pBackend, nDevice](const std::vector<BYTE>& report) {
        if (report.size() < 2)
            return;
        pBackend->QueueInput(nDevice, std::vector<BYTE>(report.begin() + 1, report.end()));
    });
}
