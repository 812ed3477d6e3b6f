// Placeholder of CHealthElementSource; see HealthElementSource.h.
#include "health/HealthElementSource.h"
#include "ui/ScriptClassBinder.h"

CHealthElementSource* g_pHealthElementSource = nullptr;

int CHealthElementSource::LoadFromDB() { return 0; }

int CHealthElementSource::RegisterScriptClass(HVM vm) { return BindEmptyScriptClass(vm, "healthElementSource"); }

int CHealthElementSource::BussDataProc(const std::wstring& strReply) {
    (void)strReply;
    return 0;
}
