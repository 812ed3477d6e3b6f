// The database access layer; see MyDatabase.h.
#include "core/MyDatabase.h"

#include "core/Clock.h"
#include "core/Config.h"
#include "core/CppSQLite3DB.h"
#include "core/CxLog.h"
#include "core/SQLThread.h"
#include "core/ScriptSQLValue.h"
#include "core/TextToInt.h"

#include <functional>
#include <new>

CMyDatabase* g_pMyDatabase = nullptr;

namespace {

// Opens the database at strPath, runs one query with bound values, hands
// it to onQuery (which walks its rows), then finalizes it and closes. False
// after a logged failure, with szContext in the log line.
bool RunOneQuery(const std::wstring& strPath, const std::wstring& strSQL, const SQLParams& params,
                 const wchar_t* szContext, const std::function<void(CppSQLite3Query&)>& onQuery) {
    CppSQLite3DB db;
    CppSQLite3Query query;
    try {
        db.Open(strPath);
        query = db.RunQuery(strSQL, params);
        onQuery(query);
        query.Finalize();
        db.Close();
        return true;
    } catch (const CppSQLite3Exception& e) {
        HLOG_SQLITE_EXCEPTION(szContext, e);
        return false;
    }
}

} // namespace

CMyDatabase::CMyDatabase() = default;

CMyDatabase::~CMyDatabase() {
    delete m_pSQLThread;
}

int CMyDatabase::Init() {
    if (!m_pSQLThread)
        m_pSQLThread = new (std::nothrow) CSQLThread(this);
    if (!m_pSQLThread)
        return -1;
    std::wstring strPath = g_Config.GetUserDBName();
    {
        std::lock_guard<std::mutex> lock(m_csPath);
        m_strUserDBPath = strPath;
    }
    m_pSQLThread->SetDBPath(strPath);
    m_pSQLThread->Star(strPath);
    {
        std::lock_guard<std::mutex> guard(m_csLock);
        m_bLocked = false;
    }
    m_nDefaultTimeoutMs = kDefaultLockTimeoutMs;
    m_bInited = true;
    return 0;
}

// Before Init (reads only; nothing writes then) the configuration's path.
std::wstring CMyDatabase::UserDBPath() const {
    {
        std::lock_guard<std::mutex> lock(m_csPath);
        if (!m_strUserDBPath.empty())
            return m_strUserDBPath;
    }
    return g_Config.GetUserDBName();
}

// ---------------------------------------------------------------- reads

int CMyDatabase::SelectTableWithReturn(const std::wstring& strSQL, SQLResultTable& table,
                                       const SQLParams& params) {
    bool bRead =
        RunOneQuery(UserDBPath(), strSQL, params, L"SelectTableWithReturn", [&table](CppSQLite3Query& query) {
            int nCols = query.ColumnCount();
            for (; !query.IsEof(); query.MoveNext()) {
                std::vector<std::wstring> row;
                row.reserve(nCols);
                for (int i = 0; i < nCols; ++i)
                    row.emplace_back(query.GetFieldText(i));
                table.push_back(std::move(row));
            }
        });
    return bRead ? 0 : -1;
}

CScriptValue CMyDatabase::SelectSQL(const std::wstring& strSQL, const SQLParams& params) {
    CScriptValue rows; // stays undefined without a row
    bool bRead = RunOneQuery(UserDBPath(), strSQL, params, strSQL.c_str(), [&rows](CppSQLite3Query& query) {
        int nCols = query.ColumnCount();
        for (; !query.IsEof(); query.MoveNext()) {
            CScriptValue row = CScriptValue::MakeMap();
            for (int i = 0; i < nCols; ++i)
                row.SetItem(query.ColumnName(i), CScriptValue(query.GetFieldText(i)));
            rows.Append(row);
        }
    });
    return bRead ? rows : CScriptValue(-1);
}

// The first column of the first row as an integer; nNoRow without a row,
// nFailure after a logged failure.
int CMyDatabase::ReadFirstInt(const std::wstring& strSQL, const SQLParams& params, int nNoRow, int nFailure) {
    int nResult = nNoRow;
    bool bRead =
        RunOneQuery(UserDBPath(), strSQL, params, strSQL.c_str(), [&nResult](CppSQLite3Query& query) {
            if (!query.IsEof())
                nResult = TextToInt(query.GetFieldText(0));
        });
    return bRead ? nResult : nFailure;
}

int CMyDatabase::ReadFieldValueField(const std::wstring& strTable, const std::wstring& strField,
                                     const std::wstring& strCondition, int nDefault,
                                     const SQLParams& params) {
    return ReadFirstInt(L"select " + strField + L" from " + strTable + L" " + strCondition + L";", params,
                        nDefault, nDefault);
}

int CMyDatabase::ReadRecordCount(const std::wstring& strTable, const std::wstring& strCondition,
                                 const SQLParams& params) {
    return ReadFirstInt(L"select count(*) from " + strTable + L" " + strCondition + L";", params, 0, -1);
}

std::wstring CMyDatabase::LookupDictName(const wchar_t* szSQL, const CSQLValue& key) {
    std::wstring strName;
    bool bRead = RunOneQuery(UserDBPath(), szSQL, {key}, szSQL, [&strName](CppSQLite3Query& query) {
        for (; !query.IsEof(); query.MoveNext())
            strName = query.GetFieldText(0);
    });
    return bRead ? strName : std::wstring();
}

std::wstring CMyDatabase::GetDictLiveIndexIDName(const std::wstring& strIndexID) {
    return LookupDictName(L"select indexName from tDictIndexID where indexID=?;", strIndexID);
}

std::wstring CMyDatabase::GetDictWindDirectionName(int nWindDirectionNo) {
    return LookupDictName(L"select windDirectionName from tDictWindDirection where windDirectionNo=?;",
                          nWindDirectionNo);
}

std::wstring CMyDatabase::GetDictWeatherName(int nWeatherNo) {
    return LookupDictName(L"select weatherName from tDictWeather where weatherNo=?;", nWeatherNo);
}

std::wstring CMyDatabase::GetDictSolarTermsName(int nSolarTermsNo) {
    return LookupDictName(L"select solarTermsName from tDictSolarTerms where solarTermsNo=?;", nSolarTermsNo);
}

std::wstring CMyDatabase::GetDictAreaNameByAreaCodeNo(int nAreaCodeNo) {
    return LookupDictName(L"select areaName from tWeatherAreaCode where areaCodeNo=?;", nAreaCodeNo);
}

std::wstring CMyDatabase::GetDictAreaCodeName(int nAreaCodeNo) {
    return LookupDictName(L"select areaCodeName from tWeatherAreaCode where areaCodeNo=?;", nAreaCodeNo);
}

std::wstring CMyDatabase::GetDictAreaName(int nAreaNo) {
    return LookupDictName(L"select note from tAreaNo where areaNo=?;", nAreaNo);
}

// ---------------------------------------------------------------- the write lock

int CMyDatabase::LockSqliteTable(const std::wstring& strHolder, int nTimeoutMs, uint64_t nPageOwner) {
    if (!m_bInited || nTimeoutMs == 0)
        return -1;
    uint64_t nTimeout = static_cast<uint64_t>(nTimeoutMs < 0 ? m_nDefaultTimeoutMs : nTimeoutMs);
    uint64_t nStart = GetClock()->Tick64();
    // A free lock is taken whatever the clock did meanwhile: the time-out
    // only ends the waiting for a held one.
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(m_csLock);
            ExpirePageHold();
            if (!m_bLocked) {
                m_bLocked = true;
                m_strHolder = strHolder;
                m_nPageOwner = nPageOwner;
                m_nLockTick = GetClock()->Tick64();
                return 0;
            }
        }
        if (GetClock()->Tick64() - nStart >= nTimeout)
            return -1;
        GetClock()->SleepMs(10);
    }
}

// Under m_csLock.
void CMyDatabase::ExpirePageHold() {
    if (!m_bLocked || m_nPageOwner == 0 ||
        GetClock()->Tick64() - m_nLockTick < static_cast<uint64_t>(m_nDefaultTimeoutMs))
        return;
    HLOG(LOG_LEVEL_WARNING, L"the page lock [%ls] ran past %d ms and is released", m_strHolder.c_str(),
         m_nDefaultTimeoutMs);
    m_bLocked = false;
    m_nPageOwner = 0;
}

int CMyDatabase::UnLockSqliteTable(const std::wstring& /*strHolder*/) {
    std::lock_guard<std::mutex> guard(m_csLock);
    m_bLocked = false;
    m_nPageOwner = 0;
    return 0;
}

int CMyDatabase::UnLockPageHold() {
    if (!m_bInited)
        return -1;
    std::lock_guard<std::mutex> guard(m_csLock);
    if (m_nPageOwner != 0) {
        m_bLocked = false;
        m_nPageOwner = 0;
    }
    return 0;
}

void CMyDatabase::ReleasePageHold(uint64_t nPageOwner) {
    std::lock_guard<std::mutex> guard(m_csLock);
    if (!m_bLocked || nPageOwner == 0 || m_nPageOwner != nPageOwner)
        return;
    HLOG(LOG_LEVEL_WARNING, L"the page lock [%ls] is released: its page engine ended", m_strHolder.c_str());
    m_bLocked = false;
    m_nPageOwner = 0;
}

bool CMyDatabase::IsWriteLocked() {
    std::lock_guard<std::mutex> guard(m_csLock);
    ExpirePageHold();
    return m_bLocked;
}

std::wstring CMyDatabase::GetLockHolder() {
    std::lock_guard<std::mutex> guard(m_csLock);
    return m_strHolder;
}

// ---------------------------------------------------------------- writes

int CMyDatabase::ExecuteSQLCommandWithReturn(const std::wstring& strSQL, const SQLParams& params) {
    if (!m_bInited)
        return -1;
    return m_pSQLThread->ExecSQL(strSQL, params);
}

int CMyDatabase::InsertTableWithReturnRowID(const std::wstring& strSQL, const SQLParams& params) {
    if (!m_bInited)
        return -1;
    return m_pSQLThread->InsertTableWithReturnRowID(strSQL, params);
}

int CMyDatabase::ExecSQLSet(const SQLStatementList& list) {
    const wchar_t* szFirst = list.empty() ? L"" : list.front().strSQL.c_str();
    if (LockSqliteTable(L"", -1) != 0) {
        HLOG(LOG_LEVEL_ERROR, L"SQL:[%ls] LockSqliteTable fail!", szFirst);
        return -1;
    }
    int nResult = -1;
    std::wstring strFailure;
    CppSQLite3DB db;
    try {
        db.Open(UserDBPath());
        nResult = db.RunTransaction(list, &strFailure);
        db.Close();
    } catch (const CppSQLite3Exception& e) {
        strFailure = e.ErrorMessage();
        nResult = -1;
    } catch (...) { // out of memory: the lock must still be released
        nResult = -1;
    }
    if (nResult != 0)
        HLOG(LOG_LEVEL_ERROR, L"SQL:[%ls] try fail! %ls", szFirst, strFailure.c_str());
    UnLockSqliteTable(L"");
    return nResult;
}

int CMyDatabase::ExecSQLSetFromValue(const CScriptValue& list) {
    if (list.Length() == 0)
        return 0;
    SQLStatementList statements;
    for (int i = 0; i < list.Length(); ++i) {
        const CScriptValue& item = list.GetItem(i);
        struSQLStatement stmt(item.GetItem(L"sql").GetString());
        const CScriptValue& values = item.GetItem(L"params");
        if (!values.IsUndefined() && !AppendScriptSQLParam(values, stmt.params)) {
            HLOG(LOG_LEVEL_ERROR, L"SQL:[%ls] a parameter value cannot be bound", stmt.strSQL.c_str());
            return -1;
        }
        statements.push_back(std::move(stmt));
    }
    return ExecSQLSet(statements);
}

int CMyDatabase::ExecSQL_asyn(const std::wstring& strSQL, const SQLParams& params) {
    if (!m_bInited)
        return -1;
    return m_pSQLThread->PostSQL(struSQLStatement(strSQL, params));
}

const wchar_t* CMyDatabase::SerialName(int nSerialCode) {
    switch (nSerialCode) {
    case SERIAL_ALERT_NO:
        return L"AlertNo";
    case SERIAL_ELEMENT_DATA_REC_NO:
        return L"ElementDataRecNo";
    case SERIAL_ACTION_DATA_REC_NO:
        return L"ActionDataRecNo";
    default:
        return L"";
    }
}

int CMyDatabase::MakeSerialNo(int nSerialCode, int nCount) {
    if (nCount < 1 || nCount > kMaxSerialCount)
        return -2;
    if (LockSqliteTable(L"", -1) != 0) {
        HLOG(LOG_LEVEL_ERROR, L"MakeSerialNo(%d) LockSqliteTable fail!", nSerialCode);
        return -1;
    }
    int nResult = ReserveSerialNo(nSerialCode, nCount);
    UnLockSqliteTable(L"");
    return nResult;
}

// Under the write lock: reads and moves the counter in one transaction, so
// that two reservations of one code never overlap.
int CMyDatabase::ReserveSerialNo(int nSerialCode, int nCount) {
    static const wchar_t kRead[] = L"select serialNo from tSerialNo where serialCode=?;";
    CppSQLite3DB db;
    bool bRead = false;
    try {
        db.Open(UserDBPath());
        db.RunStatement(L"begin immediate transaction;");
        bool bFound = false;
        long long nCurrent = 1;
        {
            CppSQLite3Query query = db.RunQuery(kRead, {nSerialCode});
            if (!query.IsEof()) {
                bFound = true;
                nCurrent = wcstoll(query.GetFieldText(0), nullptr, 10);
            }
            query.Finalize();
        }
        bRead = true;
        long long nFirst = 1, nNext = nCount + 1;
        int nChanged;
        if (!bFound) {
            nChanged = db.RunStatement(L"insert into tSerialNo(serialCode,serialName,serialNo,modifyTime) "
                                       L"values(?,?,?,datetime('now','localtime'));",
                                       {nSerialCode, SerialName(nSerialCode), nNext});
        } else {
            // A damaged counter (below 1) starts again at 1, as at the top.
            if (nCurrent >= 1 && nCurrent + nCount <= kMaxSerialNo) {
                nFirst = nCurrent;
                nNext = nCurrent + nCount;
            }
            nChanged =
                db.RunStatement(L"update tSerialNo set serialNo=?,modifyTime=datetime('now','localtime') "
                                L"where serialCode=?;",
                                {nNext, nSerialCode});
        }
        if (nChanged != 1)
            throw CppSQLite3Exception(CPPSQLITE_ERROR, L"counter row not written");
        db.RunStatement(L"commit transaction;");
        db.Close();
        return static_cast<int>(nFirst);
    } catch (const CppSQLite3Exception& e) {
        HLOG_SQLITE_EXCEPTION(kRead, e);
        try {
            if (db.IsOpen())
                db.RunStatement(L"rollback transaction;");
        } catch (const CppSQLite3Exception&) {
            // No transaction was open; nothing to undo.
        }
        return bRead ? -1 : -997;
    } catch (...) { // out of memory; the transaction ends with the connection
        HLOG(LOG_LEVEL_ERROR, L"MakeSerialNo(%d) failed", nSerialCode);
        return -1;
    }
}
