// CAlertMessageWin; see AlertMessageWin.h.
#include "reminders/AlertMessageWin.h"

CAlertMessageWin* g_pAlertMessageWin = nullptr;

