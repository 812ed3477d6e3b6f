// Placeholder of CUserGroupMess; see userGroupMess.h.
#include "server/userGroupMess.h"

#include "core/ScriptClassBinder.h"

CUserGroupMess* g_pUserGroupMess = nullptr;

int CUserGroupMess::LoadFromDB() { return 0; }

int CUserGroupMess::RegisterScriptClass(HVM vm) { return BindEmptyScriptClass(vm, "userGroupMess"); }

int CUserGroupMess::BussDataProc(const std::wstring& strReply) {
    (void)strReply;
    return 0;
}
