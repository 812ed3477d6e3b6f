// CFloatBarWin; see FloatBarWin.h.
#include "ui/FloatBarWin.h"

CFloatBarWin* g_pFloatBarWin = nullptr;

