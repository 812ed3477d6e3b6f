// CUserMess: its record's columns and its traits; see userMess.h.
#include "server/userMess.h"

CUserMess* g_pUserMess = nullptr;

namespace {

using R = struUserMess;

const CRecordColumns<R>& UserMessColumns() {
    static const CRecordColumns<R> s_columns = {
        IntColumn<R>(L"userNo", &R::userNo, 0, COLUMN_TABLE),
        IntColumn<R>(L"userMessNo", &R::userMessNo, 1, COLUMN_TABLE),
        TextColumn<R>(L"userMess", &R::userMess, 2, COLUMN_TABLE),
        TextColumn<R>(L"pubTime", &R::pubTime, 3, COLUMN_TABLE),
        TextColumn<R>(L"validTime", &R::validTime, 4, COLUMN_TABLE),
        IntColumn<R>(L"operatorNo", &R::operatorNo, 5, COLUMN_TABLE),
        TextColumn<R>(L"status", &R::status, 6, COLUMN_TABLE),
        TextColumn<R>(L"note", &R::note, 7, COLUMN_TABLE),
        TextColumn<R>(L"modifyTime", &R::modifyTime, 8, 0),
    };
    return s_columns;
}

const struMessageTraits<R> kTraits = {
    L"tUserMess", L"userMessNo", &R::userMessNo, 1, MESSAGE_ACCEPT_LOGIN_USER, "userMess", &UserMessColumns,
};

} // namespace

CUserMess::CUserMess() : CMessageTable<struUserMess>(kTraits) {}
