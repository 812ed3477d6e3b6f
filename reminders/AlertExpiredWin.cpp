// CAlertExpiredWin; see AlertExpiredWin.h.
#include "reminders/AlertExpiredWin.h"

CAlertExpiredWin* g_pAlertExpiredWin = nullptr;

