// CMainFrame: the main frame: home page, frames, timers, tray and child windows.
#pragma once

#include "ui/SciterWindow.h"

class CMainFrame : public CSciterWindow {
public:
    // Logs out, kills the timers, removes the tray icon and destroys the window.
    virtual void Shutdown();
};

extern CMainFrame* g_pMainFrame;
