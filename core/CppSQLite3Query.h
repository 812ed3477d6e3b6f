// CppSQLite3Query: a forward-only cursor over the rows of one prepared
// statement, made by CppSQLite3DB::RunQuery already stepped to its first row.
// It owns (finalises) its statement; moving a query hands the statement
// over. A query must be finalised (or destroyed) before its connection
// closes. One thread at a time.
//
// Reading, as every caller does:
//   CppSQLite3Query q = db.RunQuery(sql, params);
//   while (!q.IsEof()) { ... q.GetFieldText(0) ...; q.MoveNext(); }
#pragma once

struct sqlite3;
struct sqlite3_stmt;

class CppSQLite3Query {
public:
    // No statement, at the end.
    CppSQLite3Query() = default;
    CppSQLite3Query(sqlite3* pDB, sqlite3_stmt* pVM, bool bEof, bool bOwnVM = true);
    CppSQLite3Query(CppSQLite3Query&& other) noexcept;
    // Finalises its own statement (failures ignored), then takes the other's.
    CppSQLite3Query& operator=(CppSQLite3Query&& other) noexcept;
    CppSQLite3Query(const CppSQLite3Query&) = delete;
    CppSQLite3Query& operator=(const CppSQLite3Query&) = delete;
    // Finalises; never throws.
    virtual ~CppSQLite3Query();

    // Finalises an owned statement and forgets it; throws when SQLite reports
    // an error for it.
    void Finalize();

    bool IsEof() const { return m_bEof; }
    int ColumnCount() const { return m_nCols; }

    // The SQLite type of column n in the current row (SQLITE_NULL past the end).
    int ColumnType(int n);
    bool IsNull(int n);
    const wchar_t* ColumnName(int n);
    // Column n of the current row as text; empty for NULL and past the end.
    // Valid until the next MoveNext.
    const wchar_t* GetFieldText(int n);
    // Steps to the next row; answers SQLITE_ROW or SQLITE_DONE, throws otherwise.
    int MoveNext();

private:
    void CheckVM() const;
    void CheckField(int n) const;
    void FinalizeQuietly() noexcept;

    sqlite3* m_pDB = nullptr;
    sqlite3_stmt* m_pVM = nullptr;
    bool m_bEof = true;
    int m_nCols = 0;
    bool m_bOwnVM = false;
};
