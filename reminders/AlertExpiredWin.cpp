// CAlertExpiredWin; see AlertExpiredWin.h.
#include "reminders/AlertExpiredWin.h"

CAlertExpiredWin* g_pAlertExpiredWin = nullptr;

// The missed-alert list is not kept yet, so there is never news to show.
void CAlertExpiredWin::ShowAlertExpired(bool) {}
