// The script class "comm": the pages' door to the server link (login,
// logout and the login status). Bound by every window that owns a UI thread.
#pragma once

#include "engine/nimboUI.h"

// Defines "comm" on vm. Answers 1.
int RegisterCommScriptClass(HVM vm);
