// CMessageWin: the message toast.
#pragma once

#include "ui/SciterWindow.h"

class CMessageWin : public CSciterWindow {
public:
};

extern CMessageWin* g_pMessageWin;
