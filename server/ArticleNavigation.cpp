// Placeholder of CArticleNavigation; see ArticleNavigation.h.
#include "server/ArticleNavigation.h"

#include "core/ScriptClassBinder.h"

CArticleNavigation* g_pArticleNavigation = nullptr;

int CArticleNavigation::LoadFromDB() { return 0; }

int CArticleNavigation::RegisterScriptClass(HVM vm) { return BindEmptyScriptClass(vm, "articleNavigation"); }

int CArticleNavigation::BussDataProc(const std::wstring& strReply) {
    (void)strReply;
    return 0;
}
