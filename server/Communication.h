// CCommunication: the server link. One object (g_pCommunication) owns the
// pool of request contexts, the send-queue thread with its socket client
// (primary and backup server), the framing of every exchange
// (SendAndRecv), the request builders, the reply dispatcher with the
// heartbeat, and the login values every request carries.
//
// Threads and locks:
// - Builders run on any thread. m_csPool guards the free list and its
//   counts; m_csIdlePick serialises the choice of a send-queue thread; each
//   thread's queue lock guards its queue and busy flag. The only nesting is
//   a queue lock, then the pool lock (a refused or dropped context).
// - Queued requests are performed, and their replies dispatched and applied,
//   on the send-queue thread, one at a time. Login and logout perform their
//   exchange on their own thread with the idle send-queue thread's client,
//   which they hold alone until the exchange ends.
// - The net state, the login numbers and the server versions are plain or
//   atomic fields: written by the exchange or the reply handlers, read by
//   pages and builders without a lock. The login texts and flags are
//   guarded by m_csLoginValues and read as copies (CommunicationLogin.cpp).
#pragma once

#include "server/CommContext.h"
#include "server/CommHost.h"
#include "server/SyncTables.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class CScriptValue;
class CSocketThread;
struct struHealthElementW;

enum { COMM_THREAD_SLOTS = 10, COMM_POOL_LIMIT = 100, COMM_MAX_CONTEXTS_WARN = 500 };
// Heartbeat reply fields 2 to 20 are the server's table versions; 21 counts
// the parameter versions that follow.
enum { PLUSE_FIELD_FIRST = 2, PLUSE_FIELD_LAST = 20, PLUSE_FIELD_PARAM_COUNT = 21 };
enum { LOGIN_STATE_NONE = 0, LOGIN_STATE_RUNNING = 1, LOGIN_STATE_DONE = 2, LOGIN_STATE_FAILED = 3 };
// What pages read for a remembered password, and may send back for it.
const wchar_t LOGIN_PASSWORD_MASK[] = L"********";

class CCommunication {
public:
    CCommunication();
    virtual ~CCommunication();
    CCommunication(const CCommunication&) = delete;
    CCommunication& operator=(const CCommunication&) = delete;

    // --- send-queue threads and servers
    int CreateSocketThread(int nCount = 1);
    void SetServerAddr(const std::wstring& strHost, const std::wstring& strPort, int nSocketType,
                       int nTimeoutMs);
    void SetServerAddrBak(const std::wstring& strHost, const std::wstring& strPort, int nSocketType,
                          int nTimeoutMs);
    // True when a host and port are set for the primary or the backup server.
    bool HasServerAddr() const;
    // Ends the send-queue threads (tests; the program ends them by g_nRunState).
    void StopSocketThreads(DWORD nWaitMs);
    CSocketThread* GetThread(int nIndex) {
        return nIndex >= 0 && nIndex < COMM_THREAD_SLOTS ? m_pThreads[nIndex] : nullptr;
    }

    // --- context pool
    struCommContext* AllocateContext();
    void FreeContext(struCommContext* pContext);
    void FreeAllContext();
    int GetFreeCount();
    int GetMaxContexts();

    CSocketThread* GetSocketThread();
    CSocketThread* GetIdleSocketThread(int nTimeoutMs);
    void ClearAllSocketMsg();

    // --- one exchange
    int SendAndRecv(struCommContext* pContext);
    int ExchangeFrame(struCommContext* pContext);
    uint32_t MakeSequenceNo();
    static int InvertData(const char* pIn, int nLen, char* pOut, int nOutLen);
    void SendResultProc(int nResult, struCommContext* pContext);
    bool GetNetState() const { return m_bNetState.load(); }

    // --- reply dispatcher
    int BussProc(struCommContext* pContext);
    int PluseCheckBussProc(const std::wstring& strReply);
    int AssessReportBussProc(const std::wstring& strReply);
    int ElementValueBussProc(const std::wstring& strReply);
    // The server's version of heartbeat field n (2 to 20) from the last good
    // heartbeat reply.
    int GetServerVersion(int nField) const;

    // --- request builders: 0 queued (or, for _syn, see each), -1 not
    int PluseCheck_asyn(int nUserNo);
    int UserLogin_syn(const std::wstring& strAccount, const std::wstring& strPassword);
    int UserLogin_asyn(const std::wstring& strAccount, const std::wstring& strPassword);
    int UserLogout_syn();
    // The user record's upload: the 15 fields of the request in order.
    int UserInfoUpLoad_asyn(const std::vector<std::wstring>& vecFields);
    int QuestUserInfo_asyn(int nUserNo, int nServer, int nLocal);
    int QuestUserExpInfo_asyn(int nUserNo, int nServer, int nLocal);
    int QuestParameter_asyn(int nUserNo, int nParameterNo, int nServer);
    int QuestHealthElementValue_asyn(int nUserNo);
    int UserAssessReportUpLoad_asyn();
    int QuestWeatherLive_asyn(int nUserNo, int nAreaNo, int nServer, int nLocal);
    int QuestWeatherForecast_asyn(int nUserNo, int nAreaNo, int nServer, int nLocal);
    int QuestLifeIndex_asyn(int nUserNo, int nAreaNo, int nServer, int nLocal);
    int QuestPublicMess_asyn(int nUserNo, int nServer, int nLocal);
    int QuestUserMess_asyn(int nUserNo, int nServer, int nLocal);
    int QuestUserTypeMess_asyn(wchar_t cUserType, int nServer, int nLocal);
    int QuestUserGroupMess_asyn(int nUserGroupNo, int nServer, int nLocal);
    int QuestArticleNavigation_asyn(int nUserNo, int nServer, int nLocal);
    int QuestFocusArticle_asyn(int nUserNo, int nServer, int nLocal);
    int QuestArticle_asyn(int nUserNo, int nServer, int nLocal);
    int FuncOpUpLoad_asyn(int nUserNo, const std::wstring& strFuncID, int nRangeValue, int nRangeOp,
                          const std::wstring& strNote);
    // The health note's and the user action's uploads: 14 and 11 fields.
    int HealthNoteOpUpLoad_asyn(const std::vector<std::wstring>& vecFields);
    int UserActionOpUpLoad_asyn(const std::vector<std::wstring>& vecFields);
    int QuestDictHealthElement_asyn(int nUserNo, int nServer, int nLocal);
    int QuestHealthElementSource_asyn(int nUserNo, int nServer, int nLocal);
    int QuestHealthElementSourceType_asyn(int nUserNo, int nServer, int nLocal);
    int UploadElementValue_asyn(const struHealthElementW& record);

    // --- page operations of the script class "share" (0 unless told)
    // Each map of the list makes a user action; those with syncFlag "0" are uploaded.
    int UserActionDataOp(const CScriptValue& list);
    // A health note's map: "0" uploads it; "2" uploads its delete, or
    // deletes a note the server never had locally (and from the queue).
    int HealthNoteOp(const CScriptValue& map);
    // A use of a page function: -1 when it is not counted, else 0 (its
    // range's upload queued when the range has an op).
    int FuncOp(const std::wstring& strFuncID, const std::wstring& strNote);

    // --- login (its reply handling belongs to the login)
    int StartLoginThread(const std::wstring& strAccount, const std::wstring& strPassword, bool bRemember,
                         bool bAutoLogin);
    int LoginBussProc(const std::wstring& strReply, int nMode);
    // The login texts below are guarded by m_csLoginValues: these read
    // copies and write them (CommunicationLogin.cpp).
    void SetLoginRetMsg(const std::wstring& strMsg);
    std::wstring GetLoginRetMsg() const;
    std::wstring GetLoginAccount() const;
    std::wstring GetLoginPassword() const;
    std::wstring GetLoginRetIpAddrNote() const;
    std::wstring GetLoginRetUserID() const;
    int GetLoginRetCode() const;
    bool GetRememberPassword() const;
    bool GetAutoLoginWhenRun() const;
    int LoginAfterDataProc();
    // The page's login: -1 while an attempt runs, else the attempt starts
    // (state 1) and 0. The password mask stands for the remembered password.
    int PageLogin(const std::wstring& strAccount, const std::wstring& strPassword, bool bRemember,
                  bool bAutoLogin);
    // What a page sees of the password: the mask when one is remembered.
    std::wstring GetPagePassword() const;
    std::wstring ResolvePagePassword(const std::wstring& strAccount, const std::wstring& strPassword) const;
    // A user id names a folder and a file only when it is 1 to 64 characters
    // of [A-Za-z0-9_.-] and not "." or "..".
    static bool IsSafeUserID(const std::wstring& strUserID);
    static std::wstring UserFolderOf(const std::wstring& strUserID);
    static std::wstring UserDBNameOf(const std::wstring& strUserID);
    int GetAreaCodeNo() const { return m_nLoginRetAreaCodeNo; }

    // --- seams (tests)
    void SetHost(CCommHost* pHost) { m_pHost = pHost ? pHost : &m_defaultHost; }
    void SetSyncTables(CSyncTables* pTables) { m_pTables = pTables ? pTables : &m_defaultTables; }
    CCommHost* GetHost() { return m_pHost; }
    CSyncTables* GetSyncTables() { return m_pTables; }
    // Texts the requests carry from the configuration.
    std::wstring m_strVersion;
    std::wstring m_strMacAddress;
    std::wstring m_strUpdateHtml;
    std::wstring m_strClientKey = L"7E2A9C04B15F3D86";

    // --- login values (read by the script class comm)
    std::wstring m_strLoginAccount;
    std::wstring m_strLoginPassword;
    bool m_bRememberPassword = false;
    bool m_bAutoLoginWhenRun = false;
    std::atomic<int> m_nLoginState{LOGIN_STATE_NONE};
    int m_nLoginRetCode = 0;
    std::wstring m_strLoginRetMsg;
    int m_nLoginRetAreaNo = -1;
    int m_nLoginRetAreaCodeNo = -1;
    std::wstring m_strLoginRetIpAddrNote;
    std::atomic<int> m_nLoginRetUserNo{-1};
    std::wstring m_strLoginRetUserID;
    bool m_bNewDB = false;

private:
    static DWORD WINAPI UserLoginThreadProc(LPVOID pParam);
    // The login's steps (CommunicationLogin.cpp).
    void LoginFailed(int nCode, const std::wstring& strMsg);
    void LoginRefused(int nCode, const std::wstring& strMsg, int nMode);
    void KeepLoginReplyValues(const std::wstring& strReply);
    int LoginPrepareUser(int nMode);
    int PrepareUserDatabase(const std::wstring& strDB, int nMode);
    int FailPreparedLogin(int nMode);
    void WriteLoginIni();
    mutable std::mutex m_csLoginValues;

    int ResolveUserNo(int nUserNo, const wchar_t* pszBuilder, bool bLog);
    int ResolveAreaNo(int nAreaNo, const wchar_t* pszBuilder);
    // Steps common to every queued builder; nTickTable (or -1) names the
    // table whose last-request tick is set.
    int QueueRequest(int nCommand, const class CRequestText& text, int nTickTable = -1);
    int QuestTable(int nCommand, int nTickTable, int nUserNo, int nServer, int nLocal,
                   const wchar_t* pszBuilder);
    int LoginRequest(const std::wstring& strAccount, const std::wstring& strPassword, const wchar_t* pszTag,
                     class CRequestText& text);
    // Performs a synchronous request on an idle thread; the thread is freed
    // on every path. Answers the exchange's result, or -2 without a thread.
    int ExchangeSyn(struCommContext* pContext, bool bConnected);
    void NoteExchangeFailed(int nResult);
    void NoteExchangeGood();
    int CheckReplyFrame(const char* pFrame, int nCount, const struCommHead& sent);
    void DispatchTableReply(int nCommand, int nTable, int nServerField, const std::wstring& strReply,
                            int& nRet);
    void ReAsk(int nTable);
    bool QuestDue(int nTable) const;
    void PluseCheckTables(const std::vector<int>& vecVersions, const std::wstring& strReply);

    // context pool
    struCommContext* m_pFreeList = nullptr;
    int m_nFreeCount = 0;
    CRITICAL_SECTION m_csPool;
    int m_nPoolLimit = COMM_POOL_LIMIT;
    int m_nMaxContexts = 0;
    // send-queue threads
    CSocketThread* m_pThreads[COMM_THREAD_SLOTS] = {};
    CRITICAL_SECTION m_csIdlePick;
    // primary server, kept for threads made later
    std::wstring m_strHost;
    std::wstring m_strPort;
    std::wstring m_strHostBak;
    std::wstring m_strPortBak;
    int m_nSocketType = 1;
    int m_nTimeoutMs = 3000;
    int m_nThreadCount = 2;
    // sequence numbers
    uint32_t m_nLastSequenceNo;
    CRITICAL_SECTION m_csSequence;
    // link state
    std::atomic<bool> m_bNetState{true};
    int m_nFailCount = 0;
    int m_nElementValueRetries = 0;
    // server versions of the last heartbeat reply, by field
    std::atomic<int> m_nServerVersion[PLUSE_FIELD_LAST + 1] = {};

    CCommHost m_defaultHost;
    CSyncTables m_defaultTables;
    CCommHost* m_pHost = &m_defaultHost;
    CSyncTables* m_pTables = &m_defaultTables;
};

extern CCommunication* g_pCommunication;
