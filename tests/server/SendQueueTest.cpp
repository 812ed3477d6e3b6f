// The context pool, the send-queue thread's order and busy protocol, the
// offline rule, and the fallback between primary and backup.
#include "tests/server/ServerLinkFixture.h"

#include "core/Clock.h"
#include "health/HealthResources.h"

namespace {

class SendQueueTest : public ServerLinkTest {
protected:
    void SetUp() override {
        ServerLinkTest::SetUp();
        m_primary.SetStandingStep(ReplyStep("-99999\x02"));
        m_backup.SetStandingStep(ReplyStep("-99999\x02"));
    }
};

TEST_F(SendQueueTest, FreeingAContextTwiceHasNoEffect) {
    struCommContext* pContext = m_pComm->AllocateContext();
    ASSERT_NE(nullptr, pContext);
    m_pComm->FreeContext(pContext);
    m_pComm->FreeContext(pContext);
    EXPECT_EQ(1, m_pComm->GetFreeCount());
    // Reused, not allocated again.
    EXPECT_EQ(pContext, m_pComm->AllocateContext());
    EXPECT_EQ(1, m_pComm->GetMaxContexts());
}

TEST_F(SendQueueTest, PoolKeepsAtMost101FreeContexts) {
    std::vector<struCommContext*> vecHeld;
    for (int i = 0; i < 510; ++i)
        vecHeld.push_back(m_pComm->AllocateContext());
    EXPECT_EQ(510, m_pComm->GetMaxContexts());
    for (struCommContext* p : vecHeld) {
        ASSERT_NE(nullptr, p);
        m_pComm->FreeContext(p);
    }
    EXPECT_EQ(101, m_pComm->GetFreeCount());
}

TEST_F(SendQueueTest, QueuedRequestsGoOutInOrder) {
    // Hold the client so that all five wait in the queue.
    CSocketThread* pThread = m_pComm->GetIdleSocketThread(3000);
    ASSERT_NE(nullptr, pThread);
    for (int i = 1; i <= 5; ++i)
        ASSERT_EQ(0, m_pComm->QuestUserMess_asyn(-1, 100 + i, i));
    EXPECT_EQ(5, pThread->GetMsgCount());
    pThread->ReleaseClient();
    ASSERT_TRUE(m_primary.WaitForRequests(5, 10000));
    std::vector<struServerRequest> vecSeen = m_primary.Requests();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(std::to_string(101 + i), vecSeen[i].vecFields[1]);
}

TEST_F(SendQueueTest, SynchronousCallerWaitsUntilTheQueueIsDone) {
    struServerStep slow = ReplyStep("-99999\x02");
    slow.eFault = FAULT_DELAY;
    slow.nDelayMs = 300;
    m_primary.SetStandingStep(slow);
    ASSERT_EQ(0, m_pComm->QuestUserMess_asyn(-1, 1, 0));
    ASSERT_TRUE(m_primary.WaitForRequests(1, 5000));
    uint64_t nStart = GetClock()->Tick64();
    CSocketThread* pThread = m_pComm->GetIdleSocketThread(3000);
    ASSERT_NE(nullptr, pThread);
    EXPECT_GE(GetClock()->Tick64() - nStart, 100u);
    EXPECT_EQ(0, pThread->GetMsgCount());
    // While the caller holds it, queued work waits.
    ASSERT_EQ(0, m_pComm->QuestUserMess_asyn(-1, 2, 0));
    Sleep(50);
    EXPECT_EQ(1, pThread->GetMsgCount());
    pThread->ReleaseClient();
    EXPECT_TRUE(m_primary.WaitForRequests(2, 5000));
}

TEST_F(SendQueueTest, IdleWaitGivesUpAfterItsTimeLimit) {
    CSocketThread* pThread = m_pComm->GetIdleSocketThread(3000);
    ASSERT_NE(nullptr, pThread);
    uint64_t nStart = GetClock()->Tick64();
    EXPECT_EQ(nullptr, m_pComm->GetIdleSocketThread(200));
    EXPECT_GE(GetClock()->Tick64() - nStart, 150u);
    pThread->ReleaseClient();
}

TEST_F(SendQueueTest, ClearMsgReturnsEveryContextToThePool) {
    CSocketThread* pThread = m_pComm->GetIdleSocketThread(3000);
    ASSERT_NE(nullptr, pThread);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(0, m_pComm->QuestUserMess_asyn(-1, i, 0));
    EXPECT_EQ(0, pThread->ClearMsg());
    EXPECT_EQ(0, pThread->GetMsgCount());
    EXPECT_EQ(4, m_pComm->GetFreeCount());
    pThread->ReleaseClient();
}

TEST_F(SendQueueTest, PrimaryDownUsesTheBackupAndStaysThere) {
    m_primary.Stop();
    ASSERT_EQ(0, m_pComm->QuestUserMess_asyn(-1, 1, 0));
    ASSERT_TRUE(m_backup.WaitForRequests(1, 5000));
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(m_pComm->GetNetState());
    // Primary back: the backup stays current while it answers.
    int nPrimaryPort = m_primary.Port();
    ASSERT_TRUE(m_primary.Start(nPrimaryPort));
    ASSERT_EQ(0, m_pComm->QuestUserMess_asyn(-1, 2, 0));
    ASSERT_TRUE(m_backup.WaitForRequests(2, 5000));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(0u, m_primary.RequestCount());
    // Backup down: the primary answers and becomes current again.
    m_backup.Stop();
    ASSERT_EQ(0, m_pComm->QuestUserMess_asyn(-1, 3, 0));
    ASSERT_TRUE(m_primary.WaitForRequests(1, 5000));
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(0, m_pComm->QuestUserMess_asyn(-1, 4, 0));
    ASSERT_TRUE(m_primary.WaitForRequests(2, 5000));
}

TEST_F(SendQueueTest, BothDownGoesOfflineAndProbesWithOneRequestAtATime) {
    m_primary.Stop();
    m_backup.Stop();
    ASSERT_EQ(0, m_pComm->QuestUserMess_asyn(-1, 1, 0));
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(m_pComm->GetNetState());
    EXPECT_EQ(0, m_host.m_nNetNotices.load());
    // Offline: a second request while one waits is refused.
    CSocketThread* pThread = m_pComm->GetIdleSocketThread(3000);
    ASSERT_NE(nullptr, pThread);
    EXPECT_EQ(0, m_pComm->QuestUserMess_asyn(-1, 2, 0));
    EXPECT_EQ(-1, m_pComm->QuestUserMess_asyn(-1, 3, 0));
    pThread->ReleaseClient();
    ASSERT_TRUE(WaitIdle());
    // Failures while offline: a notice on every third.
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(0, m_pComm->QuestUserMess_asyn(-1, 4, 0));
        ASSERT_TRUE(WaitIdle());
    }
    EXPECT_EQ(1, m_host.m_nNetNotices.load());
    ASSERT_EQ(0, m_pComm->QuestUserMess_asyn(-1, 4, 0));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(2, m_host.m_nNetNotices.load());
    // Back online at the first good reply, with a notice.
    ASSERT_TRUE(m_backup.Start(m_backup.Port()));
    ASSERT_EQ(0, m_pComm->QuestUserMess_asyn(-1, 5, 0));
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(m_pComm->GetNetState());
    EXPECT_EQ(3, m_host.m_nNetNotices.load());
}

TEST_F(SendQueueTest, LosingTheLinkDropsWhatWasQueued) {
    m_primary.Stop();
    m_backup.Stop();
    CSocketThread* pThread = m_pComm->GetIdleSocketThread(3000);
    ASSERT_NE(nullptr, pThread);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(0, m_pComm->QuestUserMess_asyn(-1, i, 0));
    pThread->ReleaseClient();
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(m_pComm->GetNetState());
    // One exchange failed; the other two were dropped, all back in the pool.
    EXPECT_EQ(3, m_pComm->GetFreeCount());
}

TEST_F(SendQueueTest, SameHostAndPortForBothServersStillFallsBack) {
    m_pComm->SetServerAddrBak(L"127.0.0.1", m_primary.PortText(), 1, 1500);
    m_primary.AddStep(FaultStep(FAULT_DROP));
    ASSERT_EQ(0, m_pComm->QuestUserMess_asyn(-1, 1, 0));
    ASSERT_TRUE(m_primary.WaitForRequests(2, 5000));
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(m_pComm->GetNetState());
}

} // namespace

namespace {

TEST_F(SendQueueTest, EmptyBackupHostFailsTheFallback) {
    m_pComm->SetServerAddrBak(L"", L"", 1, 1500);
    m_primary.Stop();
    ASSERT_EQ(0, m_pComm->QuestUserMess_asyn(-1, 1, 0));
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(m_pComm->GetNetState());
}

TEST_F(SendQueueTest, UploadsAreStoredByTheTestServer) {
    m_primary.SetStandingStep(struServerStep());
    struHealthElementW element;
    element.userNo = 10001;
    element.healthElementID = L"devHumidity";
    element.valueNo = 45;
    element.value = L"45";
    element.sourceNo = 3;
    element.valueGeneratedTime = L"2012-05-01 10:00:00.000";
    element.syncFlag = L"1";
    ASSERT_EQ(0, m_pComm->UploadElementValue_asyn(element));
    ASSERT_EQ(0, m_pComm->FuncOpUpLoad_asyn(-1, L"fn01", 2, 1, L"笔记"));
    ASSERT_TRUE(m_primary.WaitForRequests(2, 5000));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(1, m_data.CountUploads(COMMAND_ELEMENTVALUE_DATA));
    EXPECT_EQ(1, m_data.CountUploads(COMMAND_FUNCOP_DATA));
    EXPECT_EQ("45", m_data.QueryText("select value from tElementValue where healthElementID='devHumidity';"));
    EXPECT_EQ("10001\x02"
              "fn01\x02"
              "2\x02"
              "1\x02"
              "笔记\x02",
              m_data.QueryText("select fields from tUpload where command=4416;"));
    // The element-value reply marks the element as synchronised.
    ASSERT_EQ(1u, m_tables.m_vecSynced.size());
    EXPECT_EQ(L"devHumidity", m_tables.m_vecSynced[0]);
}

TEST_F(SendQueueTest, TestServerRefusesAWrongPassword) {
    m_primary.SetStandingStep(struServerStep());
    m_pComm->m_nLoginRetUserNo = -1;
    EXPECT_EQ(-1, m_pComm->UserLogin_syn(L"demo", L"wrong"));
    EXPECT_EQ(LOGIN_STATE_FAILED, m_pComm->m_nLoginState.load());
    EXPECT_EQ(-1, m_pComm->m_nLoginRetUserNo.load());
}

// A link whose send-queue thread could not be started answers every request
// at once with a failure instead of queueing it where nothing performs it.
TEST_F(SendQueueTest, AThreadThatNeverStartedTakesNoRequest) {
    CCommunication link;
    link.SetHost(&m_host);
    link.SetSyncTables(&m_tables);
    CSocketThread::SetThreadCreator([](LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID, DWORD,
                                       LPDWORD) -> HANDLE { return nullptr; });
    link.CreateSocketThread(1);
    CSocketThread::SetThreadCreator(nullptr);
    link.SetServerAddr(L"127.0.0.1", m_primary.PortText(), 1, TimeoutMs());
    link.m_nLoginRetUserNo = 10001;
    EXPECT_EQ(nullptr, link.GetSocketThread());
    EXPECT_EQ(-1, link.QuestUserMess_asyn(-1, 5, 0));
    uint64_t nStart = GetClock()->Tick64();
    EXPECT_EQ(nullptr, link.GetIdleSocketThread(3000));
    EXPECT_LT(GetClock()->Tick64() - nStart, 500u) << "nothing to wait for";
    EXPECT_EQ(0u, m_primary.RequestCount());
    EXPECT_EQ(link.GetFreeCount(), link.GetMaxContexts())
        << "the refused request's context is back in the pool";
}

} // namespace
