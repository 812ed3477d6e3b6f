// Placeholder of CUserExInfo; see userExInfo.h.
#include "server/userExInfo.h"

#include "core/ScriptClassBinder.h"

CUserExInfo* g_pUserExInfo = nullptr;

int CUserExInfo::ReadUserExFromDB() { return 1; }

int CUserExInfo::RegisterScriptClass(HVM vm) { return BindEmptyScriptClass(vm, "userExp"); }

int CUserExInfo::BussDataProc(const std::wstring& strReply) {
    (void)strReply;
    return 0;
}
