// The simulated USB world of the health watch tests: one clock for the
// devices, the HID backend with an environment sensor and a pedometer, and
// the module binder loading the built module DLLs. The executable's module
// test seam (in WatchEndToEndTest.cpp) hands the backend and this clock to
// the DLLs. Never freed, since the modules' reading threads keep using it
// until the process ends.
#pragma once

#include "health/ModuleBinder.h"
#include "tests/common/TempFolder.h"
#include "tests/common/VirtualClock.h"
#include "tools/devsim/SimEnvSensor.h"
#include "tools/devsim/SimPedometer.h"

#include <string>

struct struWatchWorld {
    static const int kSensorVendorID = 0xFFFF;
    static const int kSensorProductID = 0x0002;
    // Paced, so the modules' reading threads move on quickly without
    // spinning; held, so a device read can be kept pending.
    CHeldPacedClock clock;
    CSimHidBackend sim{&clock};
    int nSensor =
        CSimEnvSensor::AddSensor(sim, L"\\\\?\\hid#vid_ffff&pid_0002", kSensorVendorID, kSensorProductID);
    CSimPedometer pedometer{sim, L"\\\\?\\hid#vid_1130&pid_0202"};
    CModuleBinder* pBinder = new CModuleBinder(WindowsPathOf(HALVORA_DIST_DIR));
};

inline struWatchWorld* World() {
    static struWatchWorld* s_pWorld = new struWatchWorld;
    return s_pWorld;
}
