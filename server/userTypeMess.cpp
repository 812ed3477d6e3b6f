// Placeholder of CUserTypeMess; see userTypeMess.h.
#include "server/userTypeMess.h"

#include "core/ScriptClassBinder.h"

CUserTypeMess* g_pUserTypeMess = nullptr;

int CUserTypeMess::LoadFromDB() { return 0; }

int CUserTypeMess::RegisterScriptClass(HVM vm) { return BindEmptyScriptClass(vm, "userTypeMess"); }

int CUserTypeMess::BussDataProc(const std::wstring& strReply) {
    (void)strReply;
    return 0;
}
