// The script class "Recordset"; see RecordsetScript.h.
#include "core/RecordsetScript.h"

#include "core/DBScript.h"
#include "core/ScriptClassBinder.h"
#include "core/ScriptSQLValue.h"

#include <sqlite3.h>

#include <cwchar>

bool struScriptRecordset::Close() {
    if (!pStmt)
        return false;
    sqlite3_finalize(pStmt);
    pStmt = nullptr;
    if (pDB)
        pDB->RecordsetClosed(this);
    return true;
}

namespace {

// The open recordset of a call; a closed one raises with the answer given.
struScriptRecordset& OpenRecordset(const struScriptCall& call, const CScriptValue& answer) {
    struScriptRecordset& rs = *static_cast<struScriptRecordset*>(call.pNative);
    if (!rs.pStmt)
        throw CScriptError(rs.bClosedWithDB ? "DB is already closed" : "Recordset is already closed", answer);
    return rs;
}

CScriptValue FieldValue(sqlite3_stmt* pStmt, int n) {
    switch (sqlite3_column_type(pStmt, n)) {
    case SQLITE_INTEGER:
        return ScriptValueOfInteger(sqlite3_column_int64(pStmt, n));
    case SQLITE_FLOAT:
        return CScriptValue(sqlite3_column_double(pStmt, n));
    case SQLITE_TEXT: {
        const wchar_t* szText = static_cast<const wchar_t*>(sqlite3_column_text16(pStmt, n));
        int nBytes = sqlite3_column_bytes16(pStmt, n);
        return CScriptValue(std::wstring(szText ? szText : L"", szText ? nBytes / sizeof(wchar_t) : 0));
    }
    case SQLITE_BLOB: {
        const void* pData = sqlite3_column_blob(pStmt, n);
        return CScriptValue::MakeBytes(pData, static_cast<size_t>(sqlite3_column_bytes(pStmt, n)));
    }
    case SQLITE_NULL:
        return CScriptValue::MakeNull();
    default:
        throw CScriptError("Unknown type of field");
    }
}

// The first column whose name equals the key exactly, or -1.
int ColumnByName(sqlite3_stmt* pStmt, const std::wstring& strName) {
    int nCols = sqlite3_column_count(pStmt);
    for (int i = 0; i < nCols; ++i) {
        const wchar_t* szName = static_cast<const wchar_t*>(sqlite3_column_name16(pStmt, i));
        if (szName && strName == szName)
            return i;
    }
    return -1;
}

CScriptValue GetItem(void* pNative, const CScriptValue& key) {
    struScriptRecordset& rs = *static_cast<struScriptRecordset*>(pNative);
    if (!rs.pStmt)
        throw CScriptError(rs.bClosedWithDB ? "DB is already closed" : "Recordset is already closed");
    int nCols = sqlite3_column_count(rs.pStmt);
    if (key.IsInt())
        return key.GetInt() >= 0 && key.GetInt() < nCols ? FieldValue(rs.pStmt, key.GetInt())
                                                         : CScriptValue();
    if (key.IsFloat())
        return CScriptValue(); // no column has a fractional or huge index
    int n = key.IsString() ? ColumnByName(rs.pStmt, key.GetString()) : -1;
    if (n < 0)
        throw CScriptError("Field with the index is not found");
    return FieldValue(rs.pStmt, n);
}

int Count(void* pNative) {
    struScriptRecordset& rs = *static_cast<struScriptRecordset*>(pNative);
    return rs.pStmt ? sqlite3_column_count(rs.pStmt) : 0;
}

CScriptValue Next(struScriptCall& call) {
    struScriptRecordset& rs = OpenRecordset(call, false);
    if (sqlite3_step(rs.pStmt) == SQLITE_ROW)
        return true;
    rs.Close();
    return false;
}

CScriptValue Close(struScriptCall& call) {
    return static_cast<struScriptRecordset*>(call.pNative)->Close();
}

// The name kinds are texts: scripts have no symbols of their own here.
CScriptValue Name(struScriptCall& call) {
    struScriptRecordset& rs = OpenRecordset(call, false);
    int n = ScriptArgInt(call, 0);
    std::wstring strKind = call.vecArgs.size() > 1 && !call.vecArgs[1].IsUndefined()
                               ? call.vecArgs[1].GetString(L"?")
                               : L"logical";
    const void* pName = nullptr;
    if (strKind == L"logical")
        pName = sqlite3_column_name16(rs.pStmt, n);
    else if (strKind == L"field")
        pName = sqlite3_column_origin_name16(rs.pStmt, n);
    else if (strKind == L"table")
        pName = sqlite3_column_table_name16(rs.pStmt, n);
    else if (strKind == L"database")
        pName = sqlite3_column_database_name16(rs.pStmt, n);
    else
        throw CScriptError("Unknown type of name", false);
    return pName ? CScriptValue(static_cast<const wchar_t*>(pName)) : CScriptValue();
}

CScriptValue Length(struScriptCall& call) {
    struScriptRecordset& rs = *static_cast<struScriptRecordset*>(call.pNative);
    return rs.pStmt ? CScriptValue(sqlite3_column_count(rs.pStmt)) : CScriptValue();
}

CScriptValue Valid(struScriptCall& call) {
    return static_cast<struScriptRecordset*>(call.pNative)->pStmt != nullptr;
}

void Finalize(void* pNative) {
    struScriptRecordset* pRecordset = static_cast<struScriptRecordset*>(pNative);
    pRecordset->Close();
    delete pRecordset;
}

ScriptClassPtr MakeRecordsetClass() {
    return CScriptClassBinder("Recordset")
        .Constructor(
            [](struScriptCall&) -> void* { throw CScriptError("Recordset is creatable only by DB.exec()"); },
            Finalize)
        .InstanceMethod("next", Next)
        .InstanceMethod("close", Close)
        .InstanceMethod("name", Name)
        .InstanceProperty("length", Length)
        .InstanceProperty("valid", Valid)
        .Indexer(GetItem, Count)
        .Build();
}

} // namespace

int RegisterRecordsetScriptClass(HVM vm) {
    static const ScriptClassPtr s_pClass = MakeRecordsetClass();
    return BindScriptClass(vm, s_pClass);
}
