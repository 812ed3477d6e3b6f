// The Win32 HID backend. Quirks worth knowing: ReadFile and WriteFile on a HID
// handle move whole reports only (the buffer is the full report length with
// the report-id byte first); an overlapped call that completes at once still
// signals its event, so one wait serves both outcomes; and CancelIo only asks
// the driver to stop: the transfer owns its buffer until it has completed.
#include "modules/shared/Win32HidBackend.h"

#include <setupapi.h>

#include <memory>

extern "C" {
#include <hidsdi.h>
}

namespace {

// How long a cancelled transfer may take to finish before it is abandoned.
const DWORD CANCEL_WAIT_MS = 2000;

// The detail path of one enumerated interface; empty when unreadable.
std::wstring ReadInterfacePath(HDEVINFO hSet, SP_DEVICE_INTERFACE_DATA* pInterface) {
    DWORD nSize = 0;
    SetupDiGetDeviceInterfaceDetailW(hSet, pInterface, nullptr, 0, &nSize, nullptr);
    if (nSize < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W))
        return std::wstring();
    std::unique_ptr<BYTE[]> pBuffer(new (std::nothrow) BYTE[nSize]);
    if (!pBuffer)
        return std::wstring();
    auto* pDetail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(pBuffer.get());
    pDetail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!SetupDiGetDeviceInterfaceDetailW(hSet, pInterface, pDetail, nSize, nullptr, nullptr))
        return std::wstring();
    return pDetail->DevicePath;
}

} // namespace

std::vector<std::wstring> CWin32HidBackend::ListInterfaces() {
    std::vector<std::wstring> paths;
    GUID guid;
    HidD_GetHidGuid(&guid);
    HDEVINFO hSet = SetupDiGetClassDevsW(&guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (hSet == INVALID_HANDLE_VALUE)
        return paths;
    SP_DEVICE_INTERFACE_DATA interfaceData;
    interfaceData.cbSize = sizeof interfaceData;
    for (DWORD i = 0; SetupDiEnumDeviceInterfaces(hSet, nullptr, &guid, i, &interfaceData); ++i) {
        std::wstring strPath = ReadInterfacePath(hSet, &interfaceData);
        if (!strPath.empty())
            paths.push_back(strPath);
    }
    SetupDiDestroyDeviceInfoList(hSet);
    return paths;
}

HANDLE CWin32HidBackend::OpenInterface(const std::wstring& strPath, DWORD dwAccess) {
    DWORD dwFlags = dwAccess ? FILE_FLAG_OVERLAPPED : 0;
    return CreateFileW(strPath.c_str(), dwAccess, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       dwFlags, nullptr);
}

void CWin32HidBackend::CloseInterface(HANDLE hDevice) {
    CloseHandle(hDevice);
}

bool CWin32HidBackend::GetAttributes(HANDLE hDevice, USHORT* pVendorID, USHORT* pProductID) {
    HIDD_ATTRIBUTES attributes;
    attributes.Size = sizeof attributes;
    if (!HidD_GetAttributes(hDevice, &attributes))
        return false;
    *pVendorID = attributes.VendorID;
    *pProductID = attributes.ProductID;
    return true;
}

bool CWin32HidBackend::GetReportLengths(HANDLE hDevice, USHORT* pInputLength, USHORT* pOutputLength) {
    PHIDP_PREPARSED_DATA pPreparsed = nullptr;
    if (!HidD_GetPreparsedData(hDevice, &pPreparsed))
        return false;
    HIDP_CAPS caps;
    bool bOk = HidP_GetCaps(pPreparsed, &caps) == HIDP_STATUS_SUCCESS;
    HidD_FreePreparsedData(pPreparsed);
    if (!bOk)
        return false;
    *pInputLength = caps.InputReportByteLength;
    *pOutputLength = caps.OutputReportByteLength;
    return true;
}

EHidIo CWin32HidBackend::StartRead(HANDLE hRead, BYTE* pBuffer, DWORD n, OVERLAPPED* pOverlapped) {
    if (ReadFile(hRead, pBuffer, n, nullptr, pOverlapped))
        return HID_IO_STARTED;
    return GetLastError() == ERROR_IO_PENDING ? HID_IO_STARTED : HID_IO_FAILED;
}

EHidIo CWin32HidBackend::StartWrite(HANDLE hWrite, const BYTE* pBuffer, DWORD n, OVERLAPPED* pOverlapped) {
    if (WriteFile(hWrite, pBuffer, n, nullptr, pOverlapped))
        return HID_IO_STARTED;
    return GetLastError() == ERROR_IO_PENDING ? HID_IO_STARTED : HID_IO_FAILED;
}

EHidIo CWin32HidBackend::WaitTransfer(HANDLE hFile, OVERLAPPED* pOverlapped, DWORD nTimeoutMs,
                                      DWORD* pBytes) {
    DWORD dwWait = WaitForSingleObject(pOverlapped->hEvent, nTimeoutMs);
    if (dwWait == WAIT_TIMEOUT)
        return HID_IO_TIMEOUT;
    if (dwWait != WAIT_OBJECT_0)
        return HID_IO_FAILED;
    *pBytes = 0;
    return GetOverlappedResult(hFile, pOverlapped, pBytes, FALSE) ? HID_IO_DONE : HID_IO_FAILED;
}

bool CWin32HidBackend::CancelTransfer(HANDLE hFile, OVERLAPPED* pOverlapped) {
    CancelIo(hFile);
    return WaitForSingleObject(pOverlapped->hEvent, CANCEL_WAIT_MS) == WAIT_OBJECT_0;
}
