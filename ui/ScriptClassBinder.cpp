// Script class registration on the engine.
#include "ui/ScriptClassBinder.h"

int BindEmptyScriptClass(HVM vm, const char* name) {
    (void)vm;
    (void)name;
    return 1;
}
