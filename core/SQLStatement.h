// struSQLStatement: one statement of a statement set (a transaction): the
// SQL text, its bound parameters and, when the caller needs it, the exact
// number of rows it must change for the set to commit. A caller that builds
// many statements of one text keeps one CSQLText and hands out copies.
#pragma once

#include "core/SQLParams.h"
#include "core/SQLText.h"

#include <string>
#include <vector>

enum { SQL_ANY_CHANGES = -1 };

struct struSQLStatement {
    CSQLText strSQL;
    SQLParams params;
    // The rows the statement must change, or SQL_ANY_CHANGES. A set whose
    // statement changes another number of rows is rolled back as a whole.
    int nExpectChanges = SQL_ANY_CHANGES;

    struSQLStatement() = default;
    struSQLStatement(CSQLText sql) : strSQL(std::move(sql)) {}
    struSQLStatement(CSQLText sql, SQLParams values, int nExpect = SQL_ANY_CHANGES)
        : strSQL(std::move(sql)), params(std::move(values)), nExpectChanges(nExpect) {}
};

typedef std::vector<struSQLStatement> SQLStatementList;
