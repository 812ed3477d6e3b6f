// The steps of applying one server record; see ServerRecord.h.
#include "core/ServerRecord.h"

#include "core/CxLog.h"
#include "core/MyDatabase.h"
#include "core/global.h"

std::vector<std::wstring> SplitServerRecord(const std::wstring& strRecord, int nFields) {
    std::vector<std::wstring> fields;
    fields.reserve(nFields);
    for (int i = 1; i <= nFields; ++i)
        fields.push_back(GetValue(strRecord, i, FIELD_SEPARATOR));
    return fields;
}

std::wstring ServerReplyRecord(const std::wstring& strReply, int n) {
    return GetValue(strReply, n, RECORD_SEPARATOR, static_cast<int>(strReply.size()) + 1);
}

const struSQLStatement& ChooseKeyedRowStatement(const wchar_t* szTable, const wchar_t* szKeyCondition,
                                                const SQLParams& keyParams, const struSQLStatement& updateRow,
                                                const struSQLStatement& insertRow) {
    int nCount = g_pMyDatabase ? g_pMyDatabase->ReadRecordCount(szTable, szKeyCondition, keyParams) : -1;
    return nCount > 0 ? updateRow : insertRow;
}

ServerRecordOp ChooseServerRecordOp(const std::wstring& strOpCode, bool bExists) {
    if (strOpCode == L"0" || strOpCode == L"1")
        return bExists ? SERVER_OP_UPDATE : SERVER_OP_INSERT;
    if (strOpCode == L"2")
        return bExists ? SERVER_OP_DELETE : SERVER_OP_NONE;
    return SERVER_OP_INVALID;
}

int WriteServerRecord(const struServerRecord& record, bool& bWritten) {
    bWritten = false;
    int nCount = g_pMyDatabase
                     ? g_pMyDatabase->ReadRecordCount(record.szTable, record.szKeyCondition, record.keyParams)
                     : -1;
    if (nCount < 0) {
        HLOG(LOG_LEVEL_ERROR, L"%ls ReadRecordCount error [%ls][%d]", record.szTable, record.szKeyCondition,
             nCount);
        return nCount;
    }
    ServerRecordOp eOp = ChooseServerRecordOp(record.strOpCode, nCount > 0);
    // An unknown code changes no row, but the operation list still moves
    // past it so that the catch-up never stalls on it.
    if (eOp == SERVER_OP_INVALID)
        HLOG(LOG_LEVEL_ERROR, L"无效的lastOpCode值[%ls]", record.strOpCode.c_str());
    SQLStatementList statements;
    if (eOp == SERVER_OP_INSERT)
        statements.push_back(record.insertRow);
    else if (eOp == SERVER_OP_UPDATE)
        statements.push_back(record.updateRow);
    else if (eOp == SERVER_OP_DELETE)
        statements.push_back(record.deleteRow);
    statements.push_back(record.updateOpList);
    int nResult = g_pMyDatabase ? g_pMyDatabase->ExecSQLSet(statements) : -1;
    if (nResult < 0) {
        HLOG(LOG_LEVEL_WARNING, L"ExecSQLSet:[%d][%ls]", nResult, statements.front().strSQL.c_str());
        return nResult;
    }
    bWritten = true;
    return nResult;
}

int ApplyServerRecord(const struServerRecord& record, CServerTableVersion& version, int nRecNo,
                      const std::function<void()>& onWritten) {
    bool bWritten = false;
    int nResult = WriteServerRecord(record, bWritten);
    if (nResult < 0 || !bWritten)
        return nResult;
    version.RaiseLocalVersion(nRecNo);
    if (onWritten)
        onWritten();
    return nResult;
}
