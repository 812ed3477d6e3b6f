// CResPlayer; see ResPlayer.h.
#include "ui/ResPlayer.h"

CResPlayer* g_pResPlayer = nullptr;

// The player's XML builder does not exist yet, so there is nothing to play.
bool CResPlayer::OpenResPlayer(const CScriptValue&, const CScriptValue&, const CScriptValue&) {
    return false;
}
