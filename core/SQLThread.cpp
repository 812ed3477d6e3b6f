// The SQL writer thread; see SQLThread.h.
#include "core/SQLThread.h"

#include "core/Clock.h"
#include "core/Config.h"
#include "core/CppSQLite3DB.h"
#include "core/CxLog.h"
#include "core/MyDatabase.h"
#include "core/ProcessState.h"
#include "core/ThreadStart.h"

CSQLThread::CSQLThread(CMyDatabase* pOwner) : m_pOwner(pOwner) {}

CSQLThread::~CSQLThread() {
    m_nStopped = 1;
    if (m_hThread) {
        SetEvent(m_hQueueEvent);
        WaitForSingleObject(m_hThread, 5000);
        CloseHandle(m_hThread);
    }
    if (m_hQueueEvent)
        CloseHandle(m_hQueueEvent);
}

int CSQLThread::Star(const std::wstring& strPath) {
    if (m_nStopped == 0)
        return 0;
    SetDBPath(strPath);
    m_nStopped = 0;
    m_hQueueEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!m_hQueueEvent) {
        HLOG(LOG_LEVEL_ERROR, L"CreateEvent fail!!!");
        return -1;
    }
    m_hThread = CreateThread(nullptr, 0, &CSQLThread::ThreadProc, this, 0, nullptr);
    if (!m_hThread) {
        HLOG(LOG_LEVEL_ERROR, L"CreateThread fail!!!");
        return -2;
    }
    return 0;
}

void CSQLThread::SetDBPath(const std::wstring& strPath) {
    std::lock_guard<std::mutex> guard(m_csQueue);
    m_strDBPath = strPath;
}

std::wstring CSQLThread::GetDBPath() {
    std::lock_guard<std::mutex> guard(m_csQueue);
    return m_strDBPath;
}

// Opens db on the stored path, or on the user database when none is stored.
// 0, or -1 when there is no path or the open failed (logged).
int CSQLThread::OpenDB(CppSQLite3DB& db) {
    std::wstring strPath = GetDBPath();
    if (strPath.empty()) {
        strPath = g_Config.GetUserDBName();
        if (strPath.empty())
            return -1;
        SetDBPath(strPath);
    }
    try {
        db.Open(strPath);
        return 0;
    } catch (const CppSQLite3Exception& e) {
        HLOG_SQLITE_EXCEPTION(L"OpenDB", e);
        return -1;
    }
}

CSQLThread::ExecResult CSQLThread::Execute(const std::wstring& strSQL, const SQLParams& params,
                                           int nLockTimeoutMs, bool bInsert, long long& nResult) {
    if (!m_pOwner || m_pOwner->LockSqliteTable(L"", nLockTimeoutMs) != 0)
        return EXEC_NO_LOCK;
    ExecResult eResult = EXEC_FAILED;
    CppSQLite3DB db;
    if (OpenDB(db) == 0) {
        try {
            long long nChanged = db.RunStatement(strSQL, params);
            nResult = bInsert ? db.LastInsertRowId() : nChanged;
            db.Close();
            eResult = EXEC_DONE;
        } catch (const CppSQLite3Exception& e) {
            HLOG_SQLITE_EXCEPTION(strSQL.c_str(), e);
        } catch (...) { // out of memory: the lock must still be released
            HLOG(LOG_LEVEL_ERROR, L"SQL:[%ls] failed", strSQL.c_str());
        }
    } else {
        HLOG(LOG_LEVEL_ERROR, L"SQL:[%ls] no database to open", strSQL.c_str());
    }
    m_pOwner->UnLockSqliteTable(L"");
    return eResult;
}

int CSQLThread::ExecSQL(const std::wstring& strSQL, const SQLParams& params, int nLockTimeoutMs) {
    long long nChanged = 0;
    return Execute(strSQL, params, nLockTimeoutMs, false, nChanged) == EXEC_DONE ? static_cast<int>(nChanged)
                                                                                 : -1;
}

int CSQLThread::InsertTableWithReturnRowID(const std::wstring& strSQL, const SQLParams& params) {
    long long nRowId = 0;
    switch (Execute(strSQL, params, -1, true, nRowId)) {
    case EXEC_DONE:
        return static_cast<int>(nRowId);
    case EXEC_NO_LOCK:
        return -1;
    default:
        return 0;
    }
}

int CSQLThread::PostSQL(struSQLStatement stmt) {
    {
        std::lock_guard<std::mutex> guard(m_csQueue);
        if (!m_bEnded) {
            m_listQueue.push_back(std::move(stmt));
            if (m_hQueueEvent)
                SetEvent(m_hQueueEvent);
            return 0;
        }
    }
    HLOG(LOG_LEVEL_ERROR, L"SQL thread has ended; dropped [%ls]", stmt.strSQL.c_str());
    return -1;
}

bool CSQLThread::TakeQueued(struSQLStatement& stmt) {
    std::lock_guard<std::mutex> guard(m_csQueue);
    if (m_listQueue.empty())
        return false;
    stmt = std::move(m_listQueue.front());
    m_listQueue.pop_front();
    return true;
}

size_t CSQLThread::GetQueueSize() {
    std::lock_guard<std::mutex> guard(m_csQueue);
    return m_listQueue.size();
}

void CSQLThread::RunQueued(const struSQLStatement& stmt, int nLockTimeoutMs) {
    long long nChanged = 0;
    if (Execute(stmt.strSQL, stmt.params, nLockTimeoutMs, false, nChanged) == EXEC_NO_LOCK)
        HLOG(LOG_LEVEL_ERROR, L"LockSqliteTable fail; dropped [%ls]", stmt.strSQL.c_str());
}

// At shutdown: run what is queued while the grace period lasts, then drop
// (and log) the rest. Later posts are refused.
void CSQLThread::Drain() {
    uint64_t nDeadline = GetClock()->Tick64() + kDrainMs;
    struSQLStatement stmt;
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(m_csQueue);
            if (m_listQueue.empty()) {
                m_bEnded = true;
                return;
            }
            stmt = std::move(m_listQueue.front());
            m_listQueue.pop_front();
        }
        uint64_t nNow = GetClock()->Tick64();
        if (nNow >= nDeadline)
            HLOG(LOG_LEVEL_ERROR, L"shutdown; dropped [%ls]", stmt.strSQL.c_str());
        else
            RunQueued(stmt, static_cast<int>(nDeadline - nNow));
    }
}

void CSQLThread::Run() {
    while (m_nStopped == 0 && g_nRunState != RUN_STATE_ENDING) {
        struSQLStatement stmt;
        if (TakeQueued(stmt))
            RunQueued(stmt, -1);
        else
            GetClock()->WaitMs(m_hQueueEvent, kWaitMs);
    }
    HLOG(LOG_LEVEL_WARNING, L"CSQLThread::Run exit...");
    Drain();
    HLOG(LOG_LEVEL_WARNING, L"CSQLThread::Run exit.");
}

DWORD WINAPI CSQLThread::ThreadProc(LPVOID pParam) {
    BeginThisThread(L"sql");
    static_cast<CSQLThread*>(pParam)->Run();
    return 0;
}

bool CSQLThread::WaitForEnd(DWORD nMs) {
    return !m_hThread || WaitForSingleObject(m_hThread, nMs) == WAIT_OBJECT_0;
}
