// CTrayIcon: the tray icon with its menu and net-state flicker.
#pragma once

#include "ui/SciterWindow.h"

class CTrayIcon : public CSciterWindow {
public:
};

extern CTrayIcon* g_pTrayIcon;
