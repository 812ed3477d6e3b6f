// CppSQLite3DB: one connection to an existing SQLite database file, the way
// all of the program's own code reaches its databases. Connections are
// short-lived: a caller opens one for one operation and closes it after.
// Every failure throws CppSQLite3Exception; nothing is logged here.
//
// Statements take their values only as bound parameters (SQLParams, one per
// '?' in order). A text holds one statement; an empty text or one that is
// only a comment does nothing. A busy database is retried by the busy
// handler for about 10 seconds, then the call throws SQLITE_BUSY.
//
// One thread at a time per connection; concurrent connections to one file
// are kept apart by SQLite's file locks.
#pragma once

#include "core/CppSQLite3Exception.h"
#include "core/CppSQLite3Query.h"
#include "core/SQLParams.h"
#include "core/SQLStatement.h"

#include <string>

struct sqlite3;
struct sqlite3_stmt;

class CppSQLite3DB {
public:
    CppSQLite3DB() = default;
    CppSQLite3DB(const CppSQLite3DB&) = delete;
    CppSQLite3DB& operator=(const CppSQLite3DB&) = delete;
    // Closes; never throws.
    virtual ~CppSQLite3DB();

    // Opens an existing database file (never creates one: a missing file
    // throws SQLITE_CANTOPEN). An open connection is closed first.
    void Open(const std::wstring& strPath);
    // Closes an open connection; throws when SQLite refuses (it then stays open).
    void Close();
    bool IsOpen() const { return m_pDB != nullptr; }

    // Prepares the statement and steps it to its first row.
    CppSQLite3Query RunQuery(const std::wstring& strSQL, const SQLParams& params = {});
    // Runs a statement to its end; answers the rows it changed (0 for a
    // statement that changes none, such as "create table").
    int RunStatement(const std::wstring& strSQL, const SQLParams& params = {});
    // Runs the statements in one immediate transaction: 0 when committed,
    // -1 when rolled back (a statement failed or changed other than its
    // expected number of rows). An exception of the rollback itself passes on.
    // Consecutive statements with the same text share one prepared statement.
    // pstrFailure, when given, receives the failing statement and the reason.
    int RunTransaction(const SQLStatementList& list, std::wstring* pstrFailure = nullptr);
    // The prepared statement with its parameters bound, or null for an empty
    // text. The caller finalises it.
    sqlite3_stmt* Prepare(const std::wstring& strSQL, const SQLParams& params = {});
    long long LastInsertRowId();
    // Binds the values to the statement's parameters in order; the count
    // must match. The one binding of every statement, also for statements
    // prepared outside this class (the pages' own connections).
    static void Bind(sqlite3_stmt* pVM, const SQLParams& params);

    // The busy handler of every connection: retry in 10 ms steps, give up
    // after 1000 calls.
    static int BusyHandler(void* pArg, int nCalls);

private:
    void CheckDB() const;
    [[noreturn]] void ThrowLastError(int nCode) const;
    void CheckSingleStatement(const wchar_t* szTail);
    // The rows the statement changed when bCountChanges, else 0.
    int StepToEnd(sqlite3_stmt* pVM, bool bCountChanges);

    sqlite3* m_pDB = nullptr;
    int m_nBusyTimeoutMs = 60000;
};
