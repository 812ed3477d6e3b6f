// The send-queue thread; see SocketThread.h.
#include "server/SocketThread.h"

#include "core/Clock.h"
#include "core/CxLog.h"
#include "core/ProcessState.h"
#include "core/ThreadStart.h"
#include "server/Communication.h"

namespace {
// The loop re-tests the run state at least this often while idle.
// With no message queued the thread sleeps on its event; the limit only
// lets it see the run state within a second of shutdown.
const DWORD kIdleWaitMs = 1000;
CSocketThread::PFN_CREATE_THREAD g_pfnCreateThread = nullptr;
} // namespace

void CSocketThread::SetThreadCreator(PFN_CREATE_THREAD pfnCreate) {
    g_pfnCreateThread = pfnCreate;
}

CSocketThread::CSocketThread(CCommunication* pComm) : m_pComm(pComm) {
    InitializeCriticalSection(&m_csQueue);
}

CSocketThread::~CSocketThread() {
    Stop(2000);
    delete m_pClient;
    DeleteCriticalSection(&m_csQueue);
}

int CSocketThread::Star(int nIndex) {
    if (m_nNotStart.load() == 0)
        return 0;
    m_nNotStart = 0;
    m_nIndex = nIndex;
    m_hEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!m_hEvent) {
        HLOG(LOG_LEVEL_ERROR, L"CreateEvent fail!!!");
        return -1;
    }
    // The client exists before the thread can take work.
    m_pClient = new (std::nothrow) CCommSocketClient();
    if (!m_pClient)
        return -3;
    PFN_CREATE_THREAD pfnCreate = g_pfnCreateThread ? g_pfnCreateThread : &CreateThread;
    m_hThread = pfnCreate(nullptr, 0, &CSocketThread::ThreadProc, this, 0, nullptr);
    if (!m_hThread) {
        HLOG(LOG_LEVEL_ERROR, L"CreateThread fail!!!");
        return -2;
    }
    m_bRunning = true;
    return 0;
}

void CSocketThread::Stop(DWORD nWaitMs) {
    m_bRunning = false;
    m_nNotStart = 1;
    if (m_hEvent)
        SetEvent(m_hEvent);
    if (m_hThread) {
        WaitForSingleObject(m_hThread, nWaitMs);
        CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
    ClearMsg();
    if (m_hEvent) {
        CloseHandle(m_hEvent);
        m_hEvent = nullptr;
    }
}

int CSocketThread::PostMsg(struCommContext* pContext) {
    EnterCriticalSection(&m_csQueue);
    bool bRefused = !m_pComm->GetNetState() && !m_listMsg.empty();
    if (!bRefused)
        m_listMsg.push_back(pContext);
    LeaveCriticalSection(&m_csQueue);
    if (bRefused) {
        if (pContext->nMode == COMM_MODE_ASYN)
            m_pComm->FreeContext(pContext);
        return -1;
    }
    if (m_hEvent)
        SetEvent(m_hEvent);
    return 0;
}

int CSocketThread::GetMsgCount() {
    EnterCriticalSection(&m_csQueue);
    int n = static_cast<int>(m_listMsg.size());
    LeaveCriticalSection(&m_csQueue);
    return n;
}

int CSocketThread::ClearMsg() {
    std::list<struCommContext*> dropped;
    EnterCriticalSection(&m_csQueue);
    dropped.swap(m_listMsg);
    LeaveCriticalSection(&m_csQueue);
    // A dropped request ends like a failed exchange, so that its owner (a
    // pending profile upload, a queued row in flight) does not wait for it
    // forever; outside the queue lock, as the owners take their own locks.
    for (struCommContext* pContext : dropped) {
        if (pContext->nMode != COMM_MODE_ASYN)
            continue;
        m_pComm->SendResultProc(-1, pContext);
        m_pComm->FreeContext(pContext);
    }
    return 0;
}

bool CSocketThread::TryTakeIdle() {
    EnterCriticalSection(&m_csQueue);
    bool bTaken = !m_bBusy && m_listMsg.empty() && m_pClient;
    if (bTaken)
        m_bBusy = true;
    LeaveCriticalSection(&m_csQueue);
    return bTaken;
}

void CSocketThread::ReleaseClient() {
    EnterCriticalSection(&m_csQueue);
    m_bBusy = false;
    bool bWork = !m_listMsg.empty();
    LeaveCriticalSection(&m_csQueue);
    // Work queued while the client was lent out waits for this signal.
    if (bWork && m_hEvent)
        SetEvent(m_hEvent);
}

bool CSocketThread::IsBusy() {
    EnterCriticalSection(&m_csQueue);
    bool bBusy = m_bBusy;
    LeaveCriticalSection(&m_csQueue);
    return bBusy;
}

bool CSocketThread::RunOnce() {
    struCommContext* pContext = nullptr;
    EnterCriticalSection(&m_csQueue);
    if (!m_bBusy && !m_listMsg.empty()) {
        pContext = m_listMsg.front();
        m_listMsg.pop_front();
        m_bBusy = true;
        m_bWorking = true;
    }
    LeaveCriticalSection(&m_csQueue);
    if (!pContext)
        return false;
    pContext->pOwner = this;
    // SendAndRecv frees the client once the exchange is over.
    m_pComm->SendAndRecv(pContext);
    m_bWorking = false;
    return true;
}

bool CSocketThread::IsIdle() {
    EnterCriticalSection(&m_csQueue);
    bool bIdle = !m_bBusy && m_listMsg.empty() && !m_bWorking.load();
    LeaveCriticalSection(&m_csQueue);
    return bIdle;
}

bool CSocketThread::ShouldStop() const {
    return m_nNotStart.load() != 0 || g_nRunState.load() == RUN_STATE_ENDING;
}

DWORD WINAPI CSocketThread::ThreadProc(LPVOID pParam) {
    BeginThisThread(L"socket");
    static_cast<CSocketThread*>(pParam)->Run();
    return 0;
}

void CSocketThread::Run() {
    while (!ShouldStop()) {
        if (!RunOnce())
            GetClock()->WaitMs(m_hEvent, kIdleWaitMs);
    }
    HLOG(LOG_LEVEL_WARNING, L"CSocketThread::Run exit...");
    if (g_nRunState.load() == RUN_STATE_ENDING)
        GetClock()->SleepMs(500);
    HLOG(LOG_LEVEL_WARNING, L"CSocketThread::Run exit.");
}
