// The shell's bridges to its neighbours; see ShellServices.h.
#include "ui/ShellServices.h"

#include "core/Config.h"
#include "core/CxLog.h"
#include "health/HealthResources.h"
#include "reminders/UserOperation.h"
#include "server/Communication.h"

#include <windows.h>

#include <objbase.h>

namespace {

const int kDefaultRecordPeriodMs = 180000;
const int kBandCount = 6;

// The settings object does not hold the tip text and the band-tip periods
// yet; these are their documented defaults until it does.
int g_nShowTipSeconds[kBandCount] = {1, 1, 1, 1, 1, 1};

} // namespace

std::wstring ShellTrayIconHint() {
    return L"Halvora---关心您的健康";
}

// The server link does not report its net state yet: online.
bool ShellServerOffline() {
    return false;
}

// The server link has no heartbeat builder yet; nothing is queued.
int ShellQueueHeartbeat() {
    return -1;
}

// The server link has no logout exchange yet.
int ShellLogout() {
    return 0;
}

int ShellGetShowTipSeconds(int n) {
    return n >= 0 && n < kBandCount ? g_nShowTipSeconds[n] : 0;
}

void ShellSetShowTipSeconds(int n, int nSeconds) {
    if (n >= 0 && n < kBandCount)
        g_nShowTipSeconds[n] = nSeconds;
}

int ShellUserOpRecordPeriod() {
    return g_pUserOperation ? g_pUserOperation->m_nRecordPeriod : kDefaultRecordPeriodMs;
}

// The computer-use monitor does not record samples yet.
void ShellRecordUserOperation() {}

// The health engine does not take device changes yet; logged so that an
// arrival is visible.
void ShellDeviceChange(int nVendorId, int nProductId, bool bArrival) {
    if (!g_pHealthResources)
        return;
    HLOG(LOG_LEVEL_MESSAGE, L"device %04X:%04X %ls", nVendorId, nProductId,
         bArrival ? L"arrived" : L"removed");
}

std::wstring ShellPagePath(const wchar_t* szRelative) {
    wchar_t folder[MAX_PATH + 1] = {0};
    GetCurrentDirectoryW(MAX_PATH, folder);
    std::wstring path(folder);
    for (wchar_t& c : path)
        if (c == L'\\')
            c = L'/';
    return path + L"/" + szRelative;
}

// The shared helpers do not offer the Flash probe yet; the same test.
bool ShellFlashInstalled() {
    CLSID clsid;
    return CLSIDFromProgID(L"ShockwaveFlash.ShockwaveFlash", &clsid) == S_OK;
}
