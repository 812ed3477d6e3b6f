// Placeholder of CPublicMess; see publicMess.h.
#include "server/publicMess.h"

#include "core/ScriptClassBinder.h"

CPublicMess* g_pPublicMess = nullptr;

int CPublicMess::LoadFromDB() { return 0; }

int CPublicMess::RegisterScriptClass(HVM vm) { return BindEmptyScriptClass(vm, "publicMess"); }

int CPublicMess::BussDataProc(const std::wstring& strReply) {
    (void)strReply;
    return 0;
}
