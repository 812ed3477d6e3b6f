// CPopWin; see PopWin.h.
#include "ui/PopWin.h"
