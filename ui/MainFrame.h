// CMainFrame: the main window. Its page (the configuration's main page)
// holds six frames: home page, assessment, monitor, archives, article and
// assistant. It runs on a UI thread of its own that also carries every
// window without one (floating bar and four panels, message toast, alert
// pop-up, missed-alert window).
//
// Threading: the hooks (Init, OnCommand, OnTimer, OnBehaviorEvent,
// OnNcHitTest, RemoteCall, Shutdown) run on the main frame's thread, except
// RemoteCall, which runs on the calling page's thread under the page-call
// lock. The Post* methods may be called from any thread: they only post a
// private command id, and the handler does the work on this thread. Workers
// post only once GetWinState() is not 0.
#pragma once

#include "ui/SciterWindow.h"

#include <string>

// Tray-menu commands.
enum {
    ID_TRAY_EXIT = 105,
    ID_TRAY_SHOWMAIN = 32772,
    ID_TRAY_FLOATBAR = 32784,
    ID_TRAY_WEATHER = 32786,
    ID_TRAY_NAVIGATION = 32788,
    ID_TRAY_TODAYALERT = 32789,
    ID_TRAY_COMPUTERUSE = 32790,
    ID_TRAY_NOTE = 32791,
    ID_TRAY_HELP = 32793,
    ID_TRAY_ABOUT = 32794,
};

// The main frame's own command: lParam 1 starts the tray icon's flicker, 0
// stops it. Workers post it instead of touching the icon.
enum { ID_TRAY_SETFLICKER = 32896 };

// Timers of the main window.
enum {
    MAIN_TIMER_TRAY = 1,
    MAIN_TIMER_HEARTBEAT = 30,
    MAIN_TIMER_USEROP = 50,
    MAIN_TIMER_BANDTIPS = 60, // 60 + n, n = 0 to 5
    MAIN_HEARTBEAT_MS = 30000,
};

// The targets of page calls: the page root and the frame documents. The
// monitor frame has a second slot, reached by the root id "halvora_frame_manager".
enum MainTarget {
    TARGET_ROOT,
    TARGET_HOMEPAGE,
    TARGET_ASSESS,
    TARGET_MONITOR,
    TARGET_ARCHIVES,
    TARGET_ARTICLE,
    TARGET_ASSISTANT,
    TARGET_MANAGER,
    TARGET_COUNT,
    TARGET_NONE = -1,
};

enum { BAND_COUNT = 6 };

class CMainFrame : public CSciterWindow {
public:
    CMainFrame();
    ~CMainFrame() override;

    // The page call lock: every call from native code into any page holds it.
    CRITICAL_SECTION m_csScriptCall;

    // Tray-menu and page-update commands; always 0.
    virtual LRESULT OnCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    // The timer table; nothing happens while the program ends.
    virtual LRESULT OnTimer(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);

    // Calls funcName on the page or frame named by rootID, with the argument
    // as text when bHasPara. Answers the integer of the result, or -1.
    int RemoteCall(const std::wstring& strRootID, const std::wstring& strFuncName, bool bHasPara,
                   const std::wstring& strPara);
    // A device-interface arrival or removal; the name holds "Vid_xxxx&Pid_xxxx".
    void OnDeviceChange(const void* pHeader, const wchar_t* szDeviceName, bool bArrival);
    // Logs out, kills the timers, removes the tray icon and destroys the
    // window. Runs on the main frame's thread.
    virtual void Shutdown();

    void KillAllTimers();
    void SetBandTipsTimer(int n, int nSeconds);
    void ResetBandTipsTimers();
    void KillUserOpTimer();
    void SetUserOpTimer();

    // Posters (any thread).
    void PostMonitorPageInit();
    void PostShowNavigationTip();
    void PostArchivesUserInfo();
    void PostAssistantAlertConfigList();
    void PostAssistantAlertToday();
    void PostBandTips(int n);
    void PostAssessRecentAssess();
    void PostBottomUserInfo();
    void PostHomePageArticleToday();
    void PostHomePageAlertToday();
    void PostHomePageUserEnv();
    void PostHomePageLifeIndex();
    void PostHomePageRealWeather();
    void PostHomePageUserInfo();
    void PostHomePageLastAssess();
    void PostHomePageFlashTrend();
    void PostApptypeFlash();
    // The net state changed: the handler updates the tray icon, then the page.
    void PostBottomNetState();
    void PostHomePageUserOpData();
    void PostHomePageAll();
    // Starts or stops the tray icon's flicker on the main frame's thread.
    void PostTrayFlicker(bool bFlicker);

    // The target of a RemoteCall root id; TARGET_NONE outside the list.
    static int TargetOfRootID(const std::wstring& strRootID);
    // Reads vendor and product id after the first "Vid_" of a device name,
    // in any letter case; each -1 when it cannot be read. False without "Vid_".
    static bool ReadDeviceIds(const wchar_t* szDeviceName, int& nVendorId, int& nProductId);

protected:
    // Calls a page function on a target (page-call lock held inside); with
    // pArg the one text argument. Answers the integer of the result, or 0.
    virtual int CallTarget(int nTarget, const char* szFuncName, const std::wstring* pArg);
    // True when the target's element was found by Init.
    virtual bool IsTargetValid(int nTarget) const;
    // True when the main window is visible.
    virtual bool IsMainVisible() const;

private:
    void Post(UINT nId, LPARAM lParam = 0);
    bool OnTrayCommand(UINT nId);
    bool OnPageCommand(UINT nId, LPARAM lParam);
    void TogglePanel(UINT nId);
    void ConfirmExit();
    void OpenAddress(const wchar_t* szAddress);
};

extern CMainFrame* g_pMainFrame;
