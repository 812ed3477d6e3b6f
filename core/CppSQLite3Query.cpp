// The wrapper's cursor; see CppSQLite3Query.h.
#include "core/CppSQLite3Query.h"

#include "core/CppSQLite3Exception.h"

#include <sqlite3.h>

#include <utility>

CppSQLite3Query::CppSQLite3Query(sqlite3* pDB, sqlite3_stmt* pVM, bool bEof, bool bOwnVM)
    : m_pDB(pDB), m_pVM(pVM), m_bEof(bEof), m_nCols(pVM ? sqlite3_column_count(pVM) : 0), m_bOwnVM(bOwnVM) {}

CppSQLite3Query::CppSQLite3Query(CppSQLite3Query&& other) noexcept {
    *this = std::move(other);
}

CppSQLite3Query& CppSQLite3Query::operator=(CppSQLite3Query&& other) noexcept {
    if (this == &other)
        return *this;
    FinalizeQuietly();
    m_pDB = other.m_pDB;
    m_pVM = std::exchange(other.m_pVM, nullptr);
    m_bEof = std::exchange(other.m_bEof, true);
    m_nCols = std::exchange(other.m_nCols, 0);
    m_bOwnVM = std::exchange(other.m_bOwnVM, false);
    return *this;
}

CppSQLite3Query::~CppSQLite3Query() {
    FinalizeQuietly();
}

void CppSQLite3Query::FinalizeQuietly() noexcept {
    if (m_pVM && m_bOwnVM)
        sqlite3_finalize(m_pVM);
    m_pVM = nullptr;
    m_bEof = true;
}

void CppSQLite3Query::Finalize() {
    if (!m_pVM || !m_bOwnVM) {
        m_pVM = nullptr;
        return;
    }
    sqlite3_stmt* pVM = std::exchange(m_pVM, nullptr);
    m_bEof = true;
    int nRet = sqlite3_finalize(pVM);
    if (nRet != SQLITE_OK)
        throw CppSQLite3Exception(nRet, static_cast<const wchar_t*>(sqlite3_errmsg16(m_pDB)));
}

void CppSQLite3Query::CheckVM() const {
    if (!m_pVM)
        throw CppSQLite3Exception(CPPSQLITE_ERROR, L"Null Virtual Machine pointer");
}

void CppSQLite3Query::CheckField(int n) const {
    CheckVM();
    if (n < 0 || n >= m_nCols)
        throw CppSQLite3Exception(CPPSQLITE_ERROR, L"Invalid field index requested");
}

int CppSQLite3Query::ColumnType(int n) {
    CheckField(n);
    return m_bEof ? SQLITE_NULL : sqlite3_column_type(m_pVM, n);
}

bool CppSQLite3Query::IsNull(int n) {
    return ColumnType(n) == SQLITE_NULL;
}

const wchar_t* CppSQLite3Query::ColumnName(int n) {
    CheckField(n);
    const void* szName = sqlite3_column_name16(m_pVM, n);
    return szName ? static_cast<const wchar_t*>(szName) : L"";
}

const wchar_t* CppSQLite3Query::GetFieldText(int n) {
    CheckField(n);
    if (m_bEof)
        return L"";
    const void* szText = sqlite3_column_text16(m_pVM, n);
    return szText ? static_cast<const wchar_t*>(szText) : L"";
}

int CppSQLite3Query::MoveNext() {
    CheckVM();
    int nRet = sqlite3_step(m_pVM);
    if (nRet == SQLITE_DONE) {
        m_bEof = true;
        return nRet;
    }
    if (nRet == SQLITE_ROW)
        return nRet;
    // The prepare is the v2 form, so the step answers the precise code.
    CppSQLite3Exception e(nRet, static_cast<const wchar_t*>(sqlite3_errmsg16(m_pDB)));
    FinalizeQuietly();
    throw e;
}
