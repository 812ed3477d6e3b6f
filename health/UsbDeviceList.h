// CUsbDeviceList: the platform's view of the USB devices, behind a seam. The
// program's own list asks SetupAPI for the present devices of the "USB"
// enumerator and registers the main frame for device-interface
// notifications (WM_DEVICECHANGE); tests install a list of their own
// (SetUsbDeviceList) that answers simulated devices.
//
// Calls may come from any thread; implementations keep no state of the
// engine's.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// One present device as the platform describes it.
struct struUsbDeviceInfo {
    std::wstring service;    // the device's service name, "" when none
    std::wstring hardwareID; // its first hardware id, "" when none
};

class CUsbDeviceList {
public:
    virtual ~CUsbDeviceList() = default;

    // The present USB devices in the platform's order; false when the
    // device set cannot be opened.
    virtual bool ListDevices(std::vector<struUsbDeviceInfo>& devices);
    // Asks for arrivals and removals of USB device interfaces to be sent to
    // hWnd; false when the platform refused.
    virtual bool RegisterNotification(HWND hWnd);
};

// The list in use; the program's own unless a test replaced it.
CUsbDeviceList* GetUsbDeviceList();
// Replaces the list (tests only); nullptr restores the program's own.
void SetUsbDeviceList(CUsbDeviceList* pList);
