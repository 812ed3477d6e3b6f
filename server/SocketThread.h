// CSocketThread: one send-queue thread with its socket client. Requests
// queued with PostMsg are performed in order, each through
// CCommunication::SendAndRecv, which also dispatches the reply.
//
// The client is used by one exchange at a time. The busy flag, guarded by
// the queue lock, says that the client is taken: the thread takes it only
// together with the context it pops, and a synchronous caller (login,
// logout) only while the queue is empty and the flag clear. Both release it
// when their exchange ends, on every path; the thread frees it before it
// dispatches the reply, which may start new work.
#pragma once

#include "server/CommContext.h"
#include "server/SocketClientImpl.h"

#include <windows.h>

#include <atomic>
#include <list>

class CCommunication;
typedef SocketClientImpl<COMM_MAX_FRAME> CCommSocketClient;

class CSocketThread {
public:
    explicit CSocketThread(CCommunication* pComm);
    ~CSocketThread();
    CSocketThread(const CSocketThread&) = delete;
    CSocketThread& operator=(const CSocketThread&) = delete;

    // Starts the thread once: 0, -1 no event, -2 no thread, -3 no client.
    int Star(int nIndex);
    // True from a successful Star until Stop: only then does queued work
    // get performed, so only then may a request pick this thread.
    bool IsRunning() const { return m_bRunning.load(); }
    // Test seam: the thread creation Star uses (nullptr: CreateThread).
    typedef HANDLE(WINAPI* PFN_CREATE_THREAD)(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID,
                                              DWORD, LPDWORD);
    static void SetThreadCreator(PFN_CREATE_THREAD pfnCreate);
    // Asks the thread to end and waits for it at most nWaitMs.
    void Stop(DWORD nWaitMs);

    // Queues a context: 0, or -1 when refused (offline with work queued; an
    // asynchronous context then goes back to the pool).
    int PostMsg(struCommContext* pContext);
    int GetMsgCount();
    // Drops every waiting context; asynchronous ones go back to the pool.
    int ClearMsg();

    // Takes the idle client for a synchronous exchange: true when the queue
    // was empty and no exchange ran. ReleaseClient gives it back.
    bool TryTakeIdle();
    void ReleaseClient();
    bool IsBusy();
    // Nothing queued, no exchange and no reply being handled.
    bool IsIdle();

    // Performs the first queued request, if any; answers true when it did.
    // The thread's loop is this step plus the wait for work.
    bool RunOnce();

    CCommSocketClient* GetClient() { return m_pClient; }
    int GetIndex() const { return m_nIndex; }

private:
    static DWORD WINAPI ThreadProc(LPVOID pParam);
    void Run();
    bool ShouldStop() const;

    CCommunication* m_pComm;
    std::list<struCommContext*> m_listMsg;
    HANDLE m_hEvent = nullptr;
    int m_nIndex = -1;
    CCommSocketClient* m_pClient = nullptr;
    std::atomic<int> m_nNotStart{1};
    std::atomic<bool> m_bRunning{false};
    bool m_bBusy = false;
    std::atomic<bool> m_bWorking{false};
    CRITICAL_SECTION m_csQueue;
    HANDLE m_hThread = nullptr;
};
