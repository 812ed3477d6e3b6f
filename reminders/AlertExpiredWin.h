// CAlertExpiredWin: the missed-alert window. It loads its configured page
// on the main frame's thread; the tray icon asks it to open when the mouse
// passes over the icon.
#pragma once

#include "ui/SciterWindow.h"

class CAlertExpiredWin : public CSciterWindow {
public:
    // Opens the window when there are missed alerts not yet seen.
    virtual void ShowAlertExpired(bool bShow);
};

extern CAlertExpiredWin* g_pAlertExpiredWin;
