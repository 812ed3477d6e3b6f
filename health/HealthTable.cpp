// The health tables' common steps; see HealthTable.h.
#include "health/HealthTable.h"

#include "core/Clock.h"
#include "core/Config.h"
#include "core/CxLog.h"

#include <sqlite3.h>

#include <climits>
#include <cwchar>
#include <mutex>

namespace {

std::mutex g_csWrite;

struct DbHandle {
    sqlite3* db = nullptr;
    ~DbHandle() {
        if (db)
            sqlite3_close(db);
    }
};

bool OpenUserDB(DbHandle& h) {
    if (sqlite3_open16(g_Config.m_strUserDBName.c_str(), &h.db) != SQLITE_OK)
        return false;
    sqlite3_busy_timeout(h.db, 10000);
    return true;
}

void LogDbError(const wchar_t* szContext, sqlite3* db) {
    HLOG(LOG_LEVEL_MESSAGE, L"CppSQLite3Exception[%ls]:[%d][%ls]", szContext, db ? sqlite3_errcode(db) : -1,
         db ? static_cast<const wchar_t*>(sqlite3_errmsg16(db)) : L"");
}

bool Bind(sqlite3_stmt* st, const std::vector<HealthSqlParam>& params) {
    for (size_t i = 0; i < params.size(); ++i) {
        int rc = params[i].bText
                     ? sqlite3_bind_text16(st, (int)i + 1, params[i].strValue.c_str(), -1, SQLITE_TRANSIENT)
                     : sqlite3_bind_int64(st, (int)i + 1, params[i].nValue);
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

// -1 on error, else changed rows.
int RunOne(sqlite3* db, const std::wstring& sql, const std::vector<HealthSqlParam>& params) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare16_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        return -1;
    int rc = Bind(st, params) ? sqlite3_step(st) : SQLITE_ERROR;
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        return -1;
    return sqlite3_changes(db);
}

} // namespace

int HealthTextToInt(const std::wstring& strText) {
    long long n = wcstoll(strText.c_str(), nullptr, 10);
    if (n > INT_MAX)
        return INT_MAX;
    if (n < INT_MIN)
        return INT_MIN;
    return static_cast<int>(n);
}

std::vector<std::wstring> HealthSplitRecord(const std::wstring& strRecord, int nFields) {
    std::vector<std::wstring> fields(nFields);
    size_t nStart = 0;
    for (int i = 0; i < nFields && nStart <= strRecord.size(); ++i) {
        size_t nEnd = strRecord.find(L'\x0002', nStart);
        if (nEnd == std::wstring::npos)
            nEnd = strRecord.size();
        fields[i] = strRecord.substr(nStart, std::min<size_t>(nEnd - nStart, 259));
        nStart = nEnd + 1;
    }
    return fields;
}

HealthOp HealthChooseOp(const std::wstring& strOpCode, bool bExists) {
    if (strOpCode == L"0" || strOpCode == L"1")
        return bExists ? HEALTH_OP_UPDATE : HEALTH_OP_INSERT;
    if (strOpCode == L"2")
        return bExists ? HEALTH_OP_DELETE : HEALTH_OP_NONE;
    return HEALTH_OP_INVALID;
}

int HealthReadRows(const wchar_t* szSql, const wchar_t* szContext, int nColumns,
                   const std::function<void(const std::vector<std::wstring>&)>& onRow) {
    DbHandle h;
    if (!OpenUserDB(h)) {
        LogDbError(szContext, h.db);
        return -1;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare16_v2(h.db, szSql, -1, &st, nullptr) != SQLITE_OK) {
        LogDbError(szContext, h.db);
        return -1;
    }
    int rc;
    std::vector<std::wstring> row(nColumns);
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int i = 0; i < nColumns; ++i) {
            const void* p = sqlite3_column_text16(st, i);
            row[i] = p ? static_cast<const wchar_t*>(p) : L"";
        }
        onRow(row);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        LogDbError(szContext, h.db);
        return -1;
    }
    return 0;
}

int HealthReadMaxRecNo(const wchar_t* szTable) {
    std::wstring sql = std::wstring(L"select max(recNo) from ") + szTable + L";";
    int n = 0;
    HealthReadRows(sql.c_str(), sql.c_str(), 1,
                   [&n](const std::vector<std::wstring>& r) { n = HealthTextToInt(r[0]); });
    return n;
}

int HealthReadRecordCount(const wchar_t* szTable, const wchar_t* szCondition,
                          const std::vector<HealthSqlParam>& params) {
    std::wstring sql = std::wstring(L"select count(*) from ") + szTable + L" " + szCondition + L";";
    DbHandle h;
    if (!OpenUserDB(h))
        return -1;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare16_v2(h.db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        return -1;
    int n = -1;
    if (Bind(st, params) && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return n;
}

int HealthExecSet(const std::vector<HealthSqlStatement>& statements) {
    std::lock_guard<std::mutex> lock(g_csWrite);
    DbHandle h;
    if (!OpenUserDB(h))
        return -1;
    if (RunOne(h.db, L"begin immediate transaction;", {}) < 0)
        return -1;
    for (const auto& s : statements) {
        int n = RunOne(h.db, s.sql, s.params);
        if (n < 0 || (s.nExpectedChanges >= 0 && n != s.nExpectedChanges)) {
            RunOne(h.db, L"rollback transaction;", {});
            return -1;
        }
    }
    if (RunOne(h.db, L"commit transaction;", {}) < 0) {
        RunOne(h.db, L"rollback transaction;", {});
        return -1;
    }
    return 0;
}

int HealthMakeSerialNo(int nSerialCode, int nCount) {
    if (nCount > 1000)
        return -2;
    if (nCount < 1)
        return -2;
    std::lock_guard<std::mutex> lock(g_csWrite);
    DbHandle h;
    if (!OpenUserDB(h))
        return -997;
    if (RunOne(h.db, L"begin immediate transaction;", {}) < 0)
        return -997;
    sqlite3_stmt* st = nullptr;
    int nCurrent = -1;
    if (sqlite3_prepare16_v2(h.db, L"select serialNo from tSerialNo where serialCode=?;", -1, &st, nullptr) ==
        SQLITE_OK) {
        sqlite3_bind_int(st, 1, nSerialCode);
        if (sqlite3_step(st) == SQLITE_ROW)
            nCurrent = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    int nFirst, nNext;
    int n;
    if (nCurrent < 0) {
        nFirst = 1;
        nNext = nCount + 1;
        n = RunOne(h.db,
                   L"insert into tSerialNo (serialCode,serialName,serialNo,modifyTime) values "
                   L"(?,'',?,datetime('now','localtime'));",
                   {HealthSqlInt(nSerialCode), HealthSqlInt(nNext)});
    } else {
        nFirst = nCurrent;
        nNext = nCurrent + nCount;
        if (nNext > 99999999) {
            nFirst = 1;
            nNext = nCount + 1;
        }
        n = RunOne(
            h.db,
            L"update tSerialNo set serialNo=?,modifyTime=datetime('now','localtime') where serialCode=?;",
            {HealthSqlInt(nNext), HealthSqlInt(nSerialCode)});
    }
    if (n != 1 || RunOne(h.db, L"commit transaction;", {}) < 0) {
        RunOne(h.db, L"rollback transaction;", {});
        return -1;
    }
    return nFirst;
}

std::wstring HealthCurTimeStr() {
    SYSTEMTIME t = GetClock()->LocalTime();
    wchar_t sz[32];
    swprintf(sz, 32, L"%04d-%02d-%02d %02d:%02d:%02d.%03d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
             t.wSecond, t.wMilliseconds);
    return sz;
}

int HealthCurDateInt() {
    SYSTEMTIME t = GetClock()->LocalTime();
    return t.wYear * 10000 + t.wMonth * 100 + t.wDay;
}

int HealthIntPow(int nBase, int n) {
    int r = 1;
    for (int i = 0; i < n; ++i)
        r *= nBase;
    return r;
}
