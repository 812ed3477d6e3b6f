// CArticleNavigation: the article navigation (the channel tree and its
// entries, tArticleNavigation), kept in step with the server's change log
// one change per reply (4384); see ArticleTable.h. Loading stamps its
// request tick, so its first request follows the heartbeat's 10001 ms rule.
// The pages read the table; the script class "articleNavigation" is empty.
#pragma once

#include "server/ArticleTable.h"

struct struArticleNavigation {
    int articleNavNo = 0;
    int mainChannelNo = 0;
    int subChannelNo = 0;
    std::wstring title;
    std::wstring simpleTitle;
    std::wstring keyWords;
    std::wstring articleSimpleBody;
    std::wstring sourceNote;
    std::wstring sourceUrl;
    std::wstring homePageUrl;
    int viewTimes = 0;
    std::wstring folderFlag;
    std::wstring collectionFlag;
    int userViewTimes = 0;
    int catchViewTimes = 0;
    int lastRecNo = 0;
    std::wstring lastOpCode;
    std::wstring status;
    std::wstring note;
    std::wstring modifyTime; // the server's, read and not used
};

class CArticleNavigation : public CArticleTable<struArticleNavigation> {
public:
    CArticleNavigation();
};

extern CArticleNavigation* g_pArticleNavigation;
