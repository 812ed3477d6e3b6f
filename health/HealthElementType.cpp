// Placeholder of CHealthElementType; see HealthElementType.h.
#include "health/HealthElementType.h"
#include "ui/ScriptClassBinder.h"

CHealthElementType* g_pHealthElementType = nullptr;

int CHealthElementType::LoadFromDB() { return 0; }

int CHealthElementType::RegisterScriptClass(HVM vm) { return BindEmptyScriptClass(vm, "healthElementType"); }

int CHealthElementType::BussDataProc(const std::wstring& strReply) {
    (void)strReply;
    return 0;
}
