// Placeholder of CHealthResources; see HealthResources.h.
#include "health/HealthResources.h"
#include "ui/ScriptClassBinder.h"

CHealthResources* g_pHealthResources = nullptr;

int CHealthResources::LoadFromDB() { return 0; }

int CHealthResources::RegisterScriptClass(HVM vm) { return BindEmptyScriptClass(vm, "healthResources"); }

int CHealthResources::BussDataProc(const std::wstring& strReply) {
    (void)strReply;
    return 0;
}
