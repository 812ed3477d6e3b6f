// CResPlayer; see ResPlayer.h.
#include "ui/ResPlayer.h"

CResPlayer* g_pResPlayer = nullptr;

