// CArticle: the articles of the user's article group (tArticle), kept in
// step with the server's change log one change per reply (4389); see
// ArticleTable.h. Its operation list also keeps the article's group; its
// version goes out with every heartbeat. No script class.
#pragma once

#include "server/ArticleTable.h"

struct struArticle {
    int articleNo = 0;
    int articleGroupNo = 0;
    std::wstring title;
    std::wstring simpleTitle;
    std::wstring keyWords;
    std::wstring articleSimpleBody;
    std::wstring sourceNote;
    std::wstring sourceUrl;
    std::wstring homePageUrl;
    int viewTimes = 0;
    std::wstring validTime;
    int operatorNo = 0;
    std::wstring collectionFlag;
    int userViewTimes = 0;
    int catchViewTimes = 0;
    int lastRecNo = 0;
    std::wstring lastOpCode;
    std::wstring status;
    std::wstring note;
    std::wstring modifyTime; // the server's, read and not used
};

class CArticle : public CArticleTable<struArticle> {
public:
    CArticle();
};

extern CArticle* g_pArticle;
