// The wrapper's connection; see CppSQLite3DB.h.
//
// Statements are prepared with the v2 call, which re-prepares by itself after
// a schema change and makes the step answer the precise result code. A step
// may still answer SQLITE_SCHEMA when the schema keeps changing; the
// statement is then prepared again, a few times at most.
#include "core/CppSQLite3DB.h"

#include "core/global.h"

#include <windows.h>

#include <sqlite3.h>

#include <utility>

namespace {

const int kSchemaRetries = 3;

// Finalises the statement it holds unless released.
class CStatementGuard {
public:
    explicit CStatementGuard(sqlite3_stmt* pVM) : m_pVM(pVM) {}
    ~CStatementGuard() { Reset(nullptr); }
    CStatementGuard(const CStatementGuard&) = delete;
    CStatementGuard& operator=(const CStatementGuard&) = delete;
    sqlite3_stmt* Get() const { return m_pVM; }
    sqlite3_stmt* Release() { return std::exchange(m_pVM, nullptr); }
    void Reset(sqlite3_stmt* pVM) {
        if (m_pVM)
            sqlite3_finalize(m_pVM);
        m_pVM = pVM;
    }

private:
    sqlite3_stmt* m_pVM;
};

bool IsBlank(const wchar_t* sz) {
    for (; *sz; ++sz)
        if (!iswspace(*sz))
            return false;
    return true;
}

} // namespace

CppSQLite3DB::~CppSQLite3DB() {
    // close_v2 never fails: statements a caller forgot keep the connection
    // alive until they are finalised.
    if (m_pDB)
        sqlite3_close_v2(m_pDB);
    m_pDB = nullptr;
}

void CppSQLite3DB::Open(const std::wstring& strPath) {
    if (m_pDB)
        Close();
    // SQLite would open a private temporary database for an empty name.
    if (strPath.empty())
        throw CppSQLite3Exception(SQLITE_CANTOPEN, L"no database file named");
    sqlite3* pDB = nullptr;
    int nRet = sqlite3_open_v2(WideToCodePage(strPath, CP_UTF8).c_str(), &pDB,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (nRet == SQLITE_OK) {
        sqlite3_busy_timeout(pDB, m_nBusyTimeoutMs);
        // Replaces the time-out handler: a busy file is retried in our own steps.
        nRet = sqlite3_busy_handler(pDB, &CppSQLite3DB::BusyHandler, nullptr);
    }
    if (nRet != SQLITE_OK) {
        std::wstring strMsg = pDB ? static_cast<const wchar_t*>(sqlite3_errmsg16(pDB)) : L"out of memory";
        sqlite3_close_v2(pDB);
        throw CppSQLite3Exception(nRet, strMsg.c_str());
    }
    m_pDB = pDB;
}

void CppSQLite3DB::Close() {
    if (!m_pDB)
        return;
    int nRet = sqlite3_close(m_pDB);
    if (nRet != SQLITE_OK)
        ThrowLastError(nRet);
    m_pDB = nullptr;
}

void CppSQLite3DB::CheckDB() const {
    if (!m_pDB)
        throw CppSQLite3Exception(CPPSQLITE_ERROR, L"Database not open");
}

void CppSQLite3DB::ThrowLastError(int nCode) const {
    throw CppSQLite3Exception(nCode, static_cast<const wchar_t*>(sqlite3_errmsg16(m_pDB)));
}

void CppSQLite3DB::Bind(sqlite3_stmt* pVM, const SQLParams& params) {
    if (sqlite3_bind_parameter_count(pVM) != static_cast<int>(params.size()))
        throw CppSQLite3Exception(CPPSQLITE_ERROR, L"Parameter count does not match the statement");
    for (size_t i = 0; i < params.size(); ++i) {
        const CSQLValue& value = params[i];
        int nIndex = static_cast<int>(i) + 1;
        int nRet = SQLITE_OK;
        // Transient copies: a query outlives a caller's temporary parameter list.
        switch (value.GetKind()) {
        case CSQLValue::KIND_NULL:
            nRet = sqlite3_bind_null(pVM, nIndex);
            break;
        case CSQLValue::KIND_INTEGER:
            nRet = sqlite3_bind_int64(pVM, nIndex, value.GetInteger());
            break;
        case CSQLValue::KIND_REAL:
            nRet = sqlite3_bind_double(pVM, nIndex, value.GetReal());
            break;
        case CSQLValue::KIND_TEXT:
            nRet =
                sqlite3_bind_text16(pVM, nIndex, value.TextData(),
                                    static_cast<int>(value.TextLength() * sizeof(wchar_t)), SQLITE_TRANSIENT);
            break;
        case CSQLValue::KIND_BLOB:
            nRet = sqlite3_bind_blob(pVM, nIndex, value.GetBlob().data(),
                                     static_cast<int>(value.GetBlob().size()), SQLITE_TRANSIENT);
            break;
        }
        if (nRet != SQLITE_OK)
            throw CppSQLite3Exception(nRet,
                                      static_cast<const wchar_t*>(sqlite3_errmsg16(sqlite3_db_handle(pVM))));
    }
}

// A second statement in one text would silently not run: refuse it.
void CppSQLite3DB::CheckSingleStatement(const wchar_t* szTail) {
    if (!szTail || IsBlank(szTail))
        return;
    sqlite3_stmt* pNext = nullptr;
    int nRet = sqlite3_prepare16_v2(m_pDB, szTail, -1, &pNext, nullptr);
    if (pNext)
        sqlite3_finalize(pNext);
    if (nRet == SQLITE_OK && !pNext)
        return; // only comments follow
    throw CppSQLite3Exception(CPPSQLITE_ERROR, L"More than one statement in one text");
}

sqlite3_stmt* CppSQLite3DB::Prepare(const std::wstring& strSQL, const SQLParams& params) {
    CheckDB();
    sqlite3_stmt* pVM = nullptr;
    const void* pTail = nullptr;
    int nRet = sqlite3_prepare16_v2(m_pDB, strSQL.c_str(), -1, &pVM, &pTail);
    CStatementGuard guard(pVM);
    if (nRet != SQLITE_OK)
        ThrowLastError(nRet);
    if (!pVM)
        return nullptr;
    CheckSingleStatement(static_cast<const wchar_t*>(pTail));
    Bind(pVM, params);
    return guard.Release();
}

int CppSQLite3DB::StepToEnd(sqlite3_stmt* pVM, bool bCountChanges) {
    sqlite3_int64 nTotalBefore = bCountChanges ? sqlite3_total_changes64(m_pDB) : 0;
    int nRet;
    while ((nRet = sqlite3_step(pVM)) == SQLITE_ROW) {
    }
    if (nRet != SQLITE_DONE)
        ThrowLastError(nRet);
    if (!bCountChanges)
        return 0;
    // sqlite3_changes keeps the count of the last insert, update or delete;
    // a statement of another kind changed nothing.
    return sqlite3_total_changes64(m_pDB) == nTotalBefore ? 0 : static_cast<int>(sqlite3_changes64(m_pDB));
}

CppSQLite3Query CppSQLite3DB::RunQuery(const std::wstring& strSQL, const SQLParams& params) {
    for (int nAttempt = 0;; ++nAttempt) {
        CStatementGuard guard(Prepare(strSQL, params));
        if (!guard.Get())
            return CppSQLite3Query();
        int nRet = sqlite3_step(guard.Get());
        if (nRet == SQLITE_ROW || nRet == SQLITE_DONE)
            return CppSQLite3Query(m_pDB, guard.Release(), nRet == SQLITE_DONE);
        if (nRet != SQLITE_SCHEMA || nAttempt >= kSchemaRetries)
            ThrowLastError(nRet);
    }
}

int CppSQLite3DB::RunStatement(const std::wstring& strSQL, const SQLParams& params) {
    for (int nAttempt = 0;; ++nAttempt) {
        CStatementGuard guard(Prepare(strSQL, params));
        if (!guard.Get())
            return 0;
        try {
            return StepToEnd(guard.Get(), true);
        } catch (const CppSQLite3Exception& e) {
            if (e.ErrorCode() != SQLITE_SCHEMA || nAttempt >= kSchemaRetries)
                throw;
        }
    }
}

int CppSQLite3DB::RunTransaction(const SQLStatementList& list, std::wstring* pstrFailure) {
    const wchar_t* szCurrent = L"begin";
    try {
        RunStatement(L"begin immediate transaction;");
        // The last few texts' prepared statements, so that a set whose
        // statements take turns prepares each text once, like one text does.
        const int kPreparedSlots = 4;
        CStatementGuard prepared[kPreparedSlots] = {CStatementGuard(nullptr), CStatementGuard(nullptr),
                                                    CStatementGuard(nullptr), CStatementGuard(nullptr)};
        const CSQLText* pPreparedText[kPreparedSlots] = {};
        int nNextSlot = 0;
        for (const struSQLStatement& stmt : list) {
            szCurrent = stmt.strSQL.c_str();
            int nSlot = 0;
            while (nSlot < kPreparedSlots && !(prepared[nSlot].Get() && *pPreparedText[nSlot] == stmt.strSQL))
                ++nSlot;
            sqlite3_stmt* pVM = nullptr;
            if (nSlot < kPreparedSlots) {
                pVM = prepared[nSlot].Get();
                sqlite3_reset(pVM);
                Bind(pVM, stmt.params);
            } else {
                nSlot = nNextSlot;
                nNextSlot = (nNextSlot + 1) % kPreparedSlots;
                prepared[nSlot].Reset(Prepare(stmt.strSQL, stmt.params));
                pPreparedText[nSlot] = &stmt.strSQL;
                pVM = prepared[nSlot].Get();
            }
            // Counting costs three calls per statement: only where the set asks.
            bool bCount = stmt.nExpectChanges != SQL_ANY_CHANGES;
            int nChanged = pVM ? StepToEnd(pVM, bCount) : 0;
            if (bCount && nChanged != stmt.nExpectChanges)
                throw CppSQLite3Exception(CPPSQLITE_ERROR,
                                          (L"changed " + std::to_wstring(nChanged) + L" rows, not " +
                                           std::to_wstring(stmt.nExpectChanges))
                                              .c_str());
        }
        for (CStatementGuard& guard : prepared)
            guard.Reset(nullptr);
        szCurrent = L"commit";
        RunStatement(L"commit transaction;");
        return 0;
    } catch (const CppSQLite3Exception& e) {
        if (pstrFailure)
            *pstrFailure = std::wstring(szCurrent) + L": " + e.ErrorMessage();
    } catch (...) {
        if (pstrFailure)
            *pstrFailure = std::wstring(szCurrent) + L": out of memory";
    }
    // A failed commit can leave the transaction open; a failed begin opens none.
    if (m_pDB && !sqlite3_get_autocommit(m_pDB))
        RunStatement(L"rollback transaction;");
    return -1;
}

long long CppSQLite3DB::LastInsertRowId() {
    CheckDB();
    return sqlite3_last_insert_rowid(m_pDB);
}

int CppSQLite3DB::BusyHandler(void* /*pArg*/, int nCalls) {
    if (nCalls >= 1000)
        return 0;
    // Real time on purpose: the wait is for another connection's file lock,
    // which a test's virtual clock does not move.
    Sleep(10);
    return 1;
}
