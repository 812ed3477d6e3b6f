// CFocusArticle: the focus articles (featured articles, tFocusArticle), kept
// in step with the server's change log one change per reply (4385); see
// ArticleTable.h. The pages read the table; the script class "focusArticle"
// is empty.
#pragma once

#include "server/ArticleTable.h"

struct struFocusArticle {
    int focusArticleNo = 0;
    std::wstring title;
    std::wstring simpleTitle;
    std::wstring keyWords;
    std::wstring articleSimpleBody;
    std::wstring sourceNote;
    std::wstring sourceUrl;
    std::wstring homePageUrl;
    int pubDate = 0;
    int dispNo = 0;
    int viewTimes = 0;
    std::wstring collectionFlag;
    int userViewTimes = 0;
    int catchViewTimes = 0;
    int lastRecNo = 0;
    std::wstring lastOpCode;
    std::wstring status;
    std::wstring note;
    std::wstring modifyTime; // the server's, read and not used
};

class CFocusArticle : public CArticleTable<struFocusArticle> {
public:
    CFocusArticle();
};

extern CFocusArticle* g_pFocusArticle;
