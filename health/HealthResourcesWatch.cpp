// The health watch thread: about every 500 ms one pass over the elements
// (WatchOnce). The thread tests the run state on every turn and sleeps
// through the program's clock, so it ends within a pass of shutdown.
#include "health/HealthResources.h"

#include "core/Clock.h"
#include "core/Halvora.h"

namespace {
enum { WATCH_PERIOD_MS = 500 };
}

DWORD WINAPI CHealthResources::RunHealthResourcesWatch(LPVOID pParam) {
    auto* pThis = static_cast<CHealthResources*>(pParam);
    pThis->m_bWatchRunning = 1;
    while (pThis->m_bWatchRunning && g_nRunState != RUN_STATE_ENDING) {
        pThis->WatchOnce();
        GetClock()->SleepMs(WATCH_PERIOD_MS);
    }
    return 0;
}

void CHealthResources::WatchOnce() {}
