// Placeholder of CUserEnv; see UserEnv.h.
#include "health/UserEnv.h"

#include "core/ScriptClassBinder.h"

CUserEnv* g_pUserEnv = nullptr;

int CUserEnv::LoadFromDB() { return 0; }

int CUserEnv::RegisterScriptClass(HVM vm) { return BindEmptyScriptClass(vm, "userEnv"); }

int CUserEnv::BussDataProc(const std::wstring& strReply) {
    (void)strReply;
    return 0;
}
