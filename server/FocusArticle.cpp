// CFocusArticle: its record's columns and its traits; see FocusArticle.h.
#include "server/FocusArticle.h"

CFocusArticle* g_pFocusArticle = nullptr;

namespace {

using R = struFocusArticle;
const unsigned ALL = COLUMN_TABLE | COLUMN_UPDATE;

// The reply carries the columns in table order, the server's modifyTime last.
const CRecordColumns<R>& FocusArticleColumns() {
    static const CRecordColumns<R> s_columns = {
        IntColumn<R>(L"focusArticleNo", &R::focusArticleNo, 0, COLUMN_TABLE),
        TextColumn<R>(L"title", &R::title, 1, ALL),
        TextColumn<R>(L"simpleTitle", &R::simpleTitle, 2, ALL),
        TextColumn<R>(L"keyWords", &R::keyWords, 3, ALL),
        TextColumn<R>(L"articleSimpleBody", &R::articleSimpleBody, 4, ALL),
        TextColumn<R>(L"sourceNote", &R::sourceNote, 5, ALL),
        TextColumn<R>(L"sourceUrl", &R::sourceUrl, 6, ALL),
        TextColumn<R>(L"homePageUrl", &R::homePageUrl, 7, ALL),
        IntColumn<R>(L"pubDate", &R::pubDate, 8, ALL),
        IntColumn<R>(L"dispNo", &R::dispNo, 9, ALL),
        IntColumn<R>(L"viewTimes", &R::viewTimes, 10, ALL),
        TextColumn<R>(L"collectionFlag", &R::collectionFlag, 11, ALL),
        IntColumn<R>(L"userViewTimes", &R::userViewTimes, 12, ALL),
        IntColumn<R>(L"catchViewTimes", &R::catchViewTimes, 13, ALL),
        IntColumn<R>(L"lastRecNo", &R::lastRecNo, 14, ALL),
        TextColumn<R>(L"lastOpCode", &R::lastOpCode, 15, ALL),
        TextColumn<R>(L"status", &R::status, 16, ALL),
        TextColumn<R>(L"note", &R::note, 17, ALL),
        TextColumn<R>(L"modifyTime", &R::modifyTime, 18, 0),
    };
    return s_columns;
}

const struArticleTraits<R> kTraits = {
    L"tFocusArticle",
    L"focusArticleNo",
    L"where focusArticleNo=?",
    &R::focusArticleNo,
    L"tFocusArticleOpList",
    nullptr,
    4,
    false,
    "focusArticle",
    &FocusArticleColumns,
};

} // namespace

CFocusArticle::CFocusArticle() : CArticleTable<struFocusArticle>(kTraits) {}
