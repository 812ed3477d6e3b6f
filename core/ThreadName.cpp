// Thread names through SetThreadDescription, looked up at run time: systems
// before Windows 10 1607 have none, and a missing name costs nothing.
#include "core/ThreadName.h"

#include <windows.h>

void NameThisThread(const wchar_t* szName) {
    using PFN_SET_THREAD_DESCRIPTION = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    static const auto pfnSet = reinterpret_cast<PFN_SET_THREAD_DESCRIPTION>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
    if (pfnSet)
        pfnSet(GetCurrentThread(), szName);
}
