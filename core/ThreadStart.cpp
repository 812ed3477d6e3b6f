// The stack is given back with MEM_RESET, from the bottom of its committed
// part (above the guard page) up to a margin below the caller's frame: the
// margin holds the frames of the call that does the giving back, which must
// not lose their contents while it runs.
#include "core/ThreadStart.h"

#include "core/ThreadName.h"

#include <windows.h>

#include <cstdint>

namespace {

constexpr uintptr_t kPageBytes = 4096;
constexpr uintptr_t kKeptBelowFrame = 64 * 1024;

// The bottom of the committed, writable run of stack pages that ends at nTop
// (the page above the guard page). Walked region by region: Wine reports one
// run as several.
uintptr_t CommittedStackBottom(uintptr_t nTop) {
    uintptr_t nLow = nTop;
    MEMORY_BASIC_INFORMATION mbi{};
    while (nLow > kPageBytes && VirtualQuery(reinterpret_cast<void*>(nLow - kPageBytes), &mbi, sizeof mbi) &&
           mbi.State == MEM_COMMIT && mbi.Protect == PAGE_READWRITE)
        nLow = reinterpret_cast<uintptr_t>(mbi.BaseAddress);
    return nLow;
}

}  // namespace

void BeginThisThread(const wchar_t* szName) {
    NameThisThread(szName);
    GiveBackUnusedStack();
}

void GiveBackUnusedStack() {
    uintptr_t nFrame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (nFrame < kKeptBelowFrame + kPageBytes)
        return;
    uintptr_t nHigh = (nFrame - kKeptBelowFrame) & ~(kPageBytes - 1);
    uintptr_t nLow = CommittedStackBottom(nHigh);
    if (nHigh > nLow)
        VirtualAlloc(reinterpret_cast<void*>(nLow), nHigh - nLow, MEM_RESET, PAGE_READWRITE);
}
