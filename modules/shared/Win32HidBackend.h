// CWin32HidBackend: the HID backend over SetupAPI, the HID library and
// overlapped file I/O; what the shipped device modules use.
#pragma once

#include "modules/shared/HidBackend.h"

class CWin32HidBackend : public CHidBackend {
public:
    std::vector<std::wstring> ListInterfaces() override;
    HANDLE OpenInterface(const std::wstring& strPath, DWORD dwAccess) override;
    void CloseInterface(HANDLE hDevice) override;
    bool GetAttributes(HANDLE hDevice, USHORT* pVendorID, USHORT* pProductID) override;
    bool GetReportLengths(HANDLE hDevice, USHORT* pInputLength, USHORT* pOutputLength) override;
    EHidIo StartRead(HANDLE hRead, BYTE* pBuffer, DWORD n, OVERLAPPED* pOverlapped) override;
    EHidIo StartWrite(HANDLE hWrite, const BYTE* pBuffer, DWORD n, OVERLAPPED* pOverlapped) override;
    EHidIo WaitTransfer(HANDLE hFile, OVERLAPPED* pOverlapped, DWORD nTimeoutMs, DWORD* pBytes) override;
    bool CancelTransfer(HANDLE hFile, OVERLAPPED* pOverlapped) override;
};
