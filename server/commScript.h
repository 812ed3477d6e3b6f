// The script class "comm": the pages' door to the server link. The login
// page starts a login with "Login" and follows it through the read-only
// properties; any page can read the net state. Bound by every window that
// owns a UI thread, after the other script classes.
//
// Pages never receive the password: "login_password" answers the mask
// "********" when a password is remembered, else an empty text; a login
// with exactly that mask for the remembered account uses the remembered
// password.
#pragma once

#include "engine/nimboUI.h"

// Defines "comm" on vm. Answers 1 (0 when vm is unusable).
int RegisterCommScriptClass(HVM vm);
