// Defines, in a test executable, the export through which the device module
// DLLs it loads take their HID backend and clock (see ModuleTestSeam.h). Use
// once, at file scope, with expressions that give objects living until the
// process ends (the DLLs' reading threads keep using them):
//     HALVORA_DEFINE_MODULE_TEST_SEAM(&World()->sim, &World()->clock)
#pragma once

#include "modules/shared/ModuleTestSeam.h"

#define HALVORA_DEFINE_MODULE_TEST_SEAM(backendExpr, clockExpr)                                              \
    extern "C" __declspec(dllexport) int HalvoraModuleTestSeam(struModuleTestSeam* pSeam) {                  \
        if (!pSeam || pSeam->cbSize < sizeof(struModuleTestSeam))                                            \
            return -1;                                                                                       \
        pSeam->pBackend = (backendExpr);                                                                     \
        pSeam->pClock = (clockExpr);                                                                         \
        return 0;                                                                                            \
    }
