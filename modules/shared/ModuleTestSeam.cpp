// The module side of the test seam; see ModuleTestSeam.h.
#include "modules/shared/ModuleTestSeam.h"

bool ApplyModuleTestSeam() {
    auto pfnProvider = reinterpret_cast<PFN_ModuleTestSeam>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(nullptr), MODULE_TEST_SEAM_PROVIDER)));
    if (!pfnProvider)
        return false;
    struModuleTestSeam seam{};
    seam.cbSize = sizeof seam;
    if (pfnProvider(&seam) != 0)
        return false;
    if (seam.pBackend)
        SetHidBackend(seam.pBackend);
    if (seam.pClock)
        SetModuleClock(seam.pClock);
    return true;
}
