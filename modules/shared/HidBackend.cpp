// The module's current HID backend: the Win32 one unless a test replaced it.
#include "modules/shared/HidBackend.h"

#include "modules/shared/Win32HidBackend.h"

#include <atomic>

namespace {
CWin32HidBackend g_win32Backend;
std::atomic<CHidBackend*> g_pHidBackend{&g_win32Backend};
} // namespace

CHidBackend* GetHidBackend() {
    return g_pHidBackend.load();
}

void SetHidBackend(CHidBackend* pBackend) {
    g_pHidBackend.store(pBackend ? pBackend : &g_win32Backend);
}
