// The shell's bridges to its neighbours; see ShellServices.h.
#include "ui/ShellServices.h"

#include "core/Clock.h"
#include "core/Config.h"
#include "core/CxLog.h"
#include "engine/ScriptValue.h"
#include "health/HealthResources.h"
#include "reminders/UserOperation.h"
#include "server/Communication.h"

#include <windows.h>

#include <objbase.h>

#include <map>
#include <mutex>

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

bool ShellServerOffline() {
    return g_pCommunication && !g_pCommunication->GetNetState();
}

int ShellQueueHeartbeat() {
    return g_pCommunication ? g_pCommunication->PluseCheck_asyn(-1) : -1;
}

int ShellLogout() {
    return g_pCommunication ? g_pCommunication->UserLogout_syn() : -1;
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

// ---- for the script class "share" ----

namespace {

// The settings that the configuration does not hold yet, with their defaults.
struct struStandInSettings {
    bool bAutoRunWithWindows = false;
    std::wstring strHttpServiceAddr;
    int nDataSaveWay = 2;
    bool bCloseAllSound = false;
    bool bCloseSystemTipSound = false;
    int nUpdateMode = 1;
};
struStandInSettings g_settings;

enum SettingKind { SETTING_FLAG, SETTING_INT, SETTING_TEXT };
enum SettingStore { STORE_NONE, STORE_INI, STORE_INI_AND_RUN_KEY, STORE_USER_DB };

struct struSystemSetting {
    const wchar_t* szID;
    SettingKind eKind;
    SettingStore eStore;
    const wchar_t* szKey; // INI key or tConfig2 row
    void* pMember;
};

const struSystemSetting kSystemSettings[] = {
    {L"AutoRunWithWindows", SETTING_FLAG, STORE_INI_AND_RUN_KEY, L"AutoRunWithWindows",
     &g_settings.bAutoRunWithWindows},
    {L"AutoLoginWhenRun", SETTING_FLAG, STORE_INI, L"AutoLoginWhenRun", &g_Config.m_bAutoLoginWhenRun},
    {L"HttpServiceAddr", SETTING_TEXT, STORE_NONE, L"", &g_settings.strHttpServiceAddr},
    {L"DataSaveWay", SETTING_INT, STORE_USER_DB, L"DataSaveWay", &g_settings.nDataSaveWay},
    {L"CloseAllSound", SETTING_FLAG, STORE_USER_DB, L"CloseAllSound", &g_settings.bCloseAllSound},
    {L"CloseMsgSound", SETTING_FLAG, STORE_USER_DB, L"CloseSystemTipSound", &g_settings.bCloseSystemTipSound},
    {L"UpdateMode", SETTING_INT, STORE_USER_DB, L"UpdateMode", &g_settings.nUpdateMode},
};

const struSystemSetting* FindSetting(const std::wstring& strID) {
    for (const struSystemSetting& setting : kSystemSettings)
        if (strID == setting.szID)
            return &setting;
    return nullptr;
}

// The Run key, the INI file and the user database are not written from here
// yet: the configuration and the shared helpers do not offer those writes.
bool SetAutoRunValue(bool) {
    return true;
}
void WriteLoginIniValue(const wchar_t*, const std::wstring&) {}
void WriteUserConfigValue(const wchar_t*, const std::wstring&) {}

std::map<std::wstring, int> g_mapLoadPageState = {{L"healthElement", -1}};
std::mutex g_loadPageStateLock;

} // namespace

bool ShellForegroundFullScreen() {
    return false;
}

bool ShellGetSystemSetting(const std::wstring& strID, std::wstring& strValue) {
    const struSystemSetting* pSetting = FindSetting(strID);
    if (!pSetting)
        return false;
    switch (pSetting->eKind) {
    case SETTING_FLAG:
        strValue = *static_cast<bool*>(pSetting->pMember) ? L"1" : L"0";
        break;
    case SETTING_INT:
        strValue = std::to_wstring(*static_cast<int*>(pSetting->pMember));
        break;
    case SETTING_TEXT:
        strValue = *static_cast<std::wstring*>(pSetting->pMember);
        break;
    }
    return true;
}

bool ShellSetSystemSetting(const std::wstring& strID, const std::wstring& strValue) {
    const struSystemSetting* pSetting = FindSetting(strID);
    if (!pSetting)
        return false;
    if (pSetting->eStore == STORE_NONE)
        return true;
    int nValue = _wtoi(strValue.c_str());
    if (pSetting->eKind == SETTING_FLAG)
        *static_cast<bool*>(pSetting->pMember) = nValue != 0;
    if (pSetting->eKind == SETTING_INT)
        *static_cast<int*>(pSetting->pMember) = nValue;
    if (pSetting->eStore == STORE_INI_AND_RUN_KEY && !SetAutoRunValue(nValue != 0))
        HLOG(LOG_LEVEL_MESSAGE, L"AutoRunWithWindows[%d]:fail", nValue != 0 ? 1 : 0);
    if (pSetting->eStore == STORE_USER_DB)
        WriteUserConfigValue(pSetting->szKey, strValue);
    else
        WriteLoginIniValue(pSetting->szKey, strValue);
    return true;
}

int ShellSetLoadPageState(const std::wstring& strPage, int nState) {
    std::lock_guard<std::mutex> lock(g_loadPageStateLock);
    auto it = g_mapLoadPageState.find(strPage);
    if (it == g_mapLoadPageState.end())
        return -1;
    it->second = nState;
    return 0;
}

int ShellGetLoadPageState(const std::wstring& strPage) {
    std::lock_guard<std::mutex> lock(g_loadPageStateLock);
    auto it = g_mapLoadPageState.find(strPage);
    return it == g_mapLoadPageState.end() ? -1 : it->second;
}

// The server link has no page operations yet: nothing is queued.
int ShellFuncOp(const std::wstring&, const std::wstring&) {
    return -1;
}
int ShellHealthNoteOp(const CScriptValue&) {
    return -1;
}
int ShellUserActionDataOp(const CScriptValue&) {
    return -1;
}

int ShellCurDateInt() {
    SYSTEMTIME now = GetClock()->LocalTime();
    return now.wYear * 10000 + now.wMonth * 100 + now.wDay;
}

// The shared date helpers are not there yet; these follow their rules.
int ShellDiffIntDate(int nFrom, int nTo, int nType) {
    if (nType == 1)
        return nTo / 10000 - nFrom / 10000;
    return -1;
}

int ShellAgeByIntDate(int nFrom, int nTo) {
    return nTo / 10000 - nFrom / 10000 - (nTo % 10000 < nFrom % 10000 ? 1 : 0);
}

int ShellAddMinuteInt(int nA, int nB) {
    int nMinutes = (nA / 100) * 60 + nA % 100 + (nB / 100) * 60 + nB % 100;
    return (nMinutes % 1440) / 60 * 100 + (nMinutes % 1440) % 60;
}

int ShellDateDiffStr(const std::wstring&, const std::wstring&, const std::wstring&) {
    return -99999997;
}

void ShellSetHealthElementValueNo(const std::wstring& strID, int nValueNo, bool bRecordData,
                                  bool bRefashDisp) {
    if (g_pHealthResources)
        g_pHealthResources->SetHealthElementValueNo(strID, nValueNo, bRecordData, bRefashDisp);
}

// The element-list queue's pop is being reshaped by the health engine; no
// list is taken until it settles.
CScriptValue ShellPopElementList() {
    return CScriptValue::MakeArray();
}

// The device-data thread does not queue histories yet.
CScriptValue ShellPopDeviceHistory() {
    return CScriptValue::MakeArray();
}

// The alert rules are not loaded from the database yet.
void ShellReloadAlerts() {}

bool ShellAutoRunWithWindows() {
    return g_settings.bAutoRunWithWindows;
}
