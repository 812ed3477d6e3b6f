// CMessageWin; see MessageWin.h.
#include "ui/MessageWin.h"

CMessageWin* g_pMessageWin = nullptr;

