// The health tables' common steps: reading a server record's fields, the
// decimal conversion of column texts, the insert/update/delete decision of a
// server operation code, the database half of applying one server record,
// and the database layer's calls as the health classes use them (values
// always bound as parameters; a missing database layer answers the failure
// value).
#pragma once

#include "core/MyDatabase.h"

#include <functional>
#include <string>
#include <vector>

// The leading decimal number of a text (sign allowed), 0 when there is none;
// clamped to the int range.
int HealthTextToInt(const std::wstring& strText);

// Fields 1..nFields of a server record (U+0002 between fields), each cut at
// 259 characters; missing fields are empty.
std::vector<std::wstring> HealthSplitRecord(const std::wstring& strRecord, int nFields);

// What a server operation code does to a row (or record) that exists or not:
// "0" and "1" insert or update, "2" deletes or does nothing.
enum HealthOp { HEALTH_OP_NONE, HEALTH_OP_INSERT, HEALTH_OP_UPDATE, HEALTH_OP_DELETE, HEALTH_OP_INVALID };
HealthOp HealthChooseOp(const std::wstring& strOpCode, bool bExists);

// One server record of a table, ready to write: its row's key (a fixed
// condition template and its values), its operation code, the statements
// that insert, update or delete that row, and the operation list's update.
struct struHealthServerRecord {
    const wchar_t* szTable = L"";
    const wchar_t* szKeyCondition = L"";
    SQLParams keyParams;
    std::wstring strOpCode;
    struSQLStatement insertRow;
    struSQLStatement updateRow;
    struSQLStatement deleteRow;
    struSQLStatement updateOpList;
};

// Writes a server record as one transaction under the write lock: the row
// statement its operation code chooses (HealthChooseOp; none for a delete
// of a missing row or an unknown code) and the operation list's update, so
// the version moves past the record. An unknown code for a missing row
// writes nothing. Answers the transaction's result (>= 0) with bWritten
// true once committed, 0 with bWritten false when nothing was written, or
// the negative row count or transaction code after a logged error.
int HealthWriteServerRecord(const struHealthServerRecord& record, bool& bWritten);

// Runs a fixed query on the user database and hands each row (nColumns
// texts, NULL as "") to onRow. 0, or -1 after a logged database error (the
// rows read before it are handed over).
int HealthReadRows(const wchar_t* szSql, const wchar_t* szContext, int nColumns,
                   const std::function<void(const std::vector<std::wstring>&)>& onRow);
// The largest recNo of an operation-list table, 0 when none.
int HealthReadMaxRecNo(const wchar_t* szTable);
// The rows of a table matching a fixed condition template; -1 on error.
int HealthReadRecordCount(const wchar_t* szTable, const wchar_t* szCondition, const SQLParams& params);
// All statements as one transaction under the write lock: 0 committed, else negative.
int HealthExecSet(const SQLStatementList& statements);
// Reserves nCount consecutive numbers of a serial counter; the first, or negative.
int HealthMakeSerialNo(int nSerialCode, int nCount);
