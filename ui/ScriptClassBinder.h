// The script-class binder is a core service (core/ScriptClassBinder.h): the
// data classes below the windows bind their script classes with it. This
// name stays for the code that still includes it from here.
#pragma once

#include "core/ScriptClassBinder.h"
