// How a test executable ends; see TestProcessEnd.h.
#include "tests/common/TestProcessEnd.h"

#include <windows.h>

#include <cstdio>

int EndTestProcess(int nResult) {
    fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(nResult));
    return nResult; // not reached
}
