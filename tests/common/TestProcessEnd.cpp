// How a test executable ends; see TestProcessEnd.h.
#include "tests/common/TestProcessEnd.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>

namespace {

// A crash names itself and ends the process with a failure at once. Left
// to the system, Wine would start its debugger, which under Xvfb waits on
// a crash dialog nobody answers until ctest's time-out.
LONG WINAPI ReportCrash(EXCEPTION_POINTERS* pInfo) {
    const EXCEPTION_RECORD* pRecord = pInfo ? pInfo->ExceptionRecord : nullptr;
    const testing::TestInfo* pTest = testing::UnitTest::GetInstance()->current_test_info();
    fprintf(stderr, "\ntest process crashed: exception 0x%08lx at %p (image base %p), thread %lu, in %s.%s\n",
            pRecord ? pRecord->ExceptionCode : 0UL, pRecord ? pRecord->ExceptionAddress : nullptr,
            static_cast<void*>(GetModuleHandleW(nullptr)), GetCurrentThreadId(),
            pTest ? pTest->test_suite_name() : "-", pTest ? pTest->name() : "-");
    fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

const bool g_bCrashReported = (SetUnhandledExceptionFilter(&ReportCrash), true);

} // namespace

int EndTestProcess(int nResult) {
    (void)g_bCrashReported;
    fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(nResult));
    return nResult; // not reached
}
