// Placeholder of CTesting; see Testing.h.
#include "reminders/Testing.h"

#include "core/ScriptClassBinder.h"

CTesting* g_pTesting = nullptr;

int CTesting::StartWork() { return 1; }

int CTesting::RegisterScriptClass(HVM vm) { return BindEmptyScriptClass(vm, "testing"); }

int CTesting::BussDataProc(const std::wstring& strReply) {
    (void)strReply;
    return 0;
}
