// The script class "nimboDb": the pages' way into the user database through
// the database layer (MyDatabase.h): SQL reads and writes with bound
// parameters, statement sets, queued writes, the process-wide write lock,
// the dictionary lookups and the number counters. Bound on every window's
// script engine by CMyDatabase::RegisterScriptClass together with "DB" and
// "Recordset".
//
// A page's hold of the write lock is its engine's: it ends by itself after
// the layer's lock time-out, and when that engine ends without unlocking.
// Handlers run on the calling page's UI thread and block it for the
// database work, the wait for the write lock included.
#include "core/MyDatabase.h"

#include "core/Config.h"
#include "core/DBScript.h"
#include "core/RecordsetScript.h"
#include "core/ScriptClassBinder.h"
#include "core/ScriptSQLValue.h"
#include "engine/ScriptVM.h"

namespace {

// The values after the SQL text.
SQLParams ParamsAfter(const struScriptCall& call, size_t nFirst) {
    SQLParams params;
    for (size_t i = nFirst; i < call.vecArgs.size(); ++i)
        if (!AppendScriptSQLParam(call.vecArgs[i], params))
            throw CScriptError("wrong type of SQL parameter value", -1);
    return params;
}

CScriptValue LockSqliteTable(struScriptCall& call) {
    std::wstring strName = ScriptArgString(call, 0);
    int nTimeoutMs = ScriptArgInt(call, 1);
    if (!g_pMyDatabase)
        return -1;
    return g_pMyDatabase->LockSqliteTable(strName, nTimeoutMs, call.pVM->GetSerial());
}

CScriptValue UnLockSqliteTable(struScriptCall& call) {
    ScriptArgString(call, 0);
    return g_pMyDatabase ? g_pMyDatabase->UnLockPageHold() : -1;
}

CScriptValue ExecSql(struScriptCall& call) {
    std::wstring strSQL = ScriptArgString(call, 0);
    SQLParams params = ParamsAfter(call, 1);
    return g_pMyDatabase ? g_pMyDatabase->ExecuteSQLCommandWithReturn(strSQL, params) : -1;
}

CScriptValue ExecSqlSet(struScriptCall& call) {
    const CScriptValue& list = ScriptArgArray(call, 0);
    return g_pMyDatabase ? g_pMyDatabase->ExecSQLSetFromValue(list) : -1;
}

CScriptValue ExecSql_asyn(struScriptCall& call) {
    std::wstring strSQL = ScriptArgString(call, 0);
    SQLParams params = ParamsAfter(call, 1);
    return g_pMyDatabase ? g_pMyDatabase->ExecSQL_asyn(strSQL, params) : -1;
}

CScriptValue SelectSQL(struScriptCall& call) {
    std::wstring strSQL = ScriptArgString(call, 0);
    SQLParams params = ParamsAfter(call, 1);
    return g_pMyDatabase ? g_pMyDatabase->SelectSQL(strSQL, params) : CScriptValue(-1);
}

// A dictionary lookup by an integer key; empty without the database layer.
template <std::wstring (CMyDatabase::*Lookup)(int)> CScriptValue LookupByNumber(struScriptCall& call) {
    int nKey = ScriptArgInt(call, 0);
    return g_pMyDatabase ? (g_pMyDatabase->*Lookup)(nKey) : std::wstring();
}

CScriptValue GetDictLiveIndexIDName(struScriptCall& call) {
    std::wstring strID = ScriptArgString(call, 0);
    return g_pMyDatabase ? g_pMyDatabase->GetDictLiveIndexIDName(strID) : std::wstring();
}

CScriptValue MakeSerialNo(struScriptCall& call) {
    int nCode = ScriptArgInt(call, 0);
    int nCount = ScriptArgInt(call, 1);
    return g_pMyDatabase ? g_pMyDatabase->MakeSerialNo(nCode, nCount) : -1;
}

CScriptValue UserDBName(struScriptCall&) {
    return g_Config.GetUserDBName();
}

CScriptValue TempDBName(struScriptCall&) {
    return g_Config.m_strDefaultDBName;
}

CScriptValue WriteDBLock(struScriptCall&) {
    return g_pMyDatabase ? g_pMyDatabase->IsWriteLocked() : false;
}

CScriptValue TableNameLock(struScriptCall&) {
    return g_pMyDatabase ? g_pMyDatabase->GetLockHolder() : std::wstring();
}

void ReleaseLockOfEngine(CScriptVM* pVM) {
    if (g_pMyDatabase)
        g_pMyDatabase->ReleasePageHold(pVM->GetSerial());
}

ScriptClassPtr MakeNimboDbClass() {
    return CScriptClassBinder("nimboDb")
        .Method("LockSqliteTable", LockSqliteTable)
        .Method("UnLockSqliteTable", UnLockSqliteTable)
        .Method("ExecSql", ExecSql)
        .Method("ExecSqlSet", ExecSqlSet)
        .Method("ExecSql_asyn", ExecSql_asyn)
        .Method("SelectSQL", SelectSQL)
        .Method("GetDictAreaName", LookupByNumber<&CMyDatabase::GetDictAreaName>)
        .Method("GetDictAreaCodeName", LookupByNumber<&CMyDatabase::GetDictAreaCodeName>)
        .Method("GetDictAreaNameByAreaCodeNo", LookupByNumber<&CMyDatabase::GetDictAreaNameByAreaCodeNo>)
        .Method("GetDictSolarTermsName", LookupByNumber<&CMyDatabase::GetDictSolarTermsName>)
        .Method("GetDictWeatherName", LookupByNumber<&CMyDatabase::GetDictWeatherName>)
        .Method("GetDictWindDirectionName", LookupByNumber<&CMyDatabase::GetDictWindDirectionName>)
        .Method("GetDictLiveIndexIDName", GetDictLiveIndexIDName)
        .Method("MakeSerialNo", MakeSerialNo)
        .Property("_userDBName", UserDBName)
        .Property("tempDBName", TempDBName)
        .Property("_bWriteDBLock", WriteDBLock)
        .Property("_tableNameLock", TableNameLock)
        .OnVMEnd(ReleaseLockOfEngine)
        .Build();
}

} // namespace

int CMyDatabase::RegisterScriptClass(HVM vm) {
    static const ScriptClassPtr s_pClass = MakeNimboDbClass();
    int nDB = RegisterDBScriptClass(vm);
    int nRecordset = RegisterRecordsetScriptClass(vm);
    int nNimboDb = BindScriptClass(vm, s_pClass);
    return nDB && nRecordset && nNimboDb ? 1 : 0;
}
