// The entry of the test executables that have no entry of their own: run
// the tests, then end the process at once (see TestProcessEnd.h).
#include "tests/common/TestProcessEnd.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return EndTestProcess(RUN_ALL_TESTS());
}
