// CFloatBarWin: the floating bar.
#pragma once

#include "ui/SciterWindow.h"

class CFloatBarWin : public CSciterWindow {
public:
};

extern CFloatBarWin* g_pFloatBarWin;
