// The database layer's calls as the health classes use them (values always
// bound as parameters; a missing database layer answers the failure value).
// The steps of applying a server record are in core/ServerRecord.h.
#pragma once

#include "core/MyDatabase.h"
#include "core/ServerRecord.h"

#include <functional>
#include <string>
#include <vector>

// Runs a fixed query on the user database and hands each row (nColumns
// texts, NULL as "") to onRow. 0, or -1 after a logged database error (the
// rows read before it are handed over).
int HealthReadRows(const wchar_t* szSql, const wchar_t* szContext, int nColumns,
                   const std::function<void(const std::vector<std::wstring>&)>& onRow);
// The rows of a table matching a fixed condition template; -1 on error.
int HealthReadRecordCount(const wchar_t* szTable, const wchar_t* szCondition, const SQLParams& params);
// All statements as one transaction under the write lock: 0 committed, else negative.
int HealthExecSet(const SQLStatementList& statements);
// Reserves nCount consecutive numbers of a serial counter; the first, or negative.
int HealthMakeSerialNo(int nSerialCode, int nCount);
