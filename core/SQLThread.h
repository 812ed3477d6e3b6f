// CSQLThread: the writer of single statements and the worker that runs the
// statements queued by the pages.
//
// Threading: ExecSQL and InsertTableWithReturnRowID run on the calling
// thread, each on a connection of its own, under the owning CMyDatabase's
// process-wide write lock. PostSQL (any thread) appends to m_listQueue under
// m_csQueue and sets m_hQueueEvent; the worker thread runs the queue
// strictly in order, one statement at a time, through ExecSQL. With nothing
// queued the worker sleeps on m_hQueueEvent; the wait's limit kWaitMs is
// only there to see the run state 4 within a second of shutdown; it
// then runs what is still queued within the shutdown grace period and logs
// every statement that it has to drop.
#pragma once

#include "core/SQLStatement.h"

#include <windows.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>

class CMyDatabase;
class CppSQLite3DB;

class CSQLThread {
public:
    enum { kWaitMs = 1000, kDrainMs = 500 };

    // pOwner holds the write lock that every statement runs under.
    explicit CSQLThread(CMyDatabase* pOwner);
    // Stops the worker (it first runs what is queued, within the grace period).
    ~CSQLThread();
    CSQLThread(const CSQLThread&) = delete;
    CSQLThread& operator=(const CSQLThread&) = delete;

    // Starts the worker once on the database strPath: 0 (also when already
    // started), -1 when the event cannot be made, -2 when the thread cannot.
    int Star(const std::wstring& strPath);
    void SetDBPath(const std::wstring& strPath);
    std::wstring GetDBPath();

    // Queues a statement for the worker: 0, or -1 when the worker has ended
    // (the statement is logged as dropped).
    int PostSQL(struSQLStatement stmt);
    // Runs one statement now under the write lock: the changed-row count, or
    // -1 when the lock was not obtained within nLockTimeoutMs (negative: the
    // default) or the statement failed.
    int ExecSQL(const std::wstring& strSQL, const SQLParams& params = {}, int nLockTimeoutMs = -1);
    // Runs one insert now under the write lock: the new row id, -1 when the
    // lock was not obtained, 0 when the statement failed.
    int InsertTableWithReturnRowID(const std::wstring& strSQL, const SQLParams& params = {});

    // Waits up to nMs for the worker to end; true when it has.
    bool WaitForEnd(DWORD nMs);
    size_t GetQueueSize();

private:
    enum ExecResult { EXEC_DONE, EXEC_NO_LOCK, EXEC_FAILED };
    ExecResult Execute(const std::wstring& strSQL, const SQLParams& params, int nLockTimeoutMs, bool bInsert,
                       long long& nResult);
    int OpenDB(CppSQLite3DB& db);
    bool TakeQueued(struSQLStatement& stmt);
    void RunQueued(const struSQLStatement& stmt, int nLockTimeoutMs);
    void Drain();
    void Run();
    static DWORD WINAPI ThreadProc(LPVOID pParam);

    CMyDatabase* m_pOwner;
    std::mutex m_csQueue; // guards m_listQueue and m_strDBPath
    std::deque<struSQLStatement> m_listQueue;
    HANDLE m_hQueueEvent = nullptr;
    std::wstring m_strDBPath;
    std::atomic<int> m_nStopped{1};
    std::atomic<bool> m_bEnded{false};
    HANDLE m_hThread = nullptr;
};
