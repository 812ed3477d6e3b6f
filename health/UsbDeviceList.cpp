// The program's own USB device list on SetupAPI and the device notification
// registration; see UsbDeviceList.h.
#include "health/UsbDeviceList.h"

#include <dbt.h>
#include <initguid.h>
#include <setupapi.h>
#include <usbiodef.h>

#include <atomic>

namespace {

enum { PROPERTY_BYTES = 256 };

CUsbDeviceList g_ProgramList;
std::atomic<CUsbDeviceList*> g_pTestList{nullptr};

// A text property of a device (the first text of a multi-text one); "" when
// the device has none.
std::wstring ReadTextProperty(HDEVINFO hSet, SP_DEVINFO_DATA& data, DWORD dwProperty) {
    wchar_t buffer[PROPERTY_BYTES / sizeof(wchar_t) + 1] = {0};
    DWORD dwType = 0;
    if (!SetupDiGetDeviceRegistryPropertyW(hSet, &data, dwProperty, &dwType, reinterpret_cast<BYTE*>(buffer),
                                           PROPERTY_BYTES, nullptr))
        return std::wstring();
    buffer[PROPERTY_BYTES / sizeof(wchar_t)] = 0;
    return buffer;
}

} // namespace

bool CUsbDeviceList::ListDevices(std::vector<struUsbDeviceInfo>& devices) {
    HDEVINFO hSet = SetupDiGetClassDevsW(nullptr, L"USB", nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
    if (hSet == INVALID_HANDLE_VALUE)
        return false;
    SP_DEVINFO_DATA data{};
    data.cbSize = sizeof data;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(hSet, i, &data); ++i) {
        struUsbDeviceInfo info;
        info.service = ReadTextProperty(hSet, data, SPDRP_SERVICE);
        info.hardwareID = ReadTextProperty(hSet, data, SPDRP_HARDWAREID);
        devices.push_back(info);
    }
    SetupDiDestroyDeviceInfoList(hSet);
    return true;
}

// The registration is never undone: it lives as long as the main window.
bool CUsbDeviceList::RegisterNotification(HWND hWnd) {
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = GUID_DEVINTERFACE_USB_DEVICE;
    return RegisterDeviceNotificationW(hWnd, &filter, DEVICE_NOTIFY_WINDOW_HANDLE) != nullptr;
}

CUsbDeviceList* GetUsbDeviceList() {
    CUsbDeviceList* p = g_pTestList.load();
    return p ? p : &g_ProgramList;
}

void SetUsbDeviceList(CUsbDeviceList* pList) {
    g_pTestList = pList;
}
