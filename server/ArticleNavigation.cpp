// CArticleNavigation: its record's columns and its traits; see
// ArticleNavigation.h.
#include "server/ArticleNavigation.h"

CArticleNavigation* g_pArticleNavigation = nullptr;

namespace {

using R = struArticleNavigation;
const unsigned ALL = COLUMN_TABLE | COLUMN_UPDATE;

// The reply carries the columns in table order, the server's modifyTime last.
const CRecordColumns<R>& ArticleNavigationColumns() {
    static const CRecordColumns<R> s_columns = {
        IntColumn<R>(L"articleNavNo", &R::articleNavNo, 0, COLUMN_TABLE),
        IntColumn<R>(L"mainChannelNo", &R::mainChannelNo, 1, ALL),
        IntColumn<R>(L"subChannelNo", &R::subChannelNo, 2, ALL),
        TextColumn<R>(L"title", &R::title, 3, ALL),
        TextColumn<R>(L"simpleTitle", &R::simpleTitle, 4, ALL),
        TextColumn<R>(L"keyWords", &R::keyWords, 5, ALL),
        TextColumn<R>(L"articleSimpleBody", &R::articleSimpleBody, 6, ALL),
        TextColumn<R>(L"sourceNote", &R::sourceNote, 7, ALL),
        TextColumn<R>(L"sourceUrl", &R::sourceUrl, 8, ALL),
        TextColumn<R>(L"homePageUrl", &R::homePageUrl, 9, ALL),
        IntColumn<R>(L"viewTimes", &R::viewTimes, 10, ALL),
        TextColumn<R>(L"folderFlag", &R::folderFlag, 11, ALL),
        TextColumn<R>(L"collectionFlag", &R::collectionFlag, 12, ALL),
        IntColumn<R>(L"userViewTimes", &R::userViewTimes, 13, ALL),
        IntColumn<R>(L"catchViewTimes", &R::catchViewTimes, 14, ALL),
        IntColumn<R>(L"lastRecNo", &R::lastRecNo, 15, ALL),
        TextColumn<R>(L"lastOpCode", &R::lastOpCode, 16, ALL),
        TextColumn<R>(L"status", &R::status, 17, ALL),
        TextColumn<R>(L"note", &R::note, 18, ALL),
        TextColumn<R>(L"modifyTime", &R::modifyTime, 19, 0),
    };
    return s_columns;
}

const struArticleTraits<R> kTraits = {
    L"tArticleNavigation",
    L"articleNavNo",
    L"where articleNavNo=?",
    &R::articleNavNo,
    L"tArticleNavigationOpList",
    nullptr,
    4,
    true,
    "articleNavigation",
    &ArticleNavigationColumns,
};

} // namespace

CArticleNavigation::CArticleNavigation() : CArticleTable<struArticleNavigation>(kTraits) {}
