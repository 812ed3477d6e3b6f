// CAlertExpiredWin: the missed-alert window.
#pragma once

#include "ui/SciterWindow.h"

class CAlertExpiredWin : public CSciterWindow {
public:
};

extern CAlertExpiredWin* g_pAlertExpiredWin;
