// The core tests' entry. Started with "--kill-child <database>" or
// "--script-kill-child <database>" it is the child of a kill test instead
// (see KillTest.cpp).
#include <gtest/gtest.h>

#include <cwchar>

int RunKillChild(const wchar_t* szDatabase);
int RunScriptKillChild(const wchar_t* szDatabase);

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && wcscmp(argv[1], L"--kill-child") == 0)
        return RunKillChild(argv[2]);
    if (argc == 3 && wcscmp(argv[1], L"--script-kill-child") == 0)
        return RunScriptKillChild(argv[2]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
