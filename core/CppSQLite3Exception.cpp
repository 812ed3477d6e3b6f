// The wrapper's exception: code names and the message text.
#include "core/CppSQLite3Exception.h"

#include <sqlite3.h>

CppSQLite3Exception::CppSQLite3Exception(int nErrCode, const wchar_t* szErrMess) : m_nErrCode(nErrCode) {
    const wchar_t* szText = szErrMess ? szErrMess : L"";
    m_strErrMess = ErrorCodeName(nErrCode);
    m_strErrMess += L"[" + std::to_wstring(nErrCode) + L"]: ";
    m_strErrMess += szText;
}

const wchar_t* CppSQLite3Exception::ErrorCodeName(int nErrCode) {
    static const wchar_t* const kNames[] = {
        L"SQLITE_OK",       L"SQLITE_ERROR",   L"SQLITE_INTERNAL", L"SQLITE_PERM",     L"SQLITE_ABORT",
        L"SQLITE_BUSY",     L"SQLITE_LOCKED",  L"SQLITE_NOMEM",    L"SQLITE_READONLY", L"SQLITE_INTERRUPT",
        L"SQLITE_IOERR",    L"SQLITE_CORRUPT", L"SQLITE_NOTFOUND", L"SQLITE_FULL",     L"SQLITE_CANTOPEN",
        L"SQLITE_PROTOCOL", L"SQLITE_EMPTY",   L"SQLITE_SCHEMA",   L"SQLITE_TOOBIG",   L"SQLITE_CONSTRAINT",
        L"SQLITE_MISMATCH", L"SQLITE_MISUSE",  L"SQLITE_NOLFS",    L"SQLITE_AUTH",     L"SQLITE_FORMAT",
        L"SQLITE_RANGE"};
    if (nErrCode >= 0 && nErrCode < static_cast<int>(sizeof kNames / sizeof kNames[0]))
        return kNames[nErrCode];
    switch (nErrCode) {
    case SQLITE_ROW:
        return L"SQLITE_ROW";
    case SQLITE_DONE:
        return L"SQLITE_DONE";
    case CPPSQLITE_ERROR:
        return L"CPPSQLITE_ERROR";
    default:
        return L"UNKNOWN_ERROR";
    }
}
