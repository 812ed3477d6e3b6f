// CPublicMess: its record's columns, its traits and the toast; see
// publicMess.h.
#include "server/publicMess.h"

#include "server/CommHost.h"

CPublicMess* g_pPublicMess = nullptr;

namespace {

using R = struPublicMess;

const CRecordColumns<R>& PublicMessColumns() {
    static const CRecordColumns<R> s_columns = {
        IntColumn<R>(L"publicMessNo", &R::publicMessNo, 0, COLUMN_TABLE),
        TextColumn<R>(L"publicMess", &R::publicMess, 1, COLUMN_TABLE),
        TextColumn<R>(L"pubTime", &R::pubTime, 2, COLUMN_TABLE),
        TextColumn<R>(L"validTime", &R::validTime, 3, COLUMN_TABLE),
        IntColumn<R>(L"operatorNo", &R::operatorNo, 4, COLUMN_TABLE),
        TextColumn<R>(L"status", &R::status, 5, COLUMN_TABLE),
        TextColumn<R>(L"note", &R::note, 6, COLUMN_TABLE),
        TextColumn<R>(L"modifyTime", &R::modifyTime, 7, 0),
    };
    return s_columns;
}

const struMessageTraits<R> kTraits = {
    L"tPublicMess",     L"publicMessNo", &R::publicMessNo,   0,
    MESSAGE_ACCEPT_ANY, "publicMess",    &PublicMessColumns,
};

} // namespace

CPublicMess::CPublicMess() : CMessageTable<struPublicMess>(kTraits) {}

void CPublicMess::OnStored(const struPublicMess& record) {
    CScriptValue item = CScriptValue::MakeMap();
    item.SetItem(L"alertType", L"3");
    item.SetItem(L"alertID", record.publicMessNo);
    item.SetItem(L"message", record.publicMess);
    CScriptValue list = CScriptValue::MakeArray();
    list.Append(item);
    CCommHost::Program().ShowToast(list);
}
