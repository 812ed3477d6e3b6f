// CAlertExpiredWin: the missed-alert window at the bottom right of the
// screen. It holds the missed-alert list (CAlertExpiredList) and opens from
// the tray icon when the number of missed alerts changed since the user last
// acknowledged them; its page gets the count and pulls the list through the
// script class "alert" ("GetAlertExpired").
//
// Threading: the window and its hooks run on the main frame's thread; the
// list is read and changed from any thread through its own lock.
#pragma once

#include "reminders/AlertExpiredList.h"
#include "ui/SciterWindow.h"

class CAlertExpiredWin : public CSciterWindow {
public:
    CAlertExpiredWin();

    CAlertExpiredList& GetList() { return m_list; }
    // Places the window at the bottom right.
    void SetWinPos();
    // Opens the window when there are missed alerts not yet acknowledged:
    // hands the page the count and, with bShow, shows the window.
    virtual void ShowAlertExpired(bool bShow);
    // Hides the window from any thread.
    void PostHide();
    // The main frame closes; nothing to do.
    int OnMainFrameClose() { return 0; }

    void Init() override;
    LRESULT OnCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    bool OnBehaviorEvent(HELEMENT he, HELEMENT heTarget, UINT nCode, UINT_PTR nReason) override;
    // The window cannot be dragged.
    LRESULT OnNcHitTest(int, int) override { return HTCLIENT; }

private:
    CAlertExpiredList m_list;
    HELEMENT m_heRoot;
};

extern CAlertExpiredWin* g_pAlertExpiredWin;
