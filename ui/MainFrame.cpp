// CMainFrame; see MainFrame.h.
#include "ui/MainFrame.h"

#include "core/Clock.h"
#include "core/CxLog.h"
#include "core/Halvora.h"
#include "health/HealthResources.h"
#include "reminders/AlertExpiredWin.h"
#include "reminders/AlertMessageWin.h"
#include "ui/FloatBarWin.h"
#include "ui/MessageWin.h"
#include "ui/PopWin.h"
#include "ui/ShellServices.h"
#include "ui/SystemActions.h"
#include "ui/TrayIcon.h"

#include <cwctype>
#include <string>

CMainFrame* g_pMainFrame = nullptr;

namespace {

const DWORD kShutdownLogoutPauseMs = 500;
const wchar_t kHelpAddress[] = L"http://www.halvora.com/portal.php?mod=view&aid=1";
const wchar_t kAboutAddress[] = L"http://www.halvora.com/about.html";

enum {
    ID_MAIN_SCRIPTCALL = 32800,
    ID_BOTTOM_NETSTATE = 32821,
    ID_BANDTIPS_HOMEPAGE = 32860,
    ID_NAVTIP_HOMEPAGE = 32881,
    ID_HOMEPAGE_FLASHTREND = 32890,
    ID_HOMEPAGE_APPTYPEFLASH = 32893,
};

// The page updates that call one function without argument on one target.
struct struPageCommand {
    UINT nId;
    const char* szFuncName;
    int nTarget;
};

const struPageCommand kPageCommands[] = {
    {32801, "HomePageLastAssess", TARGET_HOMEPAGE},
    {32802, "HomePageUserInfo", TARGET_HOMEPAGE},
    {32803, "HomePageRealWeather", TARGET_HOMEPAGE},
    {32804, "HomePageLifeIndex", TARGET_HOMEPAGE},
    {32805, "HomePageUserEnv", TARGET_HOMEPAGE},
    {32806, "HomePageUserOpData", TARGET_HOMEPAGE},
    {32807, "HomePageAlertToday", TARGET_HOMEPAGE},
    {32808, "HomePageArticleToday", TARGET_HOMEPAGE},
    {32809, "BandArticleNavigation", TARGET_ARTICLE},
    {32811, "AssessRecentAssess", TARGET_ASSESS},
    {32815, "PageInit", TARGET_MONITOR},
    {32820, "HalvoraBottomUserInfo", TARGET_ROOT},
    {32821, "HalvoraBottomNetState", TARGET_ROOT},
    {32824, "AssistantAlertToday", TARGET_ASSISTANT},
    {32826, "AssistantAlertConfigList", TARGET_ASSISTANT},
    {32832, "BandUserInfo", TARGET_ARCHIVES},
    {32881, "ShowNavigationTip", TARGET_HOMEPAGE},
    {32882, "ShowNavigationTip", TARGET_ASSESS},
    {32883, "ShowNavigationTip", TARGET_MONITOR},
    {32884, "ShowNavigationTip", TARGET_ARCHIVES},
    {32885, "ShowNavigationTip", TARGET_ARTICLE},
    {32886, "ShowNavigationTip", TARGET_ASSISTANT},
    {32890, "LoadFlashTrend", TARGET_HOMEPAGE},
    {32893, "LoadApptypeFlash", TARGET_HOMEPAGE},
};

// The band-tip function of each frame, in frame order.
const char* const kBandTipFunctions[BAND_COUNT] = {"HomePageBandTips", "AssessBandTips",
                                                   "HemBandTips",      "ArchivesBandTips",
                                                   "ArticleBandTips",  "AssistantBandTips"};
const int kBandTargets[BAND_COUNT] = {TARGET_HOMEPAGE, TARGET_ASSESS,  TARGET_MONITOR,
                                      TARGET_ARCHIVES, TARGET_ARTICLE, TARGET_ASSISTANT};

// RemoteCall root ids, in target order.
const wchar_t* const kRootIDs[TARGET_COUNT] = {L"halvora",
                                               L"halvora_frame_homepage",
                                               L"halvora_frame_assess",
                                               L"halvora_frame_monitor",
                                               L"halvora_frame_archives",
                                               L"halvora_frame_article",
                                               L"halvora_frame_assistant",
                                               L"halvora_frame_manager"};

std::string NarrowName(const std::wstring& strName) {
    std::string result;
    for (wchar_t c : strName)
        result += c < 0x80 ? static_cast<char>(c) : '?';
    return result;
}

} // namespace

CMainFrame::CMainFrame() {
    InitializeCriticalSection(&m_csScriptCall);
    g_pFloatBarWin = nullptr;
    g_pAlertMessageWin = nullptr;
    g_pMessageWin = nullptr;
    g_pAlertExpiredWin = nullptr;
}

CMainFrame::~CMainFrame() {
    DeleteCriticalSection(&m_csScriptCall);
}

// ---- posters ----

void CMainFrame::Post(UINT nId, LPARAM lParam) {
    if (m_hWnd)
        PostMessageW(m_hWnd, WM_COMMAND, nId, lParam);
}

void CMainFrame::PostMonitorPageInit() {
    Post(32815);
}
void CMainFrame::PostShowNavigationTip() {
    Post(ID_NAVTIP_HOMEPAGE);
}
void CMainFrame::PostArchivesUserInfo() {
    Post(32832);
}
void CMainFrame::PostAssistantAlertConfigList() {
    Post(32826);
}
void CMainFrame::PostAssistantAlertToday() {
    Post(32824);
}
void CMainFrame::PostBandTips(int n) {
    if (n >= 0 && n < BAND_COUNT)
        Post(ID_BANDTIPS_HOMEPAGE + n);
}
void CMainFrame::PostAssessRecentAssess() {
    Post(32811);
}
void CMainFrame::PostBottomUserInfo() {
    Post(32820);
}
void CMainFrame::PostHomePageArticleToday() {
    Post(32808);
}
void CMainFrame::PostHomePageAlertToday() {
    Post(32807);
}
void CMainFrame::PostHomePageUserEnv() {
    Post(32805);
}
void CMainFrame::PostHomePageLifeIndex() {
    Post(32804);
}
void CMainFrame::PostHomePageRealWeather() {
    Post(32803);
}
void CMainFrame::PostHomePageUserInfo() {
    Post(32802);
}
void CMainFrame::PostHomePageLastAssess() {
    Post(32801);
}
void CMainFrame::PostHomePageFlashTrend() {
    if (ShellFlashInstalled())
        Post(ID_HOMEPAGE_FLASHTREND);
}
void CMainFrame::PostApptypeFlash() {
    if (ShellFlashInstalled())
        Post(ID_HOMEPAGE_APPTYPEFLASH);
}
void CMainFrame::PostBottomNetState() {
    Post(ID_BOTTOM_NETSTATE);
}
void CMainFrame::PostHomePageUserOpData() {
    Post(32806);
    PostApptypeFlash();
}
void CMainFrame::PostTrayFlicker(bool bFlicker) {
    Post(ID_TRAY_SETFLICKER, bFlicker ? 1 : 0);
}

void CMainFrame::PostHomePageAll() {
    PostBottomUserInfo();
    PostHomePageLastAssess();
    PostHomePageUserInfo();
    PostHomePageRealWeather();
    PostHomePageLifeIndex();
    PostHomePageUserEnv();
    PostHomePageUserOpData();
    PostHomePageAlertToday();
    PostHomePageArticleToday();
}

// ---- timers ----

void CMainFrame::KillAllTimers() {
    for (int n = 0; n < BAND_COUNT; ++n)
        KillTimer(m_hWnd, MAIN_TIMER_BANDTIPS + n);
    KillTimer(m_hWnd, MAIN_TIMER_HEARTBEAT);
    KillTimer(m_hWnd, MAIN_TIMER_USEROP);
}

void CMainFrame::SetBandTipsTimer(int n, int nSeconds) {
    if (n < 0 || n >= BAND_COUNT)
        return;
    ShellSetShowTipSeconds(n, nSeconds);
    KillTimer(m_hWnd, MAIN_TIMER_BANDTIPS + n);
    if (nSeconds >= 1)
        SetTimer(m_hWnd, MAIN_TIMER_BANDTIPS + n, static_cast<UINT>(nSeconds) * 1000, nullptr);
}

void CMainFrame::ResetBandTipsTimers() {
    for (int n = 0; n < BAND_COUNT; ++n) {
        KillTimer(m_hWnd, MAIN_TIMER_BANDTIPS + n);
        int nSeconds = ShellGetShowTipSeconds(n);
        if (nSeconds > 0)
            SetTimer(m_hWnd, MAIN_TIMER_BANDTIPS + n, static_cast<UINT>(nSeconds) * 1000, nullptr);
    }
}

void CMainFrame::KillUserOpTimer() {
    KillTimer(m_hWnd, MAIN_TIMER_USEROP);
}

void CMainFrame::SetUserOpTimer() {
    KillTimer(m_hWnd, MAIN_TIMER_USEROP);
    SetTimer(m_hWnd, MAIN_TIMER_USEROP, static_cast<UINT>(ShellUserOpRecordPeriod()), nullptr);
}

LRESULT CMainFrame::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL&) {
    if (g_nRunState.load() == RUN_STATE_ENDING)
        return 0;
    UINT_PTR nId = wParam;
    if (nId == MAIN_TIMER_TRAY) {
        if (g_pTrayIcon)
            g_pTrayIcon->OnTimer();
    } else if (nId == MAIN_TIMER_HEARTBEAT) {
        ShellQueueHeartbeat();
    } else if (nId == MAIN_TIMER_USEROP) {
        ShellRecordUserOperation();
    } else if (nId >= MAIN_TIMER_BANDTIPS && nId < MAIN_TIMER_BANDTIPS + BAND_COUNT) {
        PostBandTips(static_cast<int>(nId - MAIN_TIMER_BANDTIPS));
    }
    return 0;
}

// ---- commands ----

void CMainFrame::TogglePanel(UINT nId) {
    if (!g_pFloatBarWin)
        return;
    CPopWin* pPanel = nullptr;
    switch (nId) {
    case ID_TRAY_WEATHER:
        pPanel = g_pFloatBarWin->m_pSurroundWin;
        break;
    case ID_TRAY_NAVIGATION:
        pPanel = g_pFloatBarWin->m_pNavigateWin;
        break;
    case ID_TRAY_TODAYALERT:
        pPanel = g_pFloatBarWin->m_pNotifyWin;
        break;
    case ID_TRAY_COMPUTERUSE:
        pPanel = g_pFloatBarWin->m_pAppWin;
        break;
    case ID_TRAY_NOTE:
        pPanel = g_pFloatBarWin->m_pNoteWin;
        break;
    }
    if (!pPanel || !pPanel->m_hWnd)
        return;
    bool bVisible = IsWindowVisible(pPanel->m_hWnd) != FALSE;
    pPanel->SetState(bVisible ? 0 : 1);
    ShowWindow(pPanel->m_hWnd, bVisible ? SW_HIDE : SW_SHOW);
}

void CMainFrame::ConfirmExit() {
    int nAnswer = GetSystemActions()->ShowMessageBox(m_hWnd, L"您要退出Halvora程序吗?", L"请确认",
                                                     MB_OKCANCEL | MB_ICONWARNING);
    if (nAnswer != IDCANCEL)
        ShutdownApp();
}

void CMainFrame::OpenAddress(const wchar_t* szAddress) {
    GetSystemActions()->ShellOpen(m_hWnd, L"", szAddress, SW_HIDE);
}

bool CMainFrame::OnTrayCommand(UINT nId) {
    switch (nId) {
    case ID_TRAY_EXIT:
        ConfirmExit();
        return true;
    case ID_TRAY_SHOWMAIN:
        ShowWindow(m_hWnd, SW_RESTORE);
        SetForegroundWindow(m_hWnd);
        return true;
    case ID_TRAY_FLOATBAR:
        if (g_pFloatBarWin && g_pFloatBarWin->m_hWnd)
            ShowWindow(g_pFloatBarWin->m_hWnd, IsWindowVisible(g_pFloatBarWin->m_hWnd) ? SW_HIDE : SW_SHOW);
        return true;
    case ID_TRAY_WEATHER:
    case ID_TRAY_NAVIGATION:
    case ID_TRAY_TODAYALERT:
    case ID_TRAY_COMPUTERUSE:
    case ID_TRAY_NOTE:
        TogglePanel(nId);
        return true;
    case ID_TRAY_HELP:
        OpenAddress(kHelpAddress);
        return true;
    case ID_TRAY_ABOUT:
        OpenAddress(kAboutAddress);
        return true;
    }
    return false;
}

bool CMainFrame::OnPageCommand(UINT nId, LPARAM lParam) {
    if (nId >= ID_BANDTIPS_HOMEPAGE && nId < ID_BANDTIPS_HOMEPAGE + BAND_COUNT) {
        int n = static_cast<int>(nId - ID_BANDTIPS_HOMEPAGE);
        SetBandTipsTimer(n, CallTarget(kBandTargets[n], kBandTipFunctions[n], nullptr));
        return true;
    }
    if (nId == ID_BOTTOM_NETSTATE && g_pTrayIcon)
        g_pTrayIcon->UpdateNetState();
    (void)lParam;
    for (const struPageCommand& command : kPageCommands) {
        if (command.nId != nId)
            continue;
        CallTarget(command.nTarget, command.szFuncName, nullptr);
        return true;
    }
    return false;
}

LRESULT CMainFrame::OnCommand(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    UINT nId = LOWORD(wParam);
    if (nId == ID_TRAY_SETFLICKER) {
        if (g_pTrayIcon)
            g_pTrayIcon->SetFlicker(lParam != 0);
        return 0;
    }
    if (!OnTrayCommand(nId))
        OnPageCommand(nId, lParam);
    return 0;
}

// ---- page calls ----

int CMainFrame::CallTarget(int, const char*, const std::wstring*) {
    return 0;
}

bool CMainFrame::IsTargetValid(int) const {
    return false;
}

bool CMainFrame::IsMainVisible() const {
    return m_hWnd && IsWindowVisible(m_hWnd);
}

int CMainFrame::TargetOfRootID(const std::wstring& strRootID) {
    for (int i = 0; i < TARGET_COUNT; ++i)
        if (strRootID == kRootIDs[i])
            return i;
    return TARGET_NONE;
}

int CMainFrame::RemoteCall(const std::wstring& strRootID, const std::wstring& strFuncName, bool bHasPara,
                           const std::wstring& strPara) {
    int nTarget = TargetOfRootID(strRootID);
    if (nTarget == TARGET_NONE) {
        HLOG(LOG_LEVEL_MESSAGE, L"rootID=[%ls]", strRootID.c_str());
        return -1;
    }
    if (strFuncName == L"ShowNavigationTip" && !IsMainVisible())
        return -1;
    if (!IsTargetValid(nTarget) || strFuncName.empty()) {
        HLOG(LOG_LEVEL_MESSAGE, L"pageID=[%ls],funcName=[%ls].", strRootID.c_str(), strFuncName.c_str());
        return -1;
    }
    return CallTarget(nTarget, NarrowName(strFuncName).c_str(), bHasPara ? &strPara : nullptr);
}

// ---- devices and shutdown ----

bool CMainFrame::ReadDeviceIds(const wchar_t* szDeviceName, int& nVendorId, int& nProductId) {
    nVendorId = -1;
    nProductId = -1;
    if (!szDeviceName)
        return false;
    std::wstring name(szDeviceName);
    for (wchar_t& c : name)
        c = static_cast<wchar_t>(std::towupper(c));
    size_t at = name.find(L"VID_");
    if (at == std::wstring::npos)
        return false;
    unsigned int vendor = 0, product = 0;
    int nRead = swscanf(name.c_str() + at, L"VID_%x&PID_%x", &vendor, &product);
    if (nRead >= 1)
        nVendorId = static_cast<int>(vendor);
    if (nRead >= 2)
        nProductId = static_cast<int>(product);
    return true;
}

void CMainFrame::OnDeviceChange(const void*, const wchar_t* szDeviceName, bool bArrival) {
    if (!g_pHealthResources)
        return;
    int nVendorId = -1, nProductId = -1;
    if (ReadDeviceIds(szDeviceName, nVendorId, nProductId))
        ShellDeviceChange(nVendorId, nProductId, bArrival);
}

void CMainFrame::Shutdown() {
    ShellLogout();
    KillAllTimers();
    GetClock()->SleepMs(kShutdownLogoutPauseMs);
    if (g_pTrayIcon)
        g_pTrayIcon->NotifyIcon(TRAY_ICON_DELETE);
    if (m_hWnd)
        DestroyWindow(m_hWnd);
}
