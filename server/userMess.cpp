// Placeholder of CUserMess; see userMess.h.
#include "server/userMess.h"

#include "core/ScriptClassBinder.h"

CUserMess* g_pUserMess = nullptr;

int CUserMess::LoadFromDB() { return 0; }

int CUserMess::RegisterScriptClass(HVM vm) { return BindEmptyScriptClass(vm, "userMess"); }

int CUserMess::BussDataProc(const std::wstring& strReply) {
    (void)strReply;
    return 0;
}
