// The simulated HID devices; see SimHidBackend.h.
#include "tools/devsim/SimHidBackend.h"

#include "core/Clock.h"

#include <algorithm>
#include <cstring>

namespace {
// The longest a wait sleeps between two looks at its transfer.
const uint64_t WAIT_SLICE_MS = 10;
} // namespace

int CSimHidBackend::AddDevice(const std::wstring& strPath, int nVendorID, int nProductID, int nInputLength,
                              int nOutputLength) {
    std::lock_guard<std::mutex> lock(m_lock);
    struDevice device;
    device.strPath = strPath;
    device.nVendorID = nVendorID;
    device.nProductID = nProductID;
    device.nInputLength = nInputLength;
    device.nOutputLength = nOutputLength;
    m_devices.push_back(device);
    return static_cast<int>(m_devices.size()) - 1;
}

void CSimHidBackend::Plug(int nDevice) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_devices.at(nDevice).bPresent = true;
}

void CSimHidBackend::Unplug(int nDevice) {
    std::lock_guard<std::mutex> lock(m_lock);
    struDevice& device = m_devices.at(nDevice);
    device.bPresent = false;
    ++device.nGeneration;
}

void CSimHidBackend::QueueInput(int nDevice, const std::vector<BYTE>& payload) {
    std::lock_guard<std::mutex> lock(m_lock);
    struDevice& device = m_devices.at(nDevice);
    std::vector<BYTE> report(1, 0);
    report.insert(report.end(), payload.begin(), payload.end());
    report.resize(std::max(device.nInputLength, 0));
    device.input.push_back(report);
}

void CSimHidBackend::ClearInput(int nDevice) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_devices.at(nDevice).input.clear();
}

void CSimHidBackend::SetResponder(int nDevice, Responder responder) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_devices.at(nDevice).responder = responder;
}

void CSimHidBackend::SetFaults(int nDevice, const struSimFaults& faults) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_devices.at(nDevice).faults = faults;
}

size_t CSimHidBackend::PendingInput(int nDevice) {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_devices.at(nDevice).input.size();
}

std::vector<std::vector<BYTE>> CSimHidBackend::TakeWrites(int nDevice) {
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<std::vector<BYTE>> writes;
    writes.swap(m_devices.at(nDevice).writes);
    return writes;
}

int CSimHidBackend::OpenHandleCount() {
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<int>(m_handles.size());
}

int CSimHidBackend::OpenCount(int nDevice) {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_devices.at(nDevice).nOpens;
}

int CSimHidBackend::CancelCount() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_nCancels;
}

std::vector<std::wstring> CSimHidBackend::ListInterfaces() {
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<std::wstring> paths;
    for (const struDevice& device : m_devices)
        if (device.bPresent)
            paths.push_back(device.strPath);
    return paths;
}

HANDLE CSimHidBackend::OpenInterface(const std::wstring& strPath, DWORD dwAccess) {
    std::lock_guard<std::mutex> lock(m_lock);
    for (size_t i = 0; i < m_devices.size(); ++i) {
        struDevice& device = m_devices[i];
        if (!device.bPresent || device.strPath != strPath)
            continue;
        if (device.faults.bOpenFails)
            return INVALID_HANDLE_VALUE;
        HANDLE h = reinterpret_cast<HANDLE>(m_nNextHandle);
        m_nNextHandle += 4;
        struHandle handle;
        handle.nDevice = static_cast<int>(i);
        handle.nGeneration = device.nGeneration;
        handle.dwAccess = dwAccess;
        m_handles[h] = handle;
        ++device.nOpens;
        return h;
    }
    return INVALID_HANDLE_VALUE;
}

void CSimHidBackend::CloseInterface(HANDLE hDevice) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_handles.erase(hDevice);
}

CSimHidBackend::struHandle* CSimHidBackend::FindHandle(HANDLE h) {
    auto it = m_handles.find(h);
    return it == m_handles.end() ? nullptr : &it->second;
}

CSimHidBackend::struDevice* CSimHidBackend::LiveDevice(const struHandle& handle) {
    struDevice& device = m_devices[handle.nDevice];
    return device.bPresent && device.nGeneration == handle.nGeneration ? &device : nullptr;
}

bool CSimHidBackend::GetAttributes(HANDLE hDevice, USHORT* pVendorID, USHORT* pProductID) {
    std::lock_guard<std::mutex> lock(m_lock);
    struHandle* pHandle = FindHandle(hDevice);
    struDevice* pDevice = pHandle ? LiveDevice(*pHandle) : nullptr;
    if (!pDevice || pDevice->faults.bAttributesFail)
        return false;
    *pVendorID = static_cast<USHORT>(pDevice->nVendorID);
    *pProductID = static_cast<USHORT>(pDevice->nProductID);
    return true;
}

bool CSimHidBackend::GetReportLengths(HANDLE hDevice, USHORT* pInputLength, USHORT* pOutputLength) {
    std::lock_guard<std::mutex> lock(m_lock);
    struHandle* pHandle = FindHandle(hDevice);
    struDevice* pDevice = pHandle ? LiveDevice(*pHandle) : nullptr;
    if (!pDevice)
        return false;
    *pInputLength = static_cast<USHORT>(pDevice->nInputLength);
    *pOutputLength = static_cast<USHORT>(pDevice->nOutputLength);
    return true;
}

EHidIo CSimHidBackend::StartTransfer(HANDLE hFile, bool bRead, BYTE* pBuffer, const BYTE* pData, DWORD n) {
    std::lock_guard<std::mutex> lock(m_lock);
    struHandle* pHandle = FindHandle(hFile);
    struDevice* pDevice = pHandle ? LiveDevice(*pHandle) : nullptr;
    if (!pDevice || pHandle->bPending)
        return HID_IO_FAILED;
    if (!(pHandle->dwAccess & (bRead ? GENERIC_READ : GENERIC_WRITE)))
        return HID_IO_FAILED;
    if (bRead ? pDevice->faults.bReadStartFails : pDevice->faults.bWriteStartFails)
        return HID_IO_FAILED;
    pHandle->bPending = true;
    pHandle->bRead = bRead;
    pHandle->pBuffer = pBuffer;
    pHandle->nLength = n;
    if (!bRead)
        pHandle->writeData.assign(pData, pData + n);
    return HID_IO_STARTED;
}

EHidIo CSimHidBackend::StartRead(HANDLE hRead, BYTE* pBuffer, DWORD n, OVERLAPPED*) {
    return StartTransfer(hRead, true, pBuffer, nullptr, n);
}

EHidIo CSimHidBackend::StartWrite(HANDLE hWrite, const BYTE* pBuffer, DWORD n, OVERLAPPED*) {
    return StartTransfer(hWrite, false, nullptr, pBuffer, n);
}

// One look at a pending transfer, under the lock.
CSimHidBackend::EStep CSimHidBackend::StepTransfer(HANDLE hFile, DWORD* pBytes, std::vector<BYTE>* pWritten,
                                                   Responder* pResponder) {
    std::lock_guard<std::mutex> lock(m_lock);
    struHandle* pHandle = FindHandle(hFile);
    if (!pHandle || !pHandle->bPending)
        return STEP_FAILED;
    struDevice* pDevice = LiveDevice(*pHandle);
    struSimFaults* pFaults = pDevice ? &pDevice->faults : nullptr;
    if (pDevice && pHandle->bRead && pFaults->bUnplugDuringRead) {
        pFaults->bUnplugDuringRead = false;
        pDevice->bPresent = false;
        ++pDevice->nGeneration;
        pDevice = nullptr;
    }
    if (!pDevice || (pHandle->bRead ? pFaults->bReadErrorCompletion : pFaults->bWriteErrorCompletion)) {
        pHandle->bPending = false;
        return STEP_FAILED;
    }
    if (pHandle->bRead ? pFaults->bReadNeverCompletes : pFaults->bWriteNeverCompletes)
        return STEP_WAIT;
    if (pHandle->bRead) {
        if (pDevice->input.empty())
            return STEP_WAIT;
        std::vector<BYTE> report = pDevice->input.front();
        pDevice->input.pop_front();
        DWORD n = std::min<DWORD>(pHandle->nLength, static_cast<DWORD>(report.size()));
        if (n)
            memcpy(pHandle->pBuffer, report.data(), n);
        *pBytes = pFaults->nReadBytes >= 0 ? static_cast<DWORD>(pFaults->nReadBytes) : n;
    } else {
        pDevice->writes.push_back(pHandle->writeData);
        *pWritten = pHandle->writeData;
        *pResponder = pDevice->responder;
        *pBytes = static_cast<DWORD>(pHandle->writeData.size());
    }
    pHandle->bPending = false;
    return STEP_DONE;
}

EHidIo CSimHidBackend::WaitTransfer(HANDLE hFile, OVERLAPPED*, DWORD nTimeoutMs, DWORD* pBytes) {
    uint64_t nDeadline = Clock()->Tick64() + nTimeoutMs;
    for (;;) {
        DWORD nBytes = 0;
        std::vector<BYTE> written;
        Responder responder;
        EStep step = StepTransfer(hFile, &nBytes, &written, &responder);
        if (step == STEP_DONE) {
            if (responder)
                responder(written);
            *pBytes = nBytes;
            return HID_IO_DONE;
        }
        if (step == STEP_FAILED)
            return HID_IO_FAILED;
        uint64_t nNow = Clock()->Tick64();
        if (nNow >= nDeadline)
            return HID_IO_TIMEOUT;
        Clock()->SleepMs(static_cast<DWORD>(std::min(WAIT_SLICE_MS, nDeadline - nNow)));
    }
}

bool CSimHidBackend::CancelTransfer(HANDLE hFile, OVERLAPPED*) {
    std::lock_guard<std::mutex> lock(m_lock);
    ++m_nCancels;
    struHandle* pHandle = FindHandle(hFile);
    if (pHandle)
        pHandle->bPending = false;
    return true;
}
