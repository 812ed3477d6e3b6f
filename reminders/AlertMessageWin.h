// CAlertMessageWin: the alert pop-up. For now it loads its page on the main
// frame's thread and stays hidden; its alert queue comes with the reminders.
#pragma once

#include "ui/SciterWindow.h"

class CAlertMessageWin : public CSciterWindow {
public:
    CAlertMessageWin();
};

extern CAlertMessageWin* g_pAlertMessageWin;
