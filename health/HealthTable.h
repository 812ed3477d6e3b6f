// The health tables' common steps: reading a server record's fields, the
// decimal conversion of column texts, the insert/update/delete decision of a
// server operation code, and the database calls of the health classes with
// their values bound as parameters (never in the SQL text).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A value bound to one '?' of a statement.
struct HealthSqlParam {
    bool bText = false;
    int64_t nValue = 0;
    std::wstring strValue;
};
inline HealthSqlParam HealthSqlInt(int64_t n) {
    return {false, n, std::wstring()};
}
inline HealthSqlParam HealthSqlText(const std::wstring& s) {
    return {true, 0, s};
}

// One statement of a transaction; nExpectedChanges >= 0 makes any other
// changed-row count fail the whole transaction.
struct HealthSqlStatement {
    std::wstring sql;
    std::vector<HealthSqlParam> params;
    int nExpectedChanges = -1;
};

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

// Runs a fixed query on the user database and hands each row (nColumns
// texts, NULL as "") to onRow. 0, or -1 after a logged database error (the
// rows handed over before it stay handed over).
int HealthReadRows(const wchar_t* szSql, const wchar_t* szContext, int nColumns,
                   const std::function<void(const std::vector<std::wstring>&)>& onRow);
// The largest recNo of an operation-list table, 0 when none.
int HealthReadMaxRecNo(const wchar_t* szTable);
// The number of rows of a table matching a fixed condition; -1 on error.
int HealthReadRecordCount(const wchar_t* szTable, const wchar_t* szCondition,
                          const std::vector<HealthSqlParam>& params);
// All statements as one transaction under the write lock: 0 committed, else negative.
int HealthExecSet(const std::vector<HealthSqlStatement>& statements);
// Reserves nCount consecutive numbers of a serial counter; the first, or negative.
int HealthMakeSerialNo(int nSerialCode, int nCount);

std::wstring HealthCurTimeStr();
int HealthCurDateInt();
int HealthIntPow(int nBase, int n);
