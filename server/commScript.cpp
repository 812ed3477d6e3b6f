// The script class "comm"; see commScript.h. Placeholder until the server
// link offers its methods: the class exists so pages can test for it.
#include "server/commScript.h"

#include "ui/ScriptClassBinder.h"

int RegisterCommScriptClass(HVM vm) {
    return BindEmptyScriptClass(vm, "comm");
}
