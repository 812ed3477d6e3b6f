// The server link's pool, threads and the one exchange routine; the
// builders are in CommunicationRequest.cpp, the dispatcher in
// CommunicationReply.cpp. See Communication.h for the threading model.
#include "server/Communication.h"

#include "core/Clock.h"
#include "core/Config.h"
#include "core/CxLog.h"
#include "core/ProcessState.h"
#include "core/global.h"
#include "server/SocketThread.h"

#include <cstdlib>
#include <new>

CCommunication* g_pCommunication = nullptr;

CCommunication::CCommunication() {
    CNetSocket::Startup(0x0202);
    InitializeCriticalSection(&m_csPool);
    InitializeCriticalSection(&m_csIdlePick);
    InitializeCriticalSection(&m_csSequence);
    m_nLastSequenceNo = static_cast<uint32_t>(GetClock()->Tick64());
    m_strVersion = g_Config.m_strVersion;
    m_strMacAddress = g_Config.m_strMacAddress;
    m_strUpdateHtml = g_Config.m_strUpdateHtml;
    m_strLoginAccount = g_Config.m_strLoginAccount;
    m_strLoginPassword = g_Config.m_strLoginPassword;
    m_bRememberPassword = g_Config.m_bRememberPassword;
    m_bAutoLoginWhenRun = g_Config.m_bAutoLoginWhenRun;
}

CCommunication::~CCommunication() {
    StopSocketThreads(2000);
    for (CSocketThread*& pThread : m_pThreads) {
        delete pThread;
        pThread = nullptr;
    }
    FreeAllContext();
    DeleteCriticalSection(&m_csSequence);
    DeleteCriticalSection(&m_csIdlePick);
    DeleteCriticalSection(&m_csPool);
    CNetSocket::Cleanup();
}

// ---------------------------------------------------------------- threads

int CCommunication::CreateSocketThread(int) {
    m_nThreadCount = 1;
    for (int i = 0; i < m_nThreadCount; ++i) {
        if (m_pThreads[i])
            continue;
        CSocketThread* pThread = new (std::nothrow) CSocketThread(this);
        if (!pThread)
            return -1;
        m_pThreads[i] = pThread;
        pThread->Star(i);
        if (!m_strHost.empty() && pThread->GetClient()) {
            pThread->GetClient()->SetServerAddr(m_strHost, m_strPort);
            pThread->GetClient()->SetSocketType(m_nSocketType);
            pThread->GetClient()->SetTimeOut(m_nTimeoutMs);
        }
    }
    m_nLoginRetAreaCodeNo = g_Config.m_nAreaCodeNo;
    m_bNewDB = false;
    return 0;
}

void CCommunication::StopSocketThreads(DWORD nWaitMs) {
    for (CSocketThread* pThread : m_pThreads)
        if (pThread)
            pThread->Stop(nWaitMs);
}

void CCommunication::SetServerAddr(const std::wstring& strHost, const std::wstring& strPort, int nSocketType,
                                   int nTimeoutMs) {
    m_strHost = strHost;
    m_strPort = strPort;
    m_nSocketType = nSocketType;
    m_nTimeoutMs = nTimeoutMs;
    for (CSocketThread* pThread : m_pThreads) {
        if (!pThread || !pThread->GetClient())
            continue;
        pThread->GetClient()->SetServerAddr(strHost, strPort);
        pThread->GetClient()->SetSocketType(nSocketType);
        pThread->GetClient()->SetTimeOut(nTimeoutMs);
    }
}

void CCommunication::SetServerAddrBak(const std::wstring& strHost, const std::wstring& strPort,
                                      int nSocketType, int) {
    m_strHostBak = strHost;
    m_strPortBak = strPort;
    for (CSocketThread* pThread : m_pThreads) {
        if (!pThread || !pThread->GetClient())
            continue;
        pThread->GetClient()->SetServerAddrBak(strHost, strPort);
        pThread->GetClient()->SetSocketTypeBak(nSocketType);
        pThread->GetClient()->SetTimeOutBak(m_nTimeoutMs);
    }
}

bool CCommunication::HasServerAddr() const {
    return (!m_strHost.empty() && !m_strPort.empty()) || (!m_strHostBak.empty() && !m_strPortBak.empty());
}

CSocketThread* CCommunication::GetSocketThread() {
    EnterCriticalSection(&m_csIdlePick);
    CSocketThread* pChosen = nullptr;
    for (CSocketThread* pThread : m_pThreads) {
        // A thread that never started would keep its queue unanswered.
        if (!pThread || !pThread->IsRunning())
            continue;
        if (!pChosen)
            pChosen = pThread;
        if (pThread->GetMsgCount() == 0) {
            pChosen = pThread;
            break;
        }
    }
    LeaveCriticalSection(&m_csIdlePick);
    return pChosen;
}

CSocketThread* CCommunication::GetIdleSocketThread(int nTimeoutMs) {
    int nAttempts = nTimeoutMs / 10;
    for (int i = 0; i < nAttempts && g_nRunState.load() != RUN_STATE_ENDING; ++i) {
        EnterCriticalSection(&m_csIdlePick);
        CSocketThread* pChosen = nullptr;
        bool bAnyRunning = false;
        for (CSocketThread* pThread : m_pThreads) {
            if (!pThread || !pThread->IsRunning())
                continue;
            bAnyRunning = true;
            if (pThread->TryTakeIdle()) {
                pChosen = pThread;
                break;
            }
        }
        LeaveCriticalSection(&m_csIdlePick);
        if (pChosen || !bAnyRunning)
            return pChosen; // with no working thread there is nothing to wait for
        GetClock()->SleepMs(10);
    }
    return nullptr;
}

void CCommunication::ClearAllSocketMsg() {
    for (CSocketThread* pThread : m_pThreads)
        if (pThread)
            pThread->ClearMsg();
}

// ---------------------------------------------------------------- context pool

struCommContext* CCommunication::AllocateContext() {
    EnterCriticalSection(&m_csPool);
    struCommContext* pContext = m_pFreeList;
    if (pContext) {
        m_pFreeList = pContext->pNext;
        pContext->pNext = nullptr;
        --m_nFreeCount;
    } else {
        pContext =
            static_cast<struCommContext*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof *pContext));
        if (pContext) {
            ++m_nMaxContexts;
            if (m_nMaxContexts > COMM_MAX_CONTEXTS_WARN)
                HLOG(LOG_LEVEL_WARNING, L"m_nMaxContexts > 500");
        }
    }
    if (pContext)
        pContext->nInUse = 1;
    LeaveCriticalSection(&m_csPool);
    return pContext;
}

void CCommunication::FreeContext(struCommContext* pContext) {
    if (!pContext || InterlockedExchange(&pContext->nInUse, 0) == 0)
        return;
    EnterCriticalSection(&m_csPool);
    if (m_nFreeCount > m_nPoolLimit) {
        HeapFree(GetProcessHeap(), 0, pContext);
    } else {
        memset(pContext, 0, sizeof *pContext);
        pContext->pNext = m_pFreeList;
        m_pFreeList = pContext;
        ++m_nFreeCount;
    }
    LeaveCriticalSection(&m_csPool);
}

void CCommunication::FreeAllContext() {
    EnterCriticalSection(&m_csPool);
    while (m_pFreeList) {
        struCommContext* pNext = m_pFreeList->pNext;
        HeapFree(GetProcessHeap(), 0, m_pFreeList);
        m_pFreeList = pNext;
    }
    m_nFreeCount = 0;
    LeaveCriticalSection(&m_csPool);
}

int CCommunication::GetFreeCount() {
    EnterCriticalSection(&m_csPool);
    int n = m_nFreeCount;
    LeaveCriticalSection(&m_csPool);
    return n;
}

int CCommunication::GetMaxContexts() {
    EnterCriticalSection(&m_csPool);
    int n = m_nMaxContexts;
    LeaveCriticalSection(&m_csPool);
    return n;
}

// ---------------------------------------------------------------- exchange

uint32_t CCommunication::MakeSequenceNo() {
    uint32_t nTick = static_cast<uint32_t>(GetClock()->Tick64());
    EnterCriticalSection(&m_csSequence);
    // Strictly increasing within a run: one past the last number while the
    // clock has not moved beyond it.
    uint32_t nNext = m_nLastSequenceNo < nTick ? nTick : m_nLastSequenceNo + 1;
    m_nLastSequenceNo = nNext;
    LeaveCriticalSection(&m_csSequence);
    return nNext;
}

int CCommunication::InvertData(const char* pIn, int nLen, char* pOut, int nOutLen) {
    InvertBytes(pIn, nLen < nOutLen ? nLen : nOutLen, pOut);
    return 1;
}

void CCommunication::NoteExchangeFailed(int nResult) {
    if (m_bNetState.load()) {
        ClearAllSocketMsg();
        m_bNetState = false;
        m_nFailCount = 0;
    } else if (++m_nFailCount > 2) {
        m_nFailCount = 0;
        m_pHost->PostBottomNetState();
    }
    HLOG(LOG_LEVEL_WARNING, L"CCommunication::SendAndRecv=[%d]", nResult);
}

void CCommunication::NoteExchangeGood() {
    if (m_bNetState.load())
        return;
    m_nFailCount = 0;
    m_bNetState = true;
    m_pHost->PostBottomNetState();
}

// The framing checks of a reply that reached us; 0 when it passes.
int CCommunication::CheckReplyFrame(const char* pFrame, int nCount, const struCommHead& sent) {
    struCommHead reply = GetCommHead(pFrame);
    if (static_cast<int64_t>(reply.nLength) + 4 != nCount || reply.nLength < COMM_HEAD_MIN_LENGTH) {
        if (reply.nCommand == COMMAND_QUEST_HEALTHELEMENTVALUE && m_nElementValueRetries < 3) {
            // The element values matter for a fresh database: ask again, a
            // few times, not forever.
            ++m_nElementValueRetries;
            QuestHealthElementValue_asyn(m_nLoginRetUserNo.load());
        }
        HLOG(LOG_LEVEL_WARNING, L"CCommunication::SendAndRecv:[%d][%d][%d]数据长度无效", (int)reply.nLength,
             nCount, (int)sent.nCommand);
        return -1;
    }
    if (reply.nCommand != sent.nCommand || reply.nSequence != sent.nSequence) {
        HLOG(LOG_LEVEL_WARNING, L"CCommunication::SendAndRecv:[%d][%d][%d][%d]回应包数据有误",
             (int)reply.nCommand, (int)sent.nCommand, (int)reply.nSequence, (int)sent.nSequence);
        return -1;
    }
    if (nCount > COMM_MAX_FRAME) {
        HLOG(LOG_LEVEL_WARNING, L"CCommunication::SendAndRecv:len=[%d]>4096,[%d][%d][%d][%d]!", nCount,
             (int)reply.nCommand, (int)sent.nCommand, (int)reply.nSequence, (int)sent.nSequence);
        return -1;
    }
    return 0;
}

// Frames the request, exchanges it with fallback and checks the reply,
// which is copied into the context. The exchange's result.
int CCommunication::ExchangeFrame(struCommContext* pContext) {
    struCommHead sent;
    sent.nCommand = static_cast<uint16_t>(pContext->nCommand & 0xFFFF);
    sent.nSequence = MakeSequenceNo();
    CSocketThread* pOwner = pContext->pOwner;
    if (pContext->nRequestLen <= 0 || pContext->nRequestLen > COMM_MAX_REQUEST || !pOwner ||
        !pOwner->GetClient())
        return -1;
    char szFrame[COMM_HEAD_LEN + COMM_MAX_REQUEST];
    sent.nLength = COMM_HEAD_MIN_LENGTH + pContext->nRequestLen;
    sent.cFlag = COMM_FLAG_INVERTED;
    PutCommHead(szFrame, sent);
    InvertData(pContext->szRequest, pContext->nRequestLen, szFrame + COMM_HEAD_LEN, COMM_MAX_REQUEST);
    CCommSocketClient* pClient = pOwner->GetClient();
    int nCount = pClient->SendMsgWithBak(szFrame, COMM_HEAD_LEN + pContext->nRequestLen);
    if (nCount <= 0) {
        NoteExchangeFailed(nCount);
        return nCount;
    }
    const char* pFrame = pClient->GetRecvBuffer();
    if (CheckReplyFrame(pFrame, nCount, sent) != 0)
        return -1;
    NoteExchangeGood();
    memcpy(pContext->szReply, pFrame, nCount);
    if (pFrame[10] == COMM_FLAG_INVERTED)
        InvertData(pFrame + COMM_HEAD_LEN, nCount - COMM_HEAD_LEN, pContext->szReply + COMM_HEAD_LEN,
                   COMM_MAX_FRAME - COMM_HEAD_LEN);
    pContext->szReply[nCount] = '\0';
    pContext->nReplyLen = nCount;
    if (sent.nCommand == COMMAND_QUEST_HEALTHELEMENTVALUE)
        m_nElementValueRetries = 0;
    return nCount;
}

int CCommunication::SendAndRecv(struCommContext* pContext) {
    int nResult = ExchangeFrame(pContext);
    if (pContext->nMode == COMM_MODE_ASYN) {
        // The reply sits in the context now: the client is free before the
        // reply is dispatched, so that work the handler starts (a logout
        // during the update demand) can have it. A synchronous caller frees
        // its thread itself.
        if (pContext->pOwner)
            pContext->pOwner->ReleaseClient();
        if (nResult > 0)
            BussProc(pContext);
    }
    SendResultProc(nResult, pContext);
    if (pContext->nMode == COMM_MODE_ASYN)
        FreeContext(pContext);
    return nResult;
}

void CCommunication::SendResultProc(int nResult, struCommContext* pContext) {
    if (nResult <= 0 && pContext->nCommand == COMMAND_USERINFO_DATA)
        m_pTables->UserInfoUpFailed(L"修改用户信息失败。(通信故障)");
    // An upload queue's row in flight is free to go again once its exchange
    // is over; its acknowledgement, if one came, was handled before this.
    if (pContext->nCommand == COMMAND_USERACTIONOP_DATA || pContext->nCommand == COMMAND_HEALTHNOTEOP_DATA) {
        char szNumber[32] = {0};
        GetValueA(pContext->szRequest, szNumber, 2, COMM_FIELD_SEP, sizeof szNumber);
        m_pTables->UploadEnded(pContext->nCommand, atoi(szNumber));
    }
}
