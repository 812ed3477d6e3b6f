// CAlertExpiredWin: the missed-alert window. For now it loads its page on
// the main frame's thread and stays hidden; the tray icon asks it to open
// when the mouse passes over the icon, which it does once the missed-alert
// list is kept.
#pragma once

#include "ui/SciterWindow.h"

class CAlertExpiredWin : public CSciterWindow {
public:
    CAlertExpiredWin();

    // Opens the window when there are missed alerts not yet seen.
    virtual void ShowAlertExpired(bool bShow);
};

extern CAlertExpiredWin* g_pAlertExpiredWin;
