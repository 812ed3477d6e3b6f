// The shell's bridges to its neighbours; see ShellServices.h.
#include "ui/ShellServices.h"

#include "core/Config.h"
#include "core/CxLog.h"
#include "core/TextToInt.h"
#include "core/global.h"
#include "engine/ScriptValue.h"
#include "health/HealthResources.h"
#include "reminders/Alert.h"
#include "reminders/UserOperation.h"
#include "server/Communication.h"

#include <windows.h>

namespace {

const int kDefaultRecordPeriodMs = 180000;
const int kBandCount = 6;
const wchar_t kLoginSection[] = L"Login";

// ---- the settings "share" reads and changes ----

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
     &g_Config.m_bAutoRunWithWindows},
    {L"AutoLoginWhenRun", SETTING_FLAG, STORE_INI, L"AutoLoginWhenRun", &g_Config.m_bAutoLoginWhenRun},
    {L"HttpServiceAddr", SETTING_TEXT, STORE_NONE, L"", &g_Config.m_strHttpServiceAddr},
    {L"DataSaveWay", SETTING_INT, STORE_USER_DB, L"DataSaveWay", &g_Config.m_nDataSaveWay},
    {L"CloseAllSound", SETTING_FLAG, STORE_USER_DB, L"CloseAllSound", &g_Config.m_bCloseAllSound},
    {L"CloseMsgSound", SETTING_FLAG, STORE_USER_DB, L"CloseSystemTipSound", &g_Config.m_bCloseSystemTipSound},
    {L"UpdateMode", SETTING_INT, STORE_USER_DB, L"UpdateMode", &g_Config.m_nUpdateMode},
};

const struSystemSetting* FindSetting(const std::wstring& strID) {
    for (const struSystemSetting& setting : kSystemSettings)
        if (strID == setting.szID)
            return &setting;
    return nullptr;
}

} // namespace

std::wstring ShellTrayIconHint() {
    return g_Config.m_strTrayIconHint;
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
    return n >= 0 && n < kBandCount ? g_Config.m_nShowTipSeconds[n] : 0;
}

void ShellSetShowTipSeconds(int n, int nSeconds) {
    if (n >= 0 && n < kBandCount)
        g_Config.m_nShowTipSeconds[n] = nSeconds;
}

int ShellUserOpRecordPeriod() {
    return g_pUserOperation ? g_pUserOperation->m_nRecordPeriod : kDefaultRecordPeriodMs;
}

void ShellRecordUserOperation() {
    if (g_pUserOperation)
        g_pUserOperation->RecordUserOpertion();
}

void ShellDeviceChange(int nVendorId, int nProductId, bool bArrival) {
    if (!g_pHealthResources)
        return;
    HLOG(LOG_LEVEL_MESSAGE, L"device %04X:%04X %ls", nVendorId, nProductId,
         bArrival ? L"arrived" : L"removed");
    g_pHealthResources->DevChange(nVendorId, nProductId, bArrival);
}

std::wstring ShellPagePath(const std::wstring& strConfigured, const wchar_t* szRelative) {
    if (!strConfigured.empty())
        return strConfigured;
    wchar_t folder[MAX_PATH + 1] = {0};
    GetCurrentDirectoryW(MAX_PATH, folder);
    std::wstring path(folder);
    for (wchar_t& c : path)
        if (c == L'\\')
            c = L'/';
    return path + L"/" + szRelative;
}

bool ShellFlashInstalled() {
    return IsFlashInstalled();
}

bool ShellForegroundFullScreen() {
    return IsForegroundFullScreen();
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

// The member changes first; a failed store is logged (the Run key) or left
// to the configuration's own log, as the page is told nothing either way.
bool ShellSetSystemSetting(const std::wstring& strID, const std::wstring& strValue) {
    const struSystemSetting* pSetting = FindSetting(strID);
    if (!pSetting)
        return false;
    if (pSetting->eStore == STORE_NONE)
        return true;
    int nValue = TextToInt(strValue);
    if (pSetting->eKind == SETTING_FLAG)
        *static_cast<bool*>(pSetting->pMember) = nValue != 0;
    if (pSetting->eKind == SETTING_INT)
        *static_cast<int*>(pSetting->pMember) = nValue;
    if (pSetting->eStore == STORE_INI_AND_RUN_KEY && !SetAutoRun(nValue != 0))
        HLOG(LOG_LEVEL_MESSAGE, L"AutoRunWithWindows[%d]:fail", nValue != 0 ? 1 : 0);
    if (pSetting->eStore == STORE_USER_DB)
        g_Config.SetConfigDBKeyValue(pSetting->szKey, strValue);
    else
        g_Config.WriteIniValue(kLoginSection, pSetting->szKey, strValue);
    return true;
}

int ShellFuncOp(const std::wstring& strFuncID, const std::wstring& strNote) {
    return g_pCommunication ? g_pCommunication->FuncOp(strFuncID, strNote) : -1;
}
int ShellHealthNoteOp(const CScriptValue& note) {
    return g_pCommunication ? g_pCommunication->HealthNoteOp(note) : -1;
}
int ShellUserActionDataOp(const CScriptValue& actions) {
    return g_pCommunication ? g_pCommunication->UserActionDataOp(actions) : -1;
}

void ShellSetHealthElementValueNo(const std::wstring& strID, int nValueNo, bool bRecordData,
                                  bool bRefashDisp) {
    if (g_pHealthResources)
        g_pHealthResources->SetHealthElementValueNo(strID, nValueNo, bRecordData, bRefashDisp);
}

CScriptValue ShellPopElementList() {
    return g_pHealthResources ? g_pHealthResources->PopElementList() : CScriptValue::MakeArray();
}

CScriptValue ShellPopDeviceHistory() {
    CScriptValue list = g_pHealthResources ? g_pHealthResources->PopDevHisDataList() : CScriptValue();
    return list.IsUndefined() ? CScriptValue::MakeArray() : list;
}

void ShellReloadAlerts() {
    if (CAlert* pAlert = g_pAlert)
        pAlert->ReadAlertFormDB();
}
