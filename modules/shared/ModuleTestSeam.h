// The test seam of the device module libraries. A shipped module talks to the
// real HID devices on the real clock. Only when the executable that loaded it
// exports the provider function below (test executables do; the program does
// not) does the module take the HID backend and the clock it hands over.
#pragma once

#include "modules/shared/ModuleClock.h"
#include "modules/shared/HidBackend.h"

// What the provider fills in; cbSize is set by the module before the call.
struct struModuleTestSeam {
    DWORD cbSize;
    CHidBackend* pBackend;
    CModuleClock* pClock;
};

// The name of the provider export: int Provider(struModuleTestSeam*), 0 when filled.
#define MODULE_TEST_SEAM_PROVIDER "HalvoraModuleTestSeam"
typedef int (*PFN_ModuleTestSeam)(struModuleTestSeam*);

// Looks for the provider in the process's own executable and installs what it
// hands over as this module's HID backend and clock. Returns true when found.
bool ApplyModuleTestSeam();
