// The process-wide state; see ProcessState.h.
#include "core/ProcessState.h"

std::atomic<int> g_nRunState{RUN_STATE_RUNNING};
int g_nOSVersion = 0;
HINSTANCE g_hInst = nullptr;
bool g_bUserDataLoaded = false;

namespace {

// The version text "1.0.3.7", stored scrambled with kVersionKey, a constant
// equal to no character of the version.
const wchar_t kVersionKey = 0x5A;
#define SCRAMBLED(c) static_cast<wchar_t>((c) ^ kVersionKey)

} // namespace

wchar_t g_szVersion[8] = {SCRAMBLED(L'1'), SCRAMBLED(L'.'), SCRAMBLED(L'0'), SCRAMBLED(L'.'),
                          SCRAMBLED(L'3'), SCRAMBLED(L'.'), SCRAMBLED(L'7'), 0};

void UnscrambleVersion(wchar_t* szVersion) {
    for (wchar_t* p = szVersion; *p; ++p)
        *p = static_cast<wchar_t>(*p ^ kVersionKey);
}
