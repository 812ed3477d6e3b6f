// CMainFrame: the main window. Its page (the configuration's main page)
// holds six frames: home page, assessment, monitor, archives, article and
// assistant. It runs on a UI thread of its own that also carries every
// window without one (floating bar and four panels, message toast, alert
// pop-up, missed-alert window).
//
// Threading: the hooks (Init, OnCommand, OnTimer, OnBehaviorEvent,
// OnNcHitTest, OnDeviceChange, Shutdown) run on the main frame's thread.
// RemoteCall runs on the calling page's thread; its page call is carried to
// the main frame's thread by the base's page-call forms. The Post* methods
// may be called from any thread: they only post a private command id (with
// a heap payload for PostScriptCall and PostElementValue, released by the
// receiver or, when the post fails, by the poster). The replies of the
// first heartbeat arrive while the user's data is still loading, before the
// window exists: what is posted then is kept (each command once, each
// element's latest value) and posted by Init, so that no news of that time
// is lost.
#pragma once

#include "ui/SciterWindow.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

class CBmiTool;
class CHealthElementDataGraph;
class CHomePageAssessGraph;
class CUserOpPopGraph;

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

    // Looks up the page's elements, creates the child windows, timers and
    // the tray icon, and tells the pages and the login window that loading is done.
    void Init() override;
    bool IsMainFrameWindow() const override { return true; }
    // Tray-menu and page-update commands; always 0.
    LRESULT OnCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    // The timer table; nothing happens while the program ends.
    LRESULT OnTimer(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    // The minimise and close buttons.
    bool OnBehaviorEvent(HELEMENT he, HELEMENT heTarget, UINT nCode, UINT_PTR nReason) override;
    // The caption bar (without its buttons and tabs) and the bottom bar drag the window.
    LRESULT OnNcHitTest(int x, int y) override;

    // Calls funcName on the page or frame named by rootID, with the argument
    // as text when bHasPara. Answers the integer of the result, or -1.
    int RemoteCall(const std::wstring& strRootID, const std::wstring& strFuncName, bool bHasPara,
                   const std::wstring& strPara);
    // A device-interface arrival or removal; the name holds "Vid_xxxx&Pid_xxxx".
    void OnDeviceChange(PDEV_BROADCAST_HDR pHeader, const wchar_t* szDeviceName, bool bArrival) override;
    // Logs out, kills the timers, removes the tray icon and destroys the
    // window. Runs on the main frame's thread.
    virtual void Shutdown();
    static bool LogoutWithin(DWORD nLimitMs);

    void KillAllTimers();
    void SetBandTipsTimer(int n, int nSeconds);
    void ResetBandTipsTimers();
    // A band tip's period in timer milliseconds, clamped to the timer's range.
    static UINT BandTipTimerMs(int nSeconds);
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
    // A stored article record: the home page's articles box and the article
    // page's lists read again, each refresh once while one waits.
    void PostArticles();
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
    // A page function to call on this thread; 0, or -1 when the record could
    // not be made or posted.
    int PostScriptCall(const HELEMENT& he, const char* szFuncName);
    int PostScriptCallW(const HELEMENT& he, const wchar_t* szFuncName);
    // An element value for the health engine, applied on this thread; 0 or -1.
    int PostElementValue(const std::wstring& strElementID, int nValueNo, bool bRecordData, bool bRefashDisp);

    // The element of a page-call target (empty before Init found it).
    HELEMENT GetTarget(int nTarget) const;

    // The chart writers, made by Init when charts are available (null before).
    std::shared_ptr<CHomePageAssessGraph> m_pHomePageAssessGraph;
    std::shared_ptr<CUserOpPopGraph> m_pUserOpPopGraph;
    std::shared_ptr<CHealthElementDataGraph> m_pHealthElementDataGraph;
    std::shared_ptr<CBmiTool> m_pBmiTool;

    // The target of a RemoteCall root id; TARGET_NONE outside the list.
    static int TargetOfRootID(const std::wstring& strRootID);
    // Reads vendor and product id after the first "Vid_" of a device name,
    // in any letter case; each -1 when it cannot be read. False without "Vid_".
    static bool ReadDeviceIds(const wchar_t* szDeviceName, int& nVendorId, int& nProductId);

protected:
    // Calls a page function on a target (page-call lock held inside); with
    // pArg the one text argument. Answers the integer of the result, or 0.
    virtual int CallTarget(int nTarget, const char* szFuncName, const CScriptValue* pArg);
    // True when the target's element was found by Init.
    virtual bool IsTargetValid(int nTarget) const;
    // True when the main window is visible.
    virtual bool IsMainVisible() const;
    // Opens the posts: from now on they go straight to the window, and the
    // ones kept until now are posted (Init, before it asks the pages).
    void OpenPosts();

private:
    void FindElements();
    bool CreateChildWindows();
    bool CreateTrayIcon();
    void CreateChartWriters();
    bool IsOverElement(const HELEMENT& he, POINT point) const;
    void Post(UINT nId, LPARAM lParam = 0);
    void PostRefresh(UINT nId);
    void TakeQueuedRefresh(UINT nId);
    bool KeepsPosts() const;
    int PostElementValueNow(const std::wstring& strElementID, int nValueNo, bool bRecordData,
                            bool bRefashDisp);
    bool OnTrayCommand(UINT nId);
    bool OnPageCommand(UINT nId, LPARAM lParam);
    bool OnListCommand(UINT nId, LPARAM lParam);
    void ApplyElementValue(LPARAM lParam);
    void TogglePanel(UINT nId);
    void ConfirmExit();
    void OpenAddress(const wchar_t* szAddress);
    void RedrawIfVisible(const HELEMENT& he);

    HELEMENT m_heTargets[TARGET_COUNT];
    HELEMENT m_heCaption;
    HELEMENT m_heBottom;
    // The caption's buttons and the six tabs, which do not drag the window.
    HELEMENT m_heNoDrag[10];
    HELEMENT m_heMinSize;
    HELEMENT m_heClose;
    HELEMENT m_heFlashTrend;
    HELEMENT m_heUserOp;

    // What was posted before OpenPosts: each command once (a refresh asked
    // twice runs once; the latest lParam) and each element's latest value.
    struct struKeptValue {
        int nValueNo;
        bool bRecordData;
        bool bRefashDisp;
    };
    std::mutex m_csPosts;
    bool m_bPostsOpen = false;
    std::map<UINT, LPARAM> m_mapKeptCommands;
    std::map<std::wstring, struKeptValue> m_mapKeptValues;
    // The refreshes of PostRefresh in the window's queue and not yet run.
    std::set<UINT> m_setQueuedRefreshes;
};

extern CMainFrame* g_pMainFrame;
