// Placeholder of CHealthElementSourceType; see HealthElementSourceType.h.
#include "health/HealthElementSourceType.h"
#include "ui/ScriptClassBinder.h"

CHealthElementSourceType* g_pHealthElementSourceType = nullptr;

int CHealthElementSourceType::LoadFromDB() { return 0; }

int CHealthElementSourceType::RegisterScriptClass(HVM vm) { return BindEmptyScriptClass(vm, "healthElementSourceType"); }

int CHealthElementSourceType::BussDataProc(const std::wstring& strReply) {
    (void)strReply;
    return 0;
}
