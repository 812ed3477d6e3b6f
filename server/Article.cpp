// CArticle: its record's columns and its traits; see Article.h.
#include "server/Article.h"

CArticle* g_pArticle = nullptr;

namespace {

using R = struArticle;
const unsigned ALL = COLUMN_TABLE | COLUMN_UPDATE;

// The reply carries the columns in table order, the server's modifyTime last.
const CRecordColumns<R>& ArticleColumns() {
    static const CRecordColumns<R> s_columns = {
        IntColumn<R>(L"articleNo", &R::articleNo, 0, COLUMN_TABLE),
        IntColumn<R>(L"articleGroupNo", &R::articleGroupNo, 1, ALL),
        TextColumn<R>(L"title", &R::title, 2, ALL),
        TextColumn<R>(L"simpleTitle", &R::simpleTitle, 3, ALL),
        TextColumn<R>(L"keyWords", &R::keyWords, 4, ALL),
        TextColumn<R>(L"articleSimpleBody", &R::articleSimpleBody, 5, ALL),
        TextColumn<R>(L"sourceNote", &R::sourceNote, 6, ALL),
        TextColumn<R>(L"sourceUrl", &R::sourceUrl, 7, ALL),
        TextColumn<R>(L"homePageUrl", &R::homePageUrl, 8, ALL),
        IntColumn<R>(L"viewTimes", &R::viewTimes, 9, ALL),
        TextColumn<R>(L"validTime", &R::validTime, 10, ALL),
        IntColumn<R>(L"operatorNo", &R::operatorNo, 11, ALL),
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
    L"tArticle", L"articleNo", L"where articleNo=?", &R::articleNo, L"tArticleOpList", &R::articleGroupNo, 5,
    false,       nullptr,      &ArticleColumns,
};

} // namespace

CArticle::CArticle() : CArticleTable<struArticle>(kTraits) {}
