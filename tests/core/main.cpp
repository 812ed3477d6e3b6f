// The core tests' entry. Started with "--kill-child <mode> <path>" (mode
// rows, script, sets or login) it is a child of the kill tests instead (see
// KillTest.cpp).
#include "tests/common/TestProcessEnd.h"

#include <gtest/gtest.h>

#include <cwchar>

int RunKillChild(const wchar_t* szMode, const wchar_t* szPath);

int wmain(int argc, wchar_t** argv) {
    if (argc == 4 && wcscmp(argv[1], L"--kill-child") == 0)
        return RunKillChild(argv[2], argv[3]);
    ::testing::InitGoogleTest(&argc, argv);
    return EndTestProcess(RUN_ALL_TESTS());
}
