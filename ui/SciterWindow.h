// CSciterWindow: the base of every window of the program: a top-level pop-up
// of the class "NimboBaseWindow" whose whole client area is the nimboUI
// engine's view of one HTML page.
//
// Life of a window. A subclass constructor sets the plain fields below
// (name, page, styles, visibility, own thread). StartWin (state 1) then
// either starts a UI thread of its own (m_bOwnThread: the thread creates the
// window, binds the script classes, loads the page and runs the message
// loop) or creates the window at once on the calling thread. Once the page
// is loaded Init runs (base: state 2) and the window is shown when
// m_bVisible is set. WM_CLOSE only hides; WM_DESTROY, or WM_QUIT sent to the
// window, destroys it and ends its own thread's loop. g_nRunState 4 ends
// every loop at its next message.
//
// Hooks. Subclasses override the virtual hooks (OnCommand, OnTimer,
// OnBehaviorEvent, OnNcHitTest, Init, ...); they run only on the window's
// thread. Other threads post WM_COMMAND ids (ui/CommandIds.h), read
// GetWinState, or call page functions through CallScriptFunction*, which
// carry the call to the window's thread when needed.
//
// Page calls. Every call from native code into a page takes the
// process-wide page-call lock m_csScriptCall, on the page's own thread.
#pragma once

#include "engine/nimboUI.h"
#include "ui/ScriptCallLock.h"

#include <windows.h>

#include <dbt.h>

#include <atomic>
#include <string>

// The time a page call from another thread waits for the page's thread.
const DWORD SCRIPT_CALL_FOREIGN_TIMEOUT_MS = 3000;
// The leave-check timer of the floating bar and its panels.
enum { LEAVE_CHECK_TIMER_ID = 20, LEAVE_CHECK_TIMER_MS = 200 };

class CSciterWindow : public CNimboEventHandler, public CNimboHost {
public:
    CSciterWindow();
    virtual ~CSciterWindow() = default;
    CSciterWindow(const CSciterWindow&) = delete;
    CSciterWindow& operator=(const CSciterWindow&) = delete;

    // State 1; starts the own UI thread (its result: 0 or -1), or creates
    // the window on the calling thread and answers 0.
    virtual int StartWin();
    // Starts the UI thread and lists it in g_UIThreadList; 0 or -1.
    int CreateWinThread();
    // Creates the window, binds the script classes, loads the page, runs
    // Init and shows or hides the window. 0, or -1 when the window or the
    // page failed (logged; the state stays 1).
    virtual int Create();
    // Registers the class and creates the window; 1 or 0.
    int CreateWin();
    // true: BeforeShow, then SW_SHOW; false: SW_HIDE.
    void Show(bool bShow);

    int GetWinState() const { return m_nWinState.load(); }
    HWND GetHwnd() const { return m_hWnd; }
    HVM GetVM() const { return m_hVM; }
    HANDLE GetThreadHandle() const { return m_hThread; }
    DWORD GetThreadId() const { return m_dwThreadId; }
    // True once the window's UI thread has ended (or never started).
    bool IsThreadEnded() const;
    HELEMENT GetRootElement() const;
    void SetTitle(const wchar_t* szTitle);
    void SetRoundRgn(int d);
    // Sizes the window to the page's minimum size and centres it on the screen.
    void CenterByMinSize();
    // Moves the window, its size kept, to the bottom of the work area, 20
    // pixels in from the screen's right edge (the toast's and the floating
    // bar's place). When hBelow is a shown window that this place would
    // cover (the floating bar, under the toast), the window sits just above
    // it instead, as the bar's panels do, so both stay in view.
    void MoveToBottomRight(HWND hBelow = nullptr);
    // Asks for WM_MOUSEHOVER / WM_MOUSELEAVE once per arming: TRUE, or the
    // system error code when the request failed.
    DWORD TrackMouse(DWORD dwFlags, DWORD dwHoverTime);
    void StartLeaveCheckTimer();
    void StopLeaveCheckTimer();
    static HINSTANCE GetModuleInstance();

    // Page calls (see the file comment): the page function szName of he's
    // document with no or one argument; undefined when it cannot be called.
    static CScriptValue CallScriptFunction(HELEMENT he, const char* szName);
    static CScriptValue CallScriptFunctionArg(HELEMENT he, const char* szName, const CScriptValue& arg);
    static CScriptValue CallScriptFunctionArgW(HELEMENT he, const wchar_t* szName, const CScriptValue& arg);
    // The process-wide page-call lock (see ScriptCallLock.h).
    static CScriptCallLock m_csScriptCall;

    // --- hooks the subclasses override ---
    // view.xcall(name, ...) from the page: "debug" and "shell-exec".
    virtual bool OnScriptCall(HELEMENT he, const char* szName, int nArgc, const CScriptValue* pArgv,
                              CScriptValue& result);
    // Base: the document-complete event (152) runs Init. Answers handled.
    virtual bool OnBehaviorEvent(HELEMENT he, HELEMENT heTarget, UINT nCode, UINT_PTR nReason);
    // Screen coordinates; base answers HTCLIENT.
    virtual LRESULT OnNcHitTest(int x, int y);
    virtual void BeforeShow() {}
    // Runs once the page is loaded (possibly twice; see Create). Base: state 2.
    virtual void Init();
    virtual LRESULT OnCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnTimer(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnWindowPosChanging(UINT msg, WPARAM wParam, WINDOWPOS* pPos, BOOL& bHandled);
    virtual LRESULT OnMouseMove(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnLButtonDown(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnLButtonUp(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnMouseHover(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    virtual LRESULT OnMouseLeave(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    // A device-interface arrival or removal reached a window; the base window
    // procedure hands it to the device-change window's override
    // (DeviceChangeWindow). Base does nothing.
    virtual void OnDeviceChange(PDEV_BROADCAST_HDR pHeader, const wchar_t* szDeviceName, bool bArrival);
    // The main frame's window: its thread ending ends the main thread's wait.
    virtual bool IsMainFrameWindow() const { return false; }
    // The window's own UI thread is about to end: its loop is over and its
    // window gone. The last use of the object by the thread; base does nothing.
    virtual void OnThreadEnd() {}

    // --- the engine's interfaces ---
    bool HandleBehaviorEvent(const struNimboBehaviorEvent& event) override;
    bool HandleScriptCall(HELEMENT he, const char* szName, int nArgc, const CScriptValue* pArgv,
                          CScriptValue& result) override;
    UINT on_load_data(struNimboLoadData* pData) override;
    UINT on_load_done(struNimboLoadData*) override { return 0; }
    UINT on_engine_end(HWND) override { return 0; }
    UINT on_behavior_request(HWND, const wchar_t*) override { return 0; }

    bool m_bOwnThread = false;
    HWND m_hOwnerWnd = nullptr;
    HANDLE m_hThread = nullptr;
    DWORD m_dwThreadId = 0;
    std::wstring m_strWinName;
    std::wstring m_strPagePath;
    DWORD m_dwStyle = 0x90080000;
    DWORD m_dwExStyle = 0;
    bool m_bVisible = false;
    bool m_bAllowRButton = true;
    HWND m_hWnd = nullptr;
    HVM m_hVM = nullptr;
    bool m_bTrackArmed = true;
    // Test seam: create the window message-only (no display needed).
    bool m_bMessageOnly = false;

protected:
    static DWORD WINAPI RunThread(LPVOID pParam);
    static LRESULT CALLBACK WndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static bool RegisterBaseWindowClass();
    // The rest of WndProc once the engine has declined the message.
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT engineResult);
    void BindScriptClasses();

    std::atomic<int> m_nWinState{0};
    // Set when the thread was made but could not be listed: it ends at once.
    std::atomic<bool> m_bAbandonThread{false};
};

// The window that takes every window's device-interface broadcasts: the main
// frame, null while there is none. Defined with the main frame, so the window
// base needs nothing of it.
CSciterWindow* DeviceChangeWindow();
