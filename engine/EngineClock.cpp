// CEngineClock; see EngineClock.h.
#include "engine/EngineClock.h"

#include <atomic>

namespace {

std::atomic<PFN_NIMBO_CLOCK> g_pfnClock{nullptr};

} // namespace

uint64_t CEngineClock::NowMs() {
    PFN_NIMBO_CLOCK pfn = g_pfnClock.load();
    return pfn ? pfn() : GetTickCount64();
}

void CEngineClock::SetSource(PFN_NIMBO_CLOCK pfn) {
    g_pfnClock = pfn;
}
