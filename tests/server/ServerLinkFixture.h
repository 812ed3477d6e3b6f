// Shared fixture of the server-link tests: the test server in-process as
// primary and backup on loopback (ports chosen by the system), one data
// object seeded from the fixture for both, and a server link whose host
// and tables are recorders the test sets.
#pragma once

#include "server/Communication.h"
#include "server/SocketThread.h"
#include "tools/testserver/TestServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// A request the test server refused fails the test unless the test sends
// that many on purpose.
inline void ExpectServerViolations(CTestServer& server, size_t nExpected) {
    std::string strLines;
    for (const std::string& s : server.Violations())
        strLines += s + "\n";
    EXPECT_EQ(server.ViolationCount(), nExpected) << "refused requests:\n" << strLines;
}

class CFakeHost : public CCommHost {
public:
    bool IsConnected() override { return m_bConnected.load(); }
    int GetMainFrameState() override { return m_nMainFrameState.load(); }
    void PostBottomNetState() override { ++m_nNetNotices; }
    void EndForUpdate(const std::wstring& strUrl) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vecUpdateUrls.push_back(strUrl);
    }
    size_t UpdateCount() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_vecUpdateUrls.size();
    }

    std::atomic<bool> m_bConnected{true};
    std::atomic<int> m_nMainFrameState{2};
    std::atomic<int> m_nNetNotices{0};
    std::mutex m_mutex;
    std::vector<std::wstring> m_vecUpdateUrls;
};

// Tables whose versions the test sets. A reply handler may be given per
// command; by default a reply raises nothing and answers 0.
class CFakeTables : public CSyncTables {
public:
    CFakeTables() {
        for (auto& n : m_nLocal)
            n = 0;
    }
    int GetLocalVersion(int nTable) override { return m_nLocal[nTable].load(); }
    int ApplyReply(int nCommand, const std::wstring& strReply) override {
        std::function<int(const std::wstring&)> fn;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_vecApplied.push_back({nCommand, strReply});
            auto it = m_mapHandler.find(nCommand);
            if (it != m_mapHandler.end())
                fn = it->second;
        }
        return fn ? fn(strReply) : 0;
    }
    int GetUserNo() override { return m_nUserNo; }
    std::wstring GetUserType() override { return m_strUserType; }
    int GetUserGroupNo() override { return m_nUserGroupNo; }
    int GetUserArticleGroupNo() override { return m_nUserArticleGroupNo; }
    int GetUserExpUserNo() override { return m_nUserNo; }
    int GetParameterCount() override { return static_cast<int>(m_vecParameters.size()); }
    bool GetParameter(int i, int& nNo, int& nLocal) override {
        if (i < 0 || i >= GetParameterCount())
            return false;
        nNo = m_vecParameters[i].first;
        nLocal = m_vecParameters[i].second;
        return true;
    }
    void UserInfoUpFailed(const std::wstring& strMsg) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vecUserInfoFailed.push_back(strMsg);
    }
    int MarkElementValueSynced(const std::wstring& strId) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vecSynced.push_back(strId);
        return 1;
    }
    void SetHandler(int nCommand, std::function<int(const std::wstring&)> fn) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_mapHandler[nCommand] = std::move(fn);
    }
    size_t AppliedCount() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_vecApplied.size();
    }

    std::atomic<int> m_nLocal[SYNC_TABLE_COUNT];
    int m_nUserNo = 10001;
    std::wstring m_strUserType = L"A";
    int m_nUserGroupNo = 7;
    int m_nUserArticleGroupNo = 9;
    std::vector<std::pair<int, int>> m_vecParameters;
    std::mutex m_mutex;
    std::map<int, std::function<int(const std::wstring&)>> m_mapHandler;
    std::vector<std::pair<int, std::wstring>> m_vecApplied;
    std::vector<std::wstring> m_vecUserInfoFailed;
    std::vector<std::wstring> m_vecSynced;
};

class ServerLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_data.Open(L":memory:", WideFixturePath())) << m_data.LastError();
        ASSERT_TRUE(m_primary.Start(0));
        ASSERT_TRUE(m_backup.Start(0));
        m_pComm.reset(new CCommunication());
        m_pComm->SetHost(&m_host);
        m_pComm->SetSyncTables(&m_tables);
        ASSERT_EQ(0, m_pComm->CreateSocketThread(1));
        m_pComm->SetServerAddr(L"127.0.0.1", m_primary.PortText(), 1, TimeoutMs());
        m_pComm->SetServerAddrBak(L"127.0.0.1", m_backup.PortText(), 1, TimeoutMs());
        m_pComm->m_nLoginRetUserNo = 10001;
        m_pComm->m_nLoginRetAreaCodeNo = 101010100;
        m_pComm->m_strMacAddress = L"00-11-22-33-44-55";
        m_pComm->m_strVersion = L"1.0.0";
    }
    void TearDown() override {
        if (m_pComm)
            m_pComm->StopSocketThreads(5000);
        m_pComm.reset();
        m_primary.Stop();
        m_backup.Stop();
        ExpectServerViolations(m_primary, m_nPrimaryViolations);
        ExpectServerViolations(m_backup, m_nBackupViolations);
    }
    virtual int TimeoutMs() { return 1500; }

    static std::wstring WideFixturePath() {
        std::string strPath = HALVORA_TESTSERVER_FIXTURE;
        return L"Z:" + std::wstring(strPath.begin(), strPath.end());
    }

    // The queue of the link's one thread is empty and no exchange runs.
    bool WaitIdle(DWORD nLimitMs = 10000) {
        ULONGLONG nEnd = GetTickCount64() + nLimitMs;
        CSocketThread* pThread = m_pComm->GetThread(0);
        while (GetTickCount64() < nEnd) {
            if (pThread->IsIdle())
                return true;
            Sleep(2);
        }
        return false;
    }

    // Performs one synchronous exchange of a request text (fields joined by
    // 0x02 by the caller) and answers the result; the reply stays in reply.
    int Exchange(int nCommand, const std::string& strText, std::string* pReply = nullptr) {
        struCommContext* pContext = m_pComm->AllocateContext();
        pContext->nCommand = nCommand;
        pContext->nMode = COMM_MODE_SYN;
        memcpy(pContext->szRequest, strText.c_str(), strText.size() + 1);
        pContext->nRequestLen = static_cast<int>(strText.size()) + 1;
        CSocketThread* pThread = m_pComm->GetIdleSocketThread(3000);
        if (!pThread) {
            m_pComm->FreeContext(pContext);
            return -100;
        }
        pContext->pOwner = pThread;
        int nResult = m_pComm->SendAndRecv(pContext);
        pThread->ReleaseClient();
        if (pReply && nResult > 0)
            *pReply = std::string(pContext->ReplyText());
        m_pComm->FreeContext(pContext);
        return nResult;
    }

    static struServerStep ReplyStep(const std::string& strReply, int nCommand = 0) {
        struServerStep step;
        step.nCommand = nCommand;
        step.bHasReply = true;
        step.strReply = strReply;
        return step;
    }
    static struServerStep FaultStep(eServerFault eFault, int nCommand = 0) {
        struServerStep step;
        step.nCommand = nCommand;
        step.eFault = eFault;
        return step;
    }

    CTestServerData m_data;
    CTestServer m_primary{&m_data};
    CTestServer m_backup{&m_data};
    // The refused requests a test sends on purpose.
    size_t m_nPrimaryViolations = 0;
    size_t m_nBackupViolations = 0;
    CFakeHost m_host;
    CFakeTables m_tables;
    std::unique_ptr<CCommunication> m_pComm;
};

// Joins fields the way the wire does: each one ended by 0x02.
inline std::string Fields(const std::vector<std::string>& vecFields) {
    std::string out;
    for (const std::string& s : vecFields)
        out += s + '\x02';
    return out;
}

// A well-formed user-record request (user, server, local), for tests that
// care about the reply rather than the request.
inline std::string UserInfoRequest() {
    return Fields({"10001", "0", "0"});
}
