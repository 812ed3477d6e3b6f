// CppSQLite3Exception: the one exception type of the SQLite wrapper. Every
// wrapper call that fails throws it with an SQLite result code (or
// CPPSQLITE_ERROR for the wrapper's own errors) and the message
// "<code name>[<code>]: <text>". Catch sites log it with HLOG_SQLITE_EXCEPTION.
#pragma once

#include "core/CxLog.h"

#include <string>

enum { CPPSQLITE_ERROR = 1000 };

class CppSQLite3Exception {
public:
    CppSQLite3Exception(int nErrCode, const wchar_t* szErrMess);
    CppSQLite3Exception(const CppSQLite3Exception& other) = default;
    CppSQLite3Exception& operator=(const CppSQLite3Exception& other) = default;
    virtual ~CppSQLite3Exception() = default;

    int ErrorCode() const { return m_nErrCode; }
    const wchar_t* ErrorMessage() const { return m_strErrMess.c_str(); }

    // The SQLite name of a result code, "CPPSQLITE_ERROR" for 1000,
    // "UNKNOWN_ERROR" for anything else.
    static const wchar_t* ErrorCodeName(int nErrCode);

private:
    int m_nErrCode;
    std::wstring m_strErrMess;
};

// The program's one log line for a caught wrapper exception: the context
// (the statement's SQL text or the operation's name), the code, the message.
#define HLOG_SQLITE_EXCEPTION(context, e)                                                                    \
    HLOG(LOG_LEVEL_MESSAGE, L"CppSQLite3Exception[%ls]:[%d][%ls]", (context), (e).ErrorCode(),               \
         (e).ErrorMessage())
