// CDirectDatabase: a database file opened directly with SQLite, beside the
// program's own layer, for what tests do behind the program's back: rows
// set up before a load, faults put in, and what a write really stored.
// Each call opens the file, runs one text and closes it again. Header only:
// the test executables link SQLite through the program's libraries.
#pragma once

#include "core/global.h"

#include <sqlite3.h>
#include <windows.h>

#include <string>

class CDirectDatabase {
public:
    // Runs the statements; false with SQLite's message in *pError (when
    // given) when the file does not open or a statement fails.
    static bool Exec(const std::wstring& strFile, const std::wstring& strSql, std::string* pError = nullptr);
    // The first column of the first row as text (NULL as ""); false when
    // there is no row or the query fails. *pBadQuery (when given) tells a
    // query that could not be prepared.
    static bool QueryText(const std::wstring& strFile, const std::wstring& strSql, std::wstring* pText,
                          bool* pBadQuery = nullptr);
};

inline bool CDirectDatabase::Exec(const std::wstring& strFile, const std::wstring& strSql,
                                  std::string* pError) {
    sqlite3* db = nullptr;
    if (sqlite3_open16(strFile.c_str(), &db) != SQLITE_OK) {
        if (pError)
            *pError = "the database file did not open";
        sqlite3_close(db);
        return false;
    }
    char* szError = nullptr;
    int rc = sqlite3_exec(db, WideToCodePage(strSql, CP_UTF8).c_str(), nullptr, nullptr, &szError);
    if (pError)
        *pError = szError ? szError : "";
    sqlite3_free(szError);
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

inline bool CDirectDatabase::QueryText(const std::wstring& strFile, const std::wstring& strSql,
                                       std::wstring* pText, bool* pBadQuery) {
    if (pBadQuery)
        *pBadQuery = false;
    sqlite3* db = nullptr;
    bool bRow = false;
    if (sqlite3_open16(strFile.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* pStmt = nullptr;
        if (sqlite3_prepare16_v2(db, strSql.c_str(), -1, &pStmt, nullptr) != SQLITE_OK) {
            if (pBadQuery)
                *pBadQuery = true;
        } else if (sqlite3_step(pStmt) == SQLITE_ROW) {
            const void* p = sqlite3_column_text16(pStmt, 0);
            *pText = p ? static_cast<const wchar_t*>(p) : L"";
            bRow = true;
        }
        sqlite3_finalize(pStmt);
    }
    sqlite3_close(db);
    return bRow;
}
