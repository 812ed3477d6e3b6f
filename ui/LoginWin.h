// CLoginWin: the first window of a run, the login page on a UI thread of its
// own. The page logs in through the script class "comm"; while the login and
// the loading steps run, the window shows their status text, which any
// thread delivers with PostUpdateLoginStatus (the window's own thread then
// hands it to the page function "UpdateLoginStatusInfo"). The main frame's
// Init ends the window with WM_QUIT once loading is done; the object itself
// lives for the whole run (g_pLoginWin).
#pragma once

#include "ui/SciterWindow.h"

#include <atomic>

// What a status post asks of the window besides the page refresh (lParam).
enum {
    LOGIN_POST_REFRESH = 0,
    LOGIN_POST_SHOW = 1,        // show the window too (a login failed)
    LOGIN_POST_LOAD_FAILED = 2, // a loading step stopped: show it; closing ends the program
};

class CLoginWin : public CSciterWindow {
public:
    // What the close button does.
    enum CloseAction { CLOSE_NOTHING, CLOSE_HIDE, CLOSE_END_PROGRAM };

    CLoginWin();

    // Looks up the page root, "window-caption" and "window-close", then the
    // base Init (window state 2).
    void Init() override;
    // Every point is client area: the page provides any dragging.
    LRESULT OnNcHitTest(int x, int y) override;
    // The close button acts by the login state (CloseActionFor).
    bool OnBehaviorEvent(HELEMENT he, HELEMENT heTarget, UINT nCode, UINT_PTR nReason) override;
    // ID_LOGIN_STATUSINFO: the status text to the page.
    LRESULT OnCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

    // Posts the status update (any thread); nHow is a LOGIN_POST_* value.
    void PostUpdateLoginStatus(int nHow = LOGIN_POST_REFRESH);

    // The close button's action for a login state (0 none, 1 running, 2 done,
    // 3 failed), whether a loading step stopped, and the main frame's state.
    static CloseAction CloseActionFor(int nLoginState, bool bLoadFailed, int nMainFrameState);
    bool IsLoadFailed() const { return m_bLoadFailed.load(); }

protected:
    // What the close button does here; the base ends the program by the run state.
    virtual void EndProgram();

private:
    bool IsCloseTarget(HELEMENT heTarget) const;
    void UpdateStatus();

    HELEMENT m_heRoot;
    HELEMENT m_heCaption;
    HELEMENT m_heClose;
    std::atomic<bool> m_bLoadFailed{false};
};

extern CLoginWin* g_pLoginWin;
