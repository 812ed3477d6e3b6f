// The ui tests' entry: the process runs in a folder of its own so that the
// program's log (".\Log" of the current directory) is this run's alone.
#include "tests/common/TempFolder.h"
#include "tests/common/TestProcessEnd.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        CTempFolder folder;
        SetCurrentDirectoryW(folder.Path().c_str());
        result = RUN_ALL_TESTS();
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        SetCurrentDirectoryW(temp);
    }
    return EndTestProcess(result);
}
