// Placeholder of CUserOperation; see UserOperation.h.
#include "reminders/UserOperation.h"

#include "core/ScriptClassBinder.h"

CUserOperation* g_pUserOperation = nullptr;

int CUserOperation::StartWork() { return 0; }

bool CUserOperation::GetUseSecondByName(const wchar_t* name, int& seconds) { (void)name; seconds = 0; return false; }

int CUserOperation::RegisterScriptClass(HVM vm) { return BindEmptyScriptClass(vm, "userOp"); }

int CUserOperation::BussDataProc(const std::wstring& strReply) {
    (void)strReply;
    return 0;
}
