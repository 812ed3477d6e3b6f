// CSimPedometer: the pedometer as a simulated device. Holds the device memory
// with its eight day records (three 8-byte blocks each, packed BCD) and
// answers each block-read command with the block, as the real firmware does.
#pragma once

#include "tools/devsim/SimHidBackend.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>

// One day as the pedometer stores it.
struct struSimPedoDay {
    int year; // 2000 to 2099
    int month;
    int day;
    int steps;      // 0 to 9999
    int calories;   // 0 to 9999
    int activeTime; // 0 to 9999
};

class CSimPedometer {
public:
    static const int REPORT_LENGTH = 9; // with the report-id byte

    // Adds the pedometer interface (vendor 0x1130, product 0x0202) and answers its commands.
    CSimPedometer(CSimHidBackend& backend, const std::wstring& strPath);
    int Device() const { return m_nDevice; }

    // Memory address of block nBlock (0 to 2) of day slot nSlot (0 to 7).
    static WORD BlockAddress(int nSlot, int nBlock);
    void SetDay(int nSlot, const struSimPedoDay& day);
    // Writes a 24-byte record as it stands (for damaged records).
    void SetRecord(int nSlot, const std::array<BYTE, 24>& record);
    void ClearDays();
    // Stops (or resumes) answering block reads.
    void SetSilent(bool bSilent);
    int RequestCount();

private:
    struct struState {
        std::mutex lock;
        std::map<WORD, std::array<BYTE, 8>> memory;
        bool bSilent = false;
        int nRequests = 0;
    };
    CSimHidBackend& m_backend;
    int m_nDevice;
    std::shared_ptr<struState> m_pState;
};
