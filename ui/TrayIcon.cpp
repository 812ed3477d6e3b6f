// CTrayIcon; see TrayIcon.h.
#include "ui/TrayIcon.h"

CTrayIcon* g_pTrayIcon = nullptr;

