// Linked straight into the test executables that drive the module code in
// their own process: from start-up on, the modules' clock is the program's
// clock in use, so SetClock reaches both.
#include "tools/devsim/ModuleClockOverClock.h"

namespace {
CModuleClockOverClock g_followingClock;
const bool g_bInstalled = (SetModuleClock(&g_followingClock), true);
} // namespace
