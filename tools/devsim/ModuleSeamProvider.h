// Defines, in a test executable, the export through which the device module
// DLLs it loads take their HID backend and clock (see ModuleTestSeam.h); the
// program's clock given is handed over through the modules' clock seam. Use
// once, at file scope, with expressions that give objects living until the
// process ends (the DLLs' reading threads keep using them):
//     HALVORA_DEFINE_MODULE_TEST_SEAM(&World()->sim, &World()->clock)
#pragma once

#include "modules/shared/ModuleTestSeam.h"
#include "tools/devsim/ModuleClockOverClock.h"

#define HALVORA_DEFINE_MODULE_TEST_SEAM(backendExpr, clockExpr)                                              \
    extern "C" __declspec(dllexport) int HalvoraModuleTestSeam(struModuleTestSeam* pSeam) {                  \
        if (!pSeam || pSeam->cbSize < sizeof(struModuleTestSeam))                                            \
            return -1;                                                                                       \
        pSeam->pBackend = (backendExpr);                                                                     \
        static CModuleClockOverClock s_seamClock{(clockExpr)};                                               \
        pSeam->pClock = &s_seamClock;                                                                        \
        return 0;                                                                                            \
    }
