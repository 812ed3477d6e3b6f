// The script class "share"; see share.h.
#include "ui/share.h"

#include "ui/ScriptClassBinder.h"

int RegisterShareScriptClass(HVM vm) { return BindEmptyScriptClass(vm, "share"); }
