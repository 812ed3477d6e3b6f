// CPopWin: a pop-up panel of the floating bar.
#pragma once

#include "ui/SciterWindow.h"

class CPopWin : public CSciterWindow {
public:
};
