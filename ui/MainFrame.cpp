// CMainFrame; see MainFrame.h.
#include "ui/MainFrame.h"

#include "core/Clock.h"
#include "core/Config.h"
#include "core/CxLog.h"
#include "core/Halvora.h"
#include "health/HealthResources.h"
#include "reminders/assessInfo.h"
#include "ui/AlertExpiredWin.h"
#include "ui/AlertMessageWin.h"
#include "ui/BmiTool.h"
#include "ui/CommandIds.h"
#include "ui/FloatBarWin.h"
#include "ui/HealthElementDataGraph.h"
#include "ui/HomePageAssessGraph.h"
#include "ui/LoginWin.h"
#include "ui/MessageWin.h"
#include "ui/PopWin.h"
#include "ui/ScriptCallRecord.h"
#include "ui/ShellServices.h"
#include "ui/SystemActions.h"
#include "ui/TrayIcon.h"
#include "ui/UserOpPopGraph.h"

#include <cwctype>
#include <memory>
#include <new>
#include <string>
#include <thread>

CMainFrame* g_pMainFrame = nullptr;

CSciterWindow* DeviceChangeWindow() { return g_pMainFrame; }

namespace {

const DWORD kShutdownLogoutPauseMs = 500;
// The logout's share of the shutdown hand-over (ShutdownApp waits 5000 ms
// for the whole of Shutdown): a slow server costs at most this much.
const DWORD kShutdownLogoutLimitMs = 3000;
const wchar_t kHelpAddress[] = L"http://www.halvora.com/portal.php?mod=view&aid=1";
const wchar_t kAboutAddress[] = L"http://www.halvora.com/about.html";

// The page updates that call one function without argument on one target.
struct struPageCommand {
    UINT nId;
    const char* szFuncName;
    int nTarget;
};

const struPageCommand kPageCommands[] = {
    {ID_HOMEPAGE_LASTASSESS, "HomePageLastAssess", TARGET_HOMEPAGE},
    {ID_HOMEPAGE_USERINFO, "HomePageUserInfo", TARGET_HOMEPAGE},
    {ID_HOMEPAGE_REALWEATHER, "HomePageRealWeather", TARGET_HOMEPAGE},
    {ID_HOMEPAGE_LIFEINDEX, "HomePageLifeIndex", TARGET_HOMEPAGE},
    {ID_HOMEPAGE_USERENV, "HomePageUserEnv", TARGET_HOMEPAGE},
    {ID_HOMEPAGE_USEROPDATA, "HomePageUserOpData", TARGET_HOMEPAGE},
    {ID_HOMEPAGE_ALERTTODAY, "HomePageAlertToday", TARGET_HOMEPAGE},
    {ID_HOMEPAGE_ARTICLETODAY, "HomePageArticleToday", TARGET_HOMEPAGE},
    {ID_ARTICLE_NAVIGATION, "BandArticleNavigation", TARGET_ARTICLE},
    {ID_ASSESS_RECENTASSESS, "AssessRecentAssess", TARGET_ASSESS},
    {ID_MONITOR_PAGEINIT, "PageInit", TARGET_MONITOR},
    {ID_BOTTOM_USERINFO, "HalvoraBottomUserInfo", TARGET_ROOT},
    {ID_BOTTOM_NETSTATE, "HalvoraBottomNetState", TARGET_ROOT},
    {ID_ASSISTANT_ALERTTODAY, "AssistantAlertToday", TARGET_ASSISTANT},
    {ID_ASSISTANT_ALERTCONFIGLIST, "AssistantAlertConfigList", TARGET_ASSISTANT},
    {ID_ARCHIVES_USERINFO, "BandUserInfo", TARGET_ARCHIVES},
    {ID_NAVTIP_HOMEPAGE, "ShowNavigationTip", TARGET_HOMEPAGE},
    {ID_NAVTIP_HOMEPAGE + 1, "ShowNavigationTip", TARGET_ASSESS},
    {ID_NAVTIP_HOMEPAGE + 2, "ShowNavigationTip", TARGET_MONITOR},
    {ID_NAVTIP_HOMEPAGE + 3, "ShowNavigationTip", TARGET_ARCHIVES},
    {ID_NAVTIP_HOMEPAGE + 4, "ShowNavigationTip", TARGET_ARTICLE},
    {ID_NAVTIP_HOMEPAGE + 5, "ShowNavigationTip", TARGET_ASSISTANT},
    {ID_HOMEPAGE_FLASHTREND, "LoadFlashTrend", TARGET_HOMEPAGE},
    {ID_HOMEPAGE_APPTYPEFLASH, "LoadApptypeFlash", TARGET_HOMEPAGE},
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
    m_strWinName = L"Main";
    m_strPagePath = ShellPagePath(g_Config.m_strMainPage, L"content/halvora.htm");
    m_bOwnThread = true;
    m_dwStyle = 0x90080000;
    m_dwExStyle = 0;
    m_bVisible = !g_Config.m_bAutoRun;
    m_bAllowRButton = false;
    g_pFloatBarWin = nullptr;
    g_pAlertMessageWin = nullptr;
    g_pMessageWin = nullptr;
    g_pAlertExpiredWin = nullptr;
}

HELEMENT CMainFrame::GetTarget(int nTarget) const {
    return nTarget >= 0 && nTarget < TARGET_COUNT ? m_heTargets[nTarget] : HELEMENT();
}

// ---- initialisation ----

void CMainFrame::FindElements() {
    HELEMENT root = GetRootElement();
    auto byId = [&root](const wchar_t* szId) {
        return root ? SciterSelectElement(root, (std::wstring(L"[id='") + szId + L"']").c_str()) : HELEMENT();
    };
    m_heTargets[TARGET_ROOT] = root;
    for (int n = TARGET_HOMEPAGE; n <= TARGET_ASSISTANT; ++n) {
        HELEMENT frame = byId(kRootIDs[n]);
        m_heTargets[n] = frame ? SciterGetFrameDocument(frame) : HELEMENT();
    }
    // The second monitor slot names the same frame by the monitor page's root id.
    m_heTargets[TARGET_MANAGER] = m_heTargets[TARGET_MONITOR];
    m_heCaption = byId(L"caption");
    m_heBottom = byId(L"bottom");
    const wchar_t* const noDrag[10] = {L"halvora_div_changeskin", L"halvora_div_icor1",
                                       L"halvora_div_minsize",    L"halvora_div_close",
                                       L"halvora_div_showframe0", L"halvora_div_showframe1",
                                       L"halvora_div_showframe2", L"halvora_div_showframe3",
                                       L"halvora_div_showframe4", L"halvora_div_showframe5"};
    for (int i = 0; i < 10; ++i)
        m_heNoDrag[i] = byId(noDrag[i]);
    m_heMinSize = m_heNoDrag[2];
    m_heClose = m_heNoDrag[3];
    HELEMENT home = m_heTargets[TARGET_HOMEPAGE];
    m_heFlashTrend = home ? SciterSelectElement(home, L"[id='homepage_flash_trend']") : HELEMENT();
    m_heUserOp = home ? SciterSelectElement(home, L"[id='homepage_div_userop']") : HELEMENT();
}

// Each child window is made once (Init may run twice) and started on this
// thread. False when one cannot be allocated.
bool CMainFrame::CreateChildWindows() {
    if (!g_pFloatBarWin) {
        g_pFloatBarWin = new (std::nothrow) CFloatBarWin();
        if (!g_pFloatBarWin) {
            HLOG(LOG_LEVEL_ERROR, L"g_pFloatBarWin == NULL!!!");
            return false;
        }
        g_pFloatBarWin->StartWin();
    }
    if (!g_pAlertMessageWin) {
        g_pAlertMessageWin = new (std::nothrow) CAlertMessageWin();
        if (!g_pAlertMessageWin) {
            HLOG(LOG_LEVEL_ERROR, L"g_pAlertMessageWin == NULL!!!");
            return false;
        }
        g_pAlertMessageWin->StartWin();
    }
    if (!g_pMessageWin) {
        g_pMessageWin = new (std::nothrow) CMessageWin();
        if (!g_pMessageWin) {
            HLOG(LOG_LEVEL_ERROR, L"g_pMessageWin == NULL!!!");
            return false;
        }
        g_pMessageWin->StartWin();
    }
    if (!g_pAlertExpiredWin) {
        g_pAlertExpiredWin = new (std::nothrow) CAlertExpiredWin();
        if (!g_pAlertExpiredWin) {
            HLOG(LOG_LEVEL_ERROR, L"g_pAlertExpiredWin == NULL!!!");
            return false;
        }
        g_pAlertExpiredWin->StartWin();
    }
    return true;
}

bool CMainFrame::CreateTrayIcon() {
    if (!g_pTrayIcon) {
        g_pTrayIcon = new (std::nothrow) CTrayIcon(GetModuleInstance(), m_hWnd);
        if (!g_pTrayIcon) {
            HLOG(LOG_LEVEL_ERROR, L"g_pTrayIcon == NULL!!!");
            return false;
        }
    }
    g_pTrayIcon->SetFlicker(false);
    g_pTrayIcon->AddIcon(GetModuleInstance(), m_hWnd);
    if (!m_bVisible)
        g_pTrayIcon->ShowBalloon(L"欢迎使用Halvora",
                                 L"  点击这里图标打开主界面。\r\n  鼠标右键打开功能菜单。", L"");
    return true;
}

// Made once (Init may run twice). The computer-use monitor writes its
// pie's text at once; the assessment fills its chart when it loads its data.
void CMainFrame::CreateChartWriters() {
    if (!ShellFlashInstalled())
        return;
    if (!m_pHomePageAssessGraph)
        m_pHomePageAssessGraph = std::make_shared<CHomePageAssessGraph>();
    if (!m_pUserOpPopGraph)
        m_pUserOpPopGraph = std::make_shared<CUserOpPopGraph>();
    ShellMakeUserOpGraphData();
    if (!m_pHealthElementDataGraph)
        m_pHealthElementDataGraph = std::make_shared<CHealthElementDataGraph>();
    if (!m_pBmiTool)
        m_pBmiTool = std::make_shared<CBmiTool>();
}

void CMainFrame::Init() {
    OpenPosts();
    SetRoundRgn(6);
    FindElements();
    SetTitle(L"Halvora");
    if (!CreateChildWindows())
        return;
    CreateChartWriters();
    if (g_pAssessInfo)
        g_pAssessInfo->RefashLastAssessInfo();
    SetTimer(m_hWnd, MAIN_TIMER_HEARTBEAT, MAIN_HEARTBEAT_MS, nullptr);
    ResetBandTipsTimers();
    SetUserOpTimer();
    if (!CreateTrayIcon())
        return;
    if (m_bVisible)
        Post(ID_NAVTIP_HOMEPAGE);
    CSciterWindow::Init();
    ShellQueueHeartbeat();
    SetLoginStepText(L"加载完成");
    if (g_pLoginWin && g_pLoginWin->m_hWnd)
        SendMessageW(g_pLoginWin->m_hWnd, WM_QUIT, 0, 0);
    SetWindowLongPtrW(m_hWnd, GWL_STYLE, GetWindowLongPtrW(m_hWnd, GWL_STYLE) | WS_MINIMIZEBOX);
    PostHomePageAll();
    if (g_Config.m_bAutoRunWithWindows && g_Config.m_bAutoLoginWhenRun)
        PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
    else
        ShowWindow(m_hWnd, SW_SHOW);
}

// ---- page events and dragging ----

bool CMainFrame::OnBehaviorEvent(HELEMENT, HELEMENT heTarget, UINT nCode, UINT_PTR) {
    if (nCode != (NIMBO_BUTTON_CLICK | NIMBO_SINKING) || !heTarget)
        return false;
    if (m_heMinSize && heTarget == m_heMinSize) {
        ShowWindow(m_hWnd, SW_MINIMIZE);
        return true;
    }
    if (m_heClose && heTarget == m_heClose) {
        PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
        return true;
    }
    return false;
}

bool CMainFrame::IsOverElement(const HELEMENT& he, POINT point) const {
    RECT rect;
    return he && SciterGetElementLocation(he, &rect) && PtInRect(&rect, point);
}

LRESULT CMainFrame::OnNcHitTest(int x, int y) {
    if (!m_heCaption || !m_heBottom)
        return HTCLIENT;
    POINT point = {x, y};
    ScreenToClient(m_hWnd, &point);
    if (IsOverElement(m_heBottom, point))
        return HTCAPTION;
    if (!IsOverElement(m_heCaption, point))
        return HTCLIENT;
    for (const HELEMENT& he : m_heNoDrag)
        if (IsOverElement(he, point))
            return HTCLIENT;
    return HTCAPTION;
}

// ---- posters ----

void CMainFrame::Post(UINT nId, LPARAM lParam) {
    {
        std::lock_guard<std::mutex> lock(m_csPosts);
        if (KeepsPosts()) {
            try {
                m_mapKeptCommands[nId] = lParam;
            } catch (const std::bad_alloc&) {
                HLOG(LOG_LEVEL_ERROR, L"no memory to keep command %u for the main window", nId);
            }
            return;
        }
    }
    if (m_hWnd)
        PostMessageW(m_hWnd, WM_COMMAND, nId, lParam);
}

// A catch-up stores many records in a row: a refresh already waiting in the
// window's queue is not posted again, and it is taken off the waiting ones
// before the page reads, so a record stored meanwhile posts another.
void CMainFrame::PostRefresh(UINT nId) {
    {
        std::lock_guard<std::mutex> lock(m_csPosts);
        if (!KeepsPosts()) {
            if (!m_hWnd || m_setQueuedRefreshes.count(nId) || !PostMessageW(m_hWnd, WM_COMMAND, nId, 0))
                return;
            try {
                m_setQueuedRefreshes.insert(nId);
            } catch (const std::bad_alloc&) {
                HLOG(LOG_LEVEL_ERROR, L"no memory to mark refresh %u as waiting", nId);
            }
            return;
        }
    }
    Post(nId);
}

void CMainFrame::TakeQueuedRefresh(UINT nId) {
    std::lock_guard<std::mutex> lock(m_csPosts);
    m_setQueuedRefreshes.erase(nId);
}

// Posts are kept only until the window exists (a window's queue holds
// what is posted while it loads its page, until Init has run).
bool CMainFrame::KeepsPosts() const {
    return !m_bPostsOpen && !m_hWnd;
}

// Under the lock, so a post made meanwhile on another thread is either kept
// and posted here or posted by itself, never lost. Init runs on this
// window's thread: the kept posts are handled once it has returned, when
// the pages' targets are known.
void CMainFrame::OpenPosts() {
    std::lock_guard<std::mutex> lock(m_csPosts);
    if (m_bPostsOpen)
        return;
    m_bPostsOpen = true;
    for (const auto& command : m_mapKeptCommands)
        PostMessageW(m_hWnd, WM_COMMAND, command.first, command.second);
    for (const auto& value : m_mapKeptValues)
        PostElementValueNow(value.first, value.second.nValueNo, value.second.bRecordData,
                            value.second.bRefashDisp);
    m_mapKeptCommands.clear();
    m_mapKeptValues.clear();
}

void CMainFrame::PostMonitorPageInit() {
    Post(ID_MONITOR_PAGEINIT);
}
void CMainFrame::PostShowNavigationTip() {
    Post(ID_NAVTIP_HOMEPAGE);
}
void CMainFrame::PostArchivesUserInfo() {
    Post(ID_ARCHIVES_USERINFO);
}
void CMainFrame::PostAssistantAlertConfigList() {
    Post(ID_ASSISTANT_ALERTCONFIGLIST);
}
void CMainFrame::PostAssistantAlertToday() {
    Post(ID_ASSISTANT_ALERTTODAY);
}
void CMainFrame::PostBandTips(int n) {
    if (n >= 0 && n < BAND_COUNT)
        Post(ID_BANDTIPS_HOMEPAGE + n);
}
void CMainFrame::PostAssessRecentAssess() {
    Post(ID_ASSESS_RECENTASSESS);
}
void CMainFrame::PostBottomUserInfo() {
    Post(ID_BOTTOM_USERINFO);
}
void CMainFrame::PostHomePageArticleToday() {
    Post(ID_HOMEPAGE_ARTICLETODAY);
}
void CMainFrame::PostArticles() {
    PostRefresh(ID_HOMEPAGE_ARTICLETODAY);
    PostRefresh(ID_ARTICLE_NAVIGATION);
}
void CMainFrame::PostHomePageAlertToday() {
    Post(ID_HOMEPAGE_ALERTTODAY);
}
void CMainFrame::PostHomePageUserEnv() {
    Post(ID_HOMEPAGE_USERENV);
}
void CMainFrame::PostHomePageLifeIndex() {
    Post(ID_HOMEPAGE_LIFEINDEX);
}
void CMainFrame::PostHomePageRealWeather() {
    Post(ID_HOMEPAGE_REALWEATHER);
}
void CMainFrame::PostHomePageUserInfo() {
    Post(ID_HOMEPAGE_USERINFO);
}
void CMainFrame::PostHomePageLastAssess() {
    Post(ID_HOMEPAGE_LASTASSESS);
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
    Post(ID_HOMEPAGE_USEROPDATA);
    PostApptypeFlash();
}
void CMainFrame::PostTrayFlicker(bool bFlicker) {
    Post(ID_TRAY_SETFLICKER, bFlicker ? 1 : 0);
}

int CMainFrame::PostScriptCall(const HELEMENT& he, const char* szFuncName) {
    return PostScriptCallRecord(m_hWnd, he, szFuncName);
}

int CMainFrame::PostScriptCallW(const HELEMENT& he, const wchar_t* szFuncName) {
    return szFuncName ? PostScriptCall(he, NarrowName(szFuncName).c_str()) : -1;
}

int CMainFrame::PostElementValue(const std::wstring& strElementID, int nValueNo, bool bRecordData,
                                 bool bRefashDisp) {
    {
        std::lock_guard<std::mutex> lock(m_csPosts);
        if (KeepsPosts()) {
            try {
                m_mapKeptValues[strElementID] = struKeptValue{nValueNo, bRecordData, bRefashDisp};
            } catch (const std::bad_alloc&) {
                return -1;
            }
            return 0;
        }
    }
    return PostElementValueNow(strElementID, nValueNo, bRecordData, bRefashDisp);
}

int CMainFrame::PostElementValueNow(const std::wstring& strElementID, int nValueNo, bool bRecordData,
                                    bool bRefashDisp) {
    CScriptValue* pValue = new (std::nothrow) CScriptValue(CScriptValue::MakeMap());
    if (!pValue)
        return -1;
    pValue->SetItem(L"elementID", strElementID);
    pValue->SetItem(L"valueNo", nValueNo);
    pValue->SetItem(L"bRecordData", bRecordData);
    pValue->SetItem(L"bRefashDisp", bRefashDisp);
    return PostPayloadCommand(m_hWnd, ID_MODULE_ELEMENTVALUE, pValue,
                              [](void* p) { delete static_cast<CScriptValue*>(p); });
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
        SetTimer(m_hWnd, MAIN_TIMER_BANDTIPS + n, BandTipTimerMs(nSeconds), nullptr);
}

UINT CMainFrame::BandTipTimerMs(int nSeconds) {
    // A page may answer any number of seconds; the timer takes at most
    // USER_TIMER_MAXIMUM milliseconds (about 24.8 days).
    uint64_t nMs = static_cast<uint64_t>(nSeconds > 0 ? nSeconds : 0) * 1000;
    return static_cast<UINT>(nMs < USER_TIMER_MAXIMUM ? nMs : USER_TIMER_MAXIMUM);
}

void CMainFrame::ResetBandTipsTimers() {
    for (int n = 0; n < BAND_COUNT; ++n) {
        KillTimer(m_hWnd, MAIN_TIMER_BANDTIPS + n);
        int nSeconds = ShellGetShowTipSeconds(n);
        if (nSeconds > 0)
            SetTimer(m_hWnd, MAIN_TIMER_BANDTIPS + n, BandTipTimerMs(nSeconds), nullptr);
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

void CMainFrame::ApplyElementValue(LPARAM lParam) {
    std::unique_ptr<CScriptValue> pValue(reinterpret_cast<CScriptValue*>(lParam));
    if (!pValue)
        return;
    const CScriptValue& value = *pValue;
    std::wstring strID = value.GetItem(L"elementID").GetString();
    int nValueNo = value.GetItem(L"valueNo").GetInt(-29999);
    bool bRecordData = value.GetItem(L"bRecordData").GetBool(true);
    bool bRefashDisp = value.GetItem(L"bRefashDisp").GetBool(true);
    pValue.reset();
    ShellSetHealthElementValueNo(strID, nValueNo, bRecordData, bRefashDisp);
}

void CMainFrame::RedrawIfVisible(const HELEMENT& he) {
    if (he && IsMainVisible())
        SciterUpdateElement(he);
}

// The commands that carry a payload or pop a list, and the alert reload.
bool CMainFrame::OnListCommand(UINT nId, LPARAM lParam) {
    switch (nId) {
    case ID_MAIN_SCRIPTCALL: {
        std::unique_ptr<struScriptCallRecord> pRecord = TakeScriptCallRecord(lParam);
        if (pRecord)
            CSciterWindow::CallScriptFunction(pRecord->heTarget, pRecord->strFunction.c_str());
        return true;
    }
    case ID_MODULE_ELEMENTVALUE:
        ApplyElementValue(lParam);
        return true;
    case ID_MODULE_ELEMENTLIST_DATA: {
        CScriptValue list = ShellPopElementList();
        if (list.Length() >= 1 && IsTargetValid(TARGET_MONITOR))
            CallTarget(TARGET_MONITOR, "RefashElementList", &list);
        return true;
    }
    case ID_MODULE_HISTLIST_DATA: {
        CScriptValue list = ShellPopDeviceHistory();
        if (list.Length() < 1)
            return true;
        HLOG(LOG_LEVEL_MESSAGE, L"ID_MODULE_HISTLIST_DATA:[%d]", list.Length());
        if (IsTargetValid(TARGET_MONITOR))
            CallTarget(TARGET_MONITOR, "HemOpenDeviceHistoricalData", &list);
        return true;
    }
    case ID_MONITOR_FLASHTREND: {
        CScriptValue list = ShellPopDeviceHistory();
        if (list.Length() >= 1 && IsTargetValid(TARGET_MONITOR))
            CallTarget(TARGET_MONITOR, "LoadFlashTrend", &list);
        return true;
    }
    case ID_ALERT_RELOAD:
        ShellReloadAlerts();
        return true;
    }
    return false;
}

bool CMainFrame::OnPageCommand(UINT nId, LPARAM lParam) {
    if (OnListCommand(nId, lParam))
        return true;
    if (nId >= ID_BANDTIPS_HOMEPAGE && nId < ID_BANDTIPS_HOMEPAGE + BAND_COUNT) {
        int n = static_cast<int>(nId - ID_BANDTIPS_HOMEPAGE);
        SetBandTipsTimer(n, CallTarget(kBandTargets[n], kBandTipFunctions[n], nullptr));
        return true;
    }
    if (nId == ID_BOTTOM_NETSTATE && g_pTrayIcon)
        g_pTrayIcon->UpdateNetState();
    for (const struPageCommand& command : kPageCommands) {
        if (command.nId != nId)
            continue;
        TakeQueuedRefresh(nId);
        CallTarget(command.nTarget, command.szFuncName, nullptr);
        if (nId == ID_HOMEPAGE_FLASHTREND)
            RedrawIfVisible(m_heFlashTrend);
        if (nId == ID_HOMEPAGE_APPTYPEFLASH)
            RedrawIfVisible(m_heUserOp);
        return true;
    }
    return false;
}

LRESULT CMainFrame::OnCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    UINT nId = LOWORD(wParam);
    if (nId == ID_TRAY_SETFLICKER) {
        if (g_pTrayIcon)
            g_pTrayIcon->SetFlicker(lParam != 0);
        return 0;
    }
    if (!OnTrayCommand(nId) && !OnPageCommand(nId, lParam))
        CSciterWindow::OnCommand(msg, wParam, lParam, bHandled);
    return 0;
}

// ---- page calls ----

int CMainFrame::CallTarget(int nTarget, const char* szFuncName, const CScriptValue* pArg) {
    HELEMENT he = GetTarget(nTarget);
    if (!he)
        return 0;
    CScriptValue result = pArg ? CSciterWindow::CallScriptFunctionArg(he, szFuncName, *pArg)
                               : CSciterWindow::CallScriptFunction(he, szFuncName);
    return result.GetInt(0);
}

bool CMainFrame::IsTargetValid(int nTarget) const {
    return GetTarget(nTarget) != nullptr;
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
    CScriptValue para(strPara);
    return CallTarget(nTarget, NarrowName(strFuncName).c_str(), bHasPara ? &para : nullptr);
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

void CMainFrame::OnDeviceChange(PDEV_BROADCAST_HDR, const wchar_t* szDeviceName, bool bArrival) {
    if (!g_pHealthResources)
        return;
    int nVendorId = -1, nProductId = -1;
    if (ReadDeviceIds(szDeviceName, nVendorId, nProductId))
        ShellDeviceChange(nVendorId, nProductId, bArrival);
}

// The logout runs on a thread of its own and is waited for at most
// nLimitMs; one still waiting for its server then ends with the process.
// Answers true when it finished in time.
bool CMainFrame::LogoutWithin(DWORD nLimitMs) {
    struct struLogoutRun {
        HANDLE hDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ~struLogoutRun() {
            if (hDone)
                CloseHandle(hDone);
        }
    };
    auto run = std::make_shared<struLogoutRun>();
    if (!run->hDone)
        return ShellLogout() >= 0;
    try {
        std::thread([run] {
            ShellLogout();
            SetEvent(run->hDone);
        }).detach();
    } catch (...) {
        HLOG(LOG_LEVEL_ERROR, L"no thread for the logout: the program ends without it");
        return false;
    }
    if (WaitForSingleObject(run->hDone, nLimitMs) == WAIT_OBJECT_0)
        return true;
    HLOG(LOG_LEVEL_WARNING, L"the logout got no answer within %lu ms: the program ends without it",
         static_cast<unsigned long>(nLimitMs));
    return false;
}

void CMainFrame::Shutdown() {
    LogoutWithin(kShutdownLogoutLimitMs);
    KillAllTimers();
    GetClock()->SleepMs(kShutdownLogoutPauseMs);
    if (g_pTrayIcon)
        g_pTrayIcon->NotifyIcon(TRAY_ICON_DELETE);
    if (m_hWnd)
        DestroyWindow(m_hWnd);
}
