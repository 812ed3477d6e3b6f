// CUserGroupMess: its record's columns and its traits; see userGroupMess.h.
#include "server/userGroupMess.h"

CUserGroupMess* g_pUserGroupMess = nullptr;

namespace {

using R = struUserGroupMess;

const CRecordColumns<R>& UserGroupMessColumns() {
    static const CRecordColumns<R> s_columns = {
        IntColumn<R>(L"userGroupNo", &R::userGroupNo, 0, COLUMN_TABLE),
        IntColumn<R>(L"userGroupMessNo", &R::userGroupMessNo, 1, COLUMN_TABLE),
        TextColumn<R>(L"userGroupMess", &R::userGroupMess, 2, COLUMN_TABLE),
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
    L"tUserGroupMess", L"userGroupMessNo",    &R::userGroupMessNo, 1, MESSAGE_ACCEPT_NOT_NOTHING_NEWER,
    "userGroupMess",   &UserGroupMessColumns,
};

} // namespace

CUserGroupMess::CUserGroupMess() : CMessageTable<struUserGroupMess>(kTraits) {}
