// CHidBackend: the seam under the HID device class. Every platform call the
// class makes (interface enumeration, opening, attributes and capabilities,
// overlapped reads and writes) goes through one of these methods, so tests run
// the class against simulated devices. The shipped modules use the Win32
// backend; a test executable hands its simulated one over (ModuleTestSeam.h).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// How an overlapped transfer started or ended.
enum EHidIo {
    HID_IO_STARTED, // pending or already complete: wait for it
    HID_IO_DONE,    // completed; the byte count is valid
    HID_IO_TIMEOUT, // still pending when the wait ended
    HID_IO_FAILED,  // failed at once or completed with an error
};

class CHidBackend {
public:
    virtual ~CHidBackend() = default;

    // The device paths of the present HID interfaces, in enumeration order.
    virtual std::vector<std::wstring> ListInterfaces() = 0;
    // Opens an interface path (access 0, GENERIC_READ or GENERIC_WRITE; the two
    // latter overlapped). INVALID_HANDLE_VALUE when it cannot be opened.
    virtual HANDLE OpenInterface(const std::wstring& strPath, DWORD dwAccess) = 0;
    virtual void CloseInterface(HANDLE hDevice) = 0;
    // Vendor and product id of an opened interface; false when unreadable.
    virtual bool GetAttributes(HANDLE hDevice, USHORT* pVendorID, USHORT* pProductID) = 0;
    // Input and output report lengths, each including the report-id byte.
    virtual bool GetReportLengths(HANDLE hDevice, USHORT* pInputLength, USHORT* pOutputLength) = 0;

    // Starts a transfer of n bytes with pOverlapped (its event already reset).
    // The buffer must stay untouched until the transfer ended.
    virtual EHidIo StartRead(HANDLE hRead, BYTE* pBuffer, DWORD n, OVERLAPPED* pOverlapped) = 0;
    virtual EHidIo StartWrite(HANDLE hWrite, const BYTE* pBuffer, DWORD n, OVERLAPPED* pOverlapped) = 0;
    // Waits at most nTimeoutMs for a started transfer: HID_IO_DONE with the byte
    // count, HID_IO_TIMEOUT or HID_IO_FAILED.
    virtual EHidIo WaitTransfer(HANDLE hFile, OVERLAPPED* pOverlapped, DWORD nTimeoutMs, DWORD* pBytes) = 0;
    // Cancels a pending transfer and waits until it has ended. Return true when
    // it ended, so its buffer and overlapped structure may be reused; false when
    // it is still outstanding and both must be abandoned.
    virtual bool CancelTransfer(HANDLE hFile, OVERLAPPED* pOverlapped) = 0;
};

// The backend in use in this module: the Win32 one unless a test installed another.
CHidBackend* GetHidBackend();
// Installs a backend; nullptr restores the Win32 one.
void SetHidBackend(CHidBackend* pBackend);
