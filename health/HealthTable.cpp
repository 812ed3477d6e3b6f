// The database layer's calls as the health classes use them; see HealthTable.h.
#include "health/HealthTable.h"

#include "core/CxLog.h"

#include <new>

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

int HealthReadRecordCount(const wchar_t* szTable, const wchar_t* szCondition, const SQLParams& params) {
    return g_pMyDatabase ? g_pMyDatabase->ReadRecordCount(szTable, szCondition, params) : -1;
}

int HealthExecSet(const SQLStatementList& statements) {
    return g_pMyDatabase ? g_pMyDatabase->ExecSQLSet(statements) : -1;
}

int HealthMakeSerialNo(int nSerialCode, int nCount) {
    return g_pMyDatabase ? g_pMyDatabase->MakeSerialNo(nSerialCode, nCount) : -1;
}
