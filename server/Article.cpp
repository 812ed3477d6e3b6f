// Placeholder of CArticle; see Article.h.
#include "server/Article.h"

CArticle* g_pArticle = nullptr;

int CArticle::LoadFromDB() { return 0; }

int CArticle::BussDataProc(const std::wstring& strReply) {
    (void)strReply;
    return 0;
}
