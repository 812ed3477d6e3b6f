// The script class "DB"; see DBScript.h.
#include "core/DBScript.h"

#include "core/ContentRoot.h"
#include "core/CppSQLite3DB.h"
#include "core/CxLog.h"
#include "core/RecordsetScript.h"
#include "core/ScriptSQLValue.h"
#include "core/global.h"
#include "core/ScriptClassBinder.h"

#include <sqlite3.h>

#include <memory>
#include <vector>

int struScriptDB::Close() {
    if (!pDB)
        return 0;
    std::vector<struScriptRecordset*> open(setOpenRecordsets.begin(), setOpenRecordsets.end());
    for (struScriptRecordset* pRecordset : open) {
        pRecordset->bClosedWithDB = true;
        pRecordset->Close();
    }
    int nRet = sqlite3_close(pDB);
    if (nRet != SQLITE_OK)
        sqlite3_close_v2(pDB); // cannot fail; the object counts as closed either way
    pDB = nullptr;
    return nRet;
}

void struScriptDB::RecordsetClosed(struScriptRecordset* pRecordset) {
    setOpenRecordsets.erase(pRecordset);
    if (bObjectCollected && setOpenRecordsets.empty())
        Close();
}

namespace {

typedef std::shared_ptr<struScriptDB> ScriptDBPtr;

// SQLite's message for a script error.
std::string LastError(sqlite3* pDB) {
    return WideToCodePage(static_cast<const wchar_t*>(sqlite3_errmsg16(pDB)), CP_UTF8);
}

ScriptDBPtr OpenDB(const struScriptCall& call) {
    const ScriptDBPtr& pDB = *static_cast<ScriptDBPtr*>(call.pNative);
    if (!pDB->pDB)
        throw CScriptError("DB is already closed");
    return pDB;
}

CScriptValue Open(struScriptCall& call) {
    std::wstring strPath = ScriptArgString(call, 0);
    std::wstring strFull;
    if (!ResolveProgramFile(strPath, strFull)) {
        HLOG(LOG_LEVEL_ERROR, L"DB.open refused a file outside the program folder: %ls", strPath.c_str());
        return CScriptValue::MakeNull();
    }
    sqlite3* pDB = nullptr;
    if (sqlite3_open16(strFull.c_str(), &pDB) != SQLITE_OK) {
        sqlite3_close(pDB);
        return CScriptValue::MakeNull();
    }
    sqlite3_busy_handler(pDB, &CppSQLite3DB::BusyHandler, nullptr);
    ScriptDBPtr* pHolder = new ScriptDBPtr(std::make_shared<struScriptDB>());
    (*pHolder)->pDB = pDB;
    return call.ReturnInstance("DB", pHolder);
}

// The values after the SQL text, for the first statement.
SQLParams ParamsOf(const struScriptCall& call) {
    SQLParams params;
    for (size_t i = 1; i < call.vecArgs.size(); ++i)
        if (!AppendScriptSQLParam(call.vecArgs[i], params))
            throw CScriptError("wrong type of SQL parameter value", 1);
    return params;
}

const wchar_t* SkipBlanks(const wchar_t* p) {
    while (*p >= 1 && *p <= 32)
        ++p;
    return p;
}

typedef std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> StatementPtr;

// Runs every statement of the text in turn; only the last one's rows reach
// the script. A text without any statement answers 0 (nothing ran).
CScriptValue Exec(struScriptCall& call) {
    ScriptDBPtr pDB = OpenDB(call);
    std::wstring strSQL = ScriptArgString(call, 0);
    SQLParams params = ParamsOf(call);
    StatementPtr stmt(nullptr, sqlite3_finalize);
    int nLast = SQLITE_OK;
    bool bFirst = true;
    for (const wchar_t* p = SkipBlanks(strSQL.c_str()); *p; p = SkipBlanks(p)) {
        sqlite3_stmt* pStmt = nullptr;
        const void* pTail = nullptr;
        int nRet = sqlite3_prepare16_v2(pDB->pDB, p, -1, &pStmt, &pTail);
        if (nRet != SQLITE_OK)
            throw CScriptError(LastError(pDB->pDB), CScriptValue::MakeNull());
        p = static_cast<const wchar_t*>(pTail);
        if (!pStmt)
            continue; // only a comment or a ';': nothing runs, the last rows stay
        stmt.reset(pStmt);
        if (bFirst) {
            bFirst = false;
            try {
                CppSQLite3DB::Bind(pStmt, params);
            } catch (const CppSQLite3Exception& e) {
                throw CScriptError(WideToCodePage(e.ErrorMessage(), CP_UTF8), 1);
            }
        }
        nLast = sqlite3_step(pStmt);
        if (nLast != SQLITE_ROW && nLast != SQLITE_DONE)
            throw CScriptError(LastError(pDB->pDB), nLast);
    }
    if (bFirst && !params.empty())
        throw CScriptError("Parameter count does not match the statement", 1);
    if (nLast != SQLITE_ROW || !stmt)
        return nLast;
    struScriptRecordset* pRecordset = new struScriptRecordset;
    pRecordset->pDB = pDB;
    pRecordset->pStmt = stmt.release();
    pDB->setOpenRecordsets.insert(pRecordset);
    return call.ReturnInstance("Recordset", pRecordset);
}

CScriptValue LastInsertedID(struScriptCall& call) {
    return ScriptValueOfInteger(sqlite3_last_insert_rowid(OpenDB(call)->pDB));
}

CScriptValue Close(struScriptCall& call) {
    return (*static_cast<ScriptDBPtr*>(call.pNative))->Close();
}

void Finalize(void* pNative) {
    ScriptDBPtr* pHolder = static_cast<ScriptDBPtr*>(pNative);
    struScriptDB& db = **pHolder;
    db.bObjectCollected = true;
    if (db.setOpenRecordsets.empty())
        db.Close();
    delete pHolder;
}

ScriptClassPtr MakeDBClass() {
    return CScriptClassBinder("DB")
        .Method("open", Open)
        .Finalizer(Finalize)
        .InstanceMethod("exec", Exec)
        .InstanceMethod("lastInsertedID", LastInsertedID)
        .InstanceMethod("close", Close)
        .Constant("BUSY", SQLITE_BUSY)
        .Constant("DONE", SQLITE_DONE)
        .Constant("ROW", SQLITE_ROW)
        .Constant("SCHEMA", SQLITE_SCHEMA)
        .Constant("ERROR", SQLITE_ERROR)
        .Build();
}

} // namespace

int RegisterDBScriptClass(HVM vm) {
    static const ScriptClassPtr s_pClass = MakeDBClass();
    return BindScriptClass(vm, s_pClass);
}
