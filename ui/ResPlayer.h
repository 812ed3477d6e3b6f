// CResPlayer: the media player window.
#pragma once

#include "ui/SciterWindow.h"

class CResPlayer : public CSciterWindow {
public:
};

extern CResPlayer* g_pResPlayer;
