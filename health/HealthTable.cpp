// The health tables' common steps; see HealthTable.h.
#include "health/HealthTable.h"

#include "core/CxLog.h"
#include "core/global.h"

#include <climits>
#include <cwchar>
#include <new>

int HealthTextToInt(const std::wstring& strText) {
    long long n = wcstoll(strText.c_str(), nullptr, 10);
    if (n > INT_MAX)
        return INT_MAX;
    if (n < INT_MIN)
        return INT_MIN;
    return static_cast<int>(n);
}

std::vector<std::wstring> HealthSplitRecord(const std::wstring& strRecord, int nFields) {
    std::vector<std::wstring> fields;
    fields.reserve(nFields);
    for (int i = 1; i <= nFields; ++i)
        fields.push_back(GetValue(strRecord, i, FIELD_SEPARATOR));
    return fields;
}

HealthOp HealthChooseOp(const std::wstring& strOpCode, bool bExists) {
    if (strOpCode == L"0" || strOpCode == L"1")
        return bExists ? HEALTH_OP_UPDATE : HEALTH_OP_INSERT;
    if (strOpCode == L"2")
        return bExists ? HEALTH_OP_DELETE : HEALTH_OP_NONE;
    return HEALTH_OP_INVALID;
}

int HealthWriteServerRecord(const struHealthServerRecord& record, bool& bWritten) {
    bWritten = false;
    int nCount = HealthReadRecordCount(record.szTable, record.szKeyCondition, record.keyParams);
    if (nCount < 0) {
        HLOG(LOG_LEVEL_ERROR, L"%ls ReadRecordCount error [%ls][%d]", record.szTable, record.szKeyCondition,
             nCount);
        return nCount;
    }
    HealthOp eOp = HealthChooseOp(record.strOpCode, nCount > 0);
    if (eOp == HEALTH_OP_INVALID) {
        HLOG(LOG_LEVEL_ERROR, L"无效的lastOpCode值[%ls]", record.strOpCode.c_str());
        if (nCount == 0)
            return 0;
    }
    SQLStatementList statements;
    if (eOp == HEALTH_OP_INSERT)
        statements.push_back(record.insertRow);
    else if (eOp == HEALTH_OP_UPDATE)
        statements.push_back(record.updateRow);
    else if (eOp == HEALTH_OP_DELETE)
        statements.push_back(record.deleteRow);
    statements.push_back(record.updateOpList);
    int nResult = HealthExecSet(statements);
    if (nResult < 0) {
        HLOG(LOG_LEVEL_WARNING, L"ExecSQLSet:[%d][%ls]", nResult, statements.front().strSQL.c_str());
        return nResult;
    }
    bWritten = true;
    return nResult;
}

int HealthReadRows(const wchar_t* szSql, const wchar_t* szContext, int nColumns,
                   const std::function<void(const std::vector<std::wstring>&)>& onRow) {
    if (!g_pMyDatabase)
        return -1;
    SQLResultTable table;
    int nResult = g_pMyDatabase->SelectTableWithReturn(szSql, table);
    if (nResult != 0)
        HLOG(LOG_LEVEL_MESSAGE, L"%ls: the table could not be read whole", szContext);
    try {
        for (auto& row : table) {
            row.resize(nColumns);
            onRow(row);
        }
    } catch (const std::bad_alloc&) {
        // The records made so far stay; the load ends here.
        HLOG(LOG_LEVEL_ERROR, L"%ls: out of memory for a record", szContext);
    }
    return nResult == 0 ? 0 : -1;
}

int HealthReadMaxRecNo(const wchar_t* szTable) {
    return g_pMyDatabase ? g_pMyDatabase->ReadFieldValueField(szTable, L"max(recNo)", L"", 0) : 0;
}

int HealthReadRecordCount(const wchar_t* szTable, const wchar_t* szCondition, const SQLParams& params) {
    return g_pMyDatabase ? g_pMyDatabase->ReadRecordCount(szTable, szCondition, params) : -1;
}

int HealthExecSet(const SQLStatementList& statements) {
    return g_pMyDatabase ? g_pMyDatabase->ExecSQLSet(statements) : -1;
}

int HealthMakeSerialNo(int nSerialCode, int nCount) {
    return g_pMyDatabase ? g_pMyDatabase->MakeSerialNo(nSerialCode, nCount) : -1;
}
