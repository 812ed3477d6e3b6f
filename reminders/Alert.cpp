// Placeholder of CAlert; see Alert.h.
#include "reminders/Alert.h"

#include "core/ScriptClassBinder.h"

CAlert* g_pAlert = nullptr;

int CAlert::StartWork() { return 1; }

int CAlert::RegisterScriptClass(HVM vm) { return BindEmptyScriptClass(vm, "alert"); }

int CAlert::BussDataProc(const std::wstring& strReply) {
    (void)strReply;
    return 0;
}
