// The script class "share": every page's general helpers: the date and time,
// date arithmetic, calls into other pages ("RemoteCall"), the log, the
// user's system settings, the media player, uploads of user actions,
// function use and health notes, and the system actions (shut down, lock the
// workstation, the screen saver).
//
// Threading: the handlers run on the UI thread of the calling page; several
// UI threads may call at once. The class description is built once per
// process and shared by every VM; the "already" flag is one atomic flag.
#pragma once

#include "engine/nimboUI.h"

#include <string>

// Registers the script class "share" on vm; answers 1.
int RegisterShareScriptClass(HVM vm);

// Hands one "RemoteCall" item to the window that owns its root id: ids
// beginning with "halvora" go to the main frame, "popWin" to the floating
// bar. Answers the call's result, or -1 when nothing owns the id.
int RouteRemoteCall(const std::wstring& strRootID, const std::wstring& strFuncName, int nFuncParaFlag,
                    const std::wstring& strFuncPara);
