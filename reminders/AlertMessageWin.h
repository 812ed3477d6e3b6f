// CAlertMessageWin: the alert pop-up.
#pragma once

#include "ui/SciterWindow.h"

class CAlertMessageWin : public CSciterWindow {
public:
};

extern CAlertMessageWin* g_pAlertMessageWin;
