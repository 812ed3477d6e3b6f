// Placeholder of CAssessInfo; see assessInfo.h.
#include "reminders/assessInfo.h"

#include "core/ScriptClassBinder.h"

CAssessInfo* g_pAssessInfo = nullptr;

int CAssessInfo::LoadFromDB() { return 1; }

int CAssessInfo::RegisterScriptClass(HVM vm) { return BindEmptyScriptClass(vm, "assess"); }

int CAssessInfo::BussDataProc(const std::wstring& strReply) {
    (void)strReply;
    return 0;
}

int CAssessInfo::SetAssessOrderTable(const struParameter& record) {
    (void)record;
    return 0;
}
