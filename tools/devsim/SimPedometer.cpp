// The simulated pedometer; see SimPedometer.h.
#include "tools/devsim/SimPedometer.h"

namespace {

// The firmware's block addresses, day by day.
const WORD g_blockAddresses[8][3] = {
    {0x9000, 0x9800, 0xA000}, {0xB000, 0xB800, 0xC000}, {0xD000, 0xD800, 0xE000}, {0xF000, 0xF800, 0x0001},
    {0x1001, 0x1801, 0x2001}, {0x3001, 0x3801, 0x4001}, {0x5001, 0x5801, 0x6001}, {0x7001, 0x7801, 0x8001},
};

BYTE Bcd(int n) {
    return static_cast<BYTE>(((n / 10) % 10) << 4 | (n % 10));
}

void PutBcd4(std::array<BYTE, 24>& record, int nAt, int nValue) {
    record[nAt] = Bcd(nValue % 100);
    record[nAt + 1] = Bcd((nValue / 100) % 100);
}

} // namespace

CSimPedometer::CSimPedometer(CSimHidBackend& backend, const std::wstring& strPath)
    : m_backend(backend), m_pState(std::make_shared<struState>()) {
    m_nDevice = backend.AddDevice(strPath, 0x1130, 0x0202, REPORT_LENGTH, REPORT_LENGTH);
    std::shared_ptr<struState> pState = m_pState;
    CSimHidBackend* pBackend = &backend;
    int nDevice = m_nDevice;
    backend.SetResponder(nDevice, [pState, pBackend, nDevice](const std::vector<BYTE>& report) {
        // Report id, "USBC", address low and high, byte count, 0x01.
        if (report.size() < 9 || report[1] != 'U' || report[2] != 'S' || report[3] != 'B' || report[4] != 'C')
            return;
        WORD nAddress = static_cast<WORD>(report[5] | (report[6] << 8));
        std::array<BYTE, 8> block{};
        {
            std::lock_guard<std::mutex> lock(pState->lock);
            ++pState->nRequests;
            if (pState->bSilent)
                return;
            auto it = pState->memory.find(nAddress);
            if (it != pState->memory.end())
                block = it->second;
        }
        pBackend->QueueInput(nDevice, std::vector<BYTE>(block.begin(), block.end()));
    });
}

WORD CSimPedometer::BlockAddress(int nSlot, int nBlock) {
    return g_blockAddresses[nSlot][nBlock];
}

void CSimPedometer::SetDay(int nSlot, const struSimPedoDay& day) {
    std::array<BYTE, 24> record{};
    record[0] = Bcd(day.day);
    record[1] = Bcd(day.month);
    record[2] = Bcd(day.year - 2000);
    PutBcd4(record, 6, day.steps);
    PutBcd4(record, 15, day.calories);
    PutBcd4(record, 22, day.activeTime);
    SetRecord(nSlot, record);
}

void CSimPedometer::SetRecord(int nSlot, const std::array<BYTE, 24>& record) {
    std::lock_guard<std::mutex> lock(m_pState->lock);
    for (int nBlock = 0; nBlock < 3; ++nBlock) {
        std::array<BYTE, 8> block;
        for (int i = 0; i < 8; ++i)
            block[i] = record[nBlock * 8 + i];
        m_pState->memory[BlockAddress(nSlot, nBlock)] = block;
    }
}

void CSimPedometer::ClearDays() {
    std::lock_guard<std::mutex> lock(m_pState->lock);
    m_pState->memory.clear();
}

void CSimPedometer::SetSilent(bool bSilent) {
    std::lock_guard<std::mutex> lock(m_pState->lock);
    m_pState->bSilent = bSilent;
}

int CSimPedometer::RequestCount() {
    std::lock_guard<std::mutex> lock(m_pState->lock);
    return m_pState->nRequests;
}
