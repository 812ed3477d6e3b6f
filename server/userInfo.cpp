// Placeholder of CUserInfo; see userInfo.h.
#include "server/userInfo.h"
#include "ui/ScriptClassBinder.h"

CUserInfo* g_pUserInfo = nullptr;

int CUserInfo::ReadUserFromDB() { return 1; }

int CUserInfo::RegisterScriptClass(HVM vm) { return BindEmptyScriptClass(vm, "user"); }

int CUserInfo::BussDataProc(const std::wstring& strReply) {
    (void)strReply;
    return 0;
}
