// CUserTypeMess: its record's columns and its traits; see userTypeMess.h.
#include "server/userTypeMess.h"

CUserTypeMess* g_pUserTypeMess = nullptr;

namespace {

using R = struUserTypeMess;

const CRecordColumns<R>& UserTypeMessColumns() {
    static const CRecordColumns<R> s_columns = {
        TextColumn<R>(L"userType", &R::userType, 0, COLUMN_TABLE),
        IntColumn<R>(L"userTypeMessNo", &R::userTypeMessNo, 1, COLUMN_TABLE),
        TextColumn<R>(L"userTypeMess", &R::userTypeMess, 2, COLUMN_TABLE),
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
    L"tUserTypeMess", L"userTypeMessNo",    &R::userTypeMessNo, 1, MESSAGE_ACCEPT_NOT_NOTHING_NEWER,
    "userTypeMess",   &UserTypeMessColumns,
};

} // namespace

CUserTypeMess::CUserTypeMess() : CMessageTable<struUserTypeMess>(kTraits) {}
