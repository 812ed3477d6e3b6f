// Placeholder of CFocusArticle; see FocusArticle.h.
#include "server/FocusArticle.h"

#include "core/ScriptClassBinder.h"

CFocusArticle* g_pFocusArticle = nullptr;

int CFocusArticle::LoadFromDB() { return 0; }

int CFocusArticle::RegisterScriptClass(HVM vm) { return BindEmptyScriptClass(vm, "focusArticle"); }

int CFocusArticle::BussDataProc(const std::wstring& strReply) {
    (void)strReply;
    return 0;
}
