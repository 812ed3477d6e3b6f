// The one way a native class is offered to a page's scripts.
#pragma once

#include "engine/nimboUI.h"

// Registers the script class `name` on vm with no members (classes whose
// data is not offered yet). Answers 1.
int BindEmptyScriptClass(HVM vm, const char* name);
