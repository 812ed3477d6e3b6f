// CEngineClock: the engine's one source of time, a monotonic millisecond
// count for the script timers. It reads the system's 64-bit tick unless
// the host hands it another source (SciterSetClock), which is how tests run
// page timers on virtual time. The engine never reads GetTickCount (it
// wraps after 49.7 days).
#pragma once

#include "engine/nimboUI.h"

#include <cstdint>

class CEngineClock {
public:
    static uint64_t NowMs();
    // null: the system's tick again.
    static void SetSource(PFN_NIMBO_CLOCK pfn);
};
