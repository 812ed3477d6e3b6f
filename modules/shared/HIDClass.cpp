// The HID device class of the device modules; see HIDClass.h.
#include "modules/shared/HIDClass.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// A handle the backend gave back counts as open only when it is a real one.
bool IsUsableHandle(HANDLE h) {
    return h && h != INVALID_HANDLE_VALUE;
}

// Makes pTransfer a transfer record with a buffer of exactly n bytes; false
// when memory or the event cannot be had.
bool PrepareTransfer(std::unique_ptr<struHidTransfer>& pTransfer, size_t n) {
    if (!pTransfer) {
        pTransfer.reset(new (std::nothrow) struHidTransfer);
        if (!pTransfer || !pTransfer->overlapped.hEvent) {
            pTransfer.reset();
            return false;
        }
    }
    try {
        if (pTransfer->buffer.size() != n)
            std::vector<BYTE>(n).swap(pTransfer->buffer);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void ResetOverlapped(OVERLAPPED* pOverlapped) {
    ResetEvent(pOverlapped->hEvent);
    pOverlapped->Offset = 0;
    pOverlapped->OffsetHigh = 0;
}

} // namespace

struHidTransfer::struHidTransfer() {
    ZeroMemory(&overlapped, sizeof overlapped);
    overlapped.hEvent = CreateEventW(nullptr, TRUE, TRUE, nullptr);
}

struHidTransfer::~struHidTransfer() {
    if (overlapped.hEvent)
        CloseHandle(overlapped.hEvent);
}

CHIDClass::CHIDClass(int nProductID, int nVendorID) : m_nVendorID(nVendorID), m_nProductID(nProductID) {}

CHIDClass::~CHIDClass() {
    CloseHandles();
}

bool CHIDClass::OpenDevice() {
    std::lock_guard<std::mutex> lock(m_lock);
    CloseHandles();
    m_bFound = false;
    m_pBackend = GetHidBackend();
    CHidBackend* pBackend = m_pBackend;
    for (const std::wstring& strPath : pBackend->ListInterfaces()) {
        if (TryInterface(pBackend, strPath)) {
            m_bFound = true;
            break;
        }
    }
    return m_bFound;
}

// Opens one interface and keeps it when it is our device and usable: both
// report lengths must hold the id byte and at least one payload byte.
bool CHIDClass::TryInterface(CHidBackend* pBackend, const std::wstring& strPath) {
    HANDLE hDevice = pBackend->OpenInterface(strPath, 0);
    if (!IsUsableHandle(hDevice))
        return false;
    USHORT nVendorID = 0, nProductID = 0;
    if (!pBackend->GetAttributes(hDevice, &nVendorID, &nProductID) || nVendorID != m_nVendorID ||
        nProductID != m_nProductID) {
        pBackend->CloseInterface(hDevice);
        return false;
    }
    m_hDevice = hDevice;
    if (!GetCaps(pBackend) || !OpenReadWrite(pBackend, strPath) ||
        !PrepareTransfer(m_pRead, m_nInputLength) || !PrepareTransfer(m_pWrite, m_nOutputLength)) {
        CloseHandles();
        return false;
    }
    return true;
}

bool CHIDClass::GetCaps(CHidBackend* pBackend) {
    USHORT nInput = 0, nOutput = 0;
    if (!pBackend->GetReportLengths(m_hDevice, &nInput, &nOutput))
        return false;
    m_nInputLength = nInput;
    m_nOutputLength = nOutput;
    return nInput >= 2 && nOutput >= 2;
}

bool CHIDClass::OpenReadWrite(CHidBackend* pBackend, const std::wstring& strPath) {
    HANDLE hRead = pBackend->OpenInterface(strPath, GENERIC_READ);
    if (IsUsableHandle(hRead))
        m_hRead = hRead;
    HANDLE hWrite = pBackend->OpenInterface(strPath, GENERIC_WRITE);
    if (IsUsableHandle(hWrite))
        m_hWrite = hWrite;
    return m_hRead && m_hWrite;
}

void CHIDClass::CloseHandles() {
    for (HANDLE* pHandle : {&m_hDevice, &m_hRead, &m_hWrite}) {
        if (*pHandle)
            m_pBackend->CloseInterface(*pHandle);
        *pHandle = nullptr;
    }
}

void CHIDClass::Fail() {
    CloseHandles();
    m_bFound = false;
}

// Waits for a started transfer. A transfer still pending at the time-out is
// cancelled and waited for; one that will not end is given up with its buffer.
bool CHIDClass::FinishTransfer(HANDLE hFile, std::unique_ptr<struHidTransfer>& pTransfer, DWORD nTimeoutMs,
                               DWORD* pBytes) {
    CHidBackend* pBackend = m_pBackend;
    *pBytes = 0;
    EHidIo result = pBackend->WaitTransfer(hFile, &pTransfer->overlapped, nTimeoutMs, pBytes);
    if (result == HID_IO_DONE)
        return true;
    if (result == HID_IO_TIMEOUT && !pBackend->CancelTransfer(hFile, &pTransfer->overlapped))
        (void)pTransfer.release(); // the driver still owns it: leaked on purpose
    return false;
}

int CHIDClass::WriteReport(const BYTE* pBytes, int n, DWORD nTimeoutMs) {
    if (!m_hWrite || !m_pWrite || (n > 0 && !pBytes))
        return 0;
    std::vector<BYTE>& buffer = m_pWrite->buffer;
    std::fill(buffer.begin(), buffer.end(), 0);
    size_t nCopy = std::min<size_t>(n > 0 ? n : 0, buffer.size() - 1);
    if (nCopy)
        memcpy(buffer.data() + 1, pBytes, nCopy);
    ResetOverlapped(&m_pWrite->overlapped);
    CHidBackend* pBackend = m_pBackend;
    DWORD nBytes = 0;
    if (pBackend->StartWrite(m_hWrite, buffer.data(), static_cast<DWORD>(buffer.size()),
                             &m_pWrite->overlapped) == HID_IO_FAILED) {
        Fail();
        return 0;
    }
    size_t nLength = buffer.size(); // the transfer record may be given up below
    if (!FinishTransfer(m_hWrite, m_pWrite, nTimeoutMs, &nBytes) || nBytes != nLength) {
        Fail();
        return 0;
    }
    return 1;
}

int CHIDClass::ReadReport(BYTE* pDest, int nSize, DWORD nTimeoutMs) {
    if (!pDest || nSize <= 0 || !m_hRead || !m_pRead)
        return 0;
    std::vector<BYTE>& buffer = m_pRead->buffer;
    buffer[0] = 0;
    ResetOverlapped(&m_pRead->overlapped);
    CHidBackend* pBackend = m_pBackend;
    if (pBackend->StartRead(m_hRead, buffer.data(), static_cast<DWORD>(buffer.size()),
                            &m_pRead->overlapped) == HID_IO_FAILED) {
        Fail();
        return 0;
    }
    DWORD nBytes = 0;
    if (!FinishTransfer(m_hRead, m_pRead, nTimeoutMs, &nBytes) || nBytes < 2 || nBytes > buffer.size()) {
        Fail();
        return 0;
    }
    memset(pDest, 0, nSize);
    int nCopy = std::min<int>(nSize, static_cast<int>(nBytes) - 1);
    memcpy(pDest, buffer.data() + 1, nCopy);
    return nCopy;
}
