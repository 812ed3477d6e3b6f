// A catch-up against the test server after login: the heartbeat announces
// the server's versions of the profile, the three article logs and the four
// message levels; the client asks exactly for the tables behind, one record
// per request, applies every record and stops asking. A restart then reads
// the versions back, asks for nothing and stores nothing twice.
#include "core/Clock.h"
#include "server/SyncTables.h"
#include "server/userInfo.h"
#include "tests/common/WaitFor.h"
#include "tests/server/ServerLinkFixture.h"
#include "tests/synced/SyncedFixture.h"

#include <map>

namespace {

// The commands of these tables, and how many requests the fixture's data
// takes: one per change or message the user sees.
const std::map<int, int> kExpectedRequests = {
    {COMMAND_QUEST_USEREXPINFO, 1},  {COMMAND_QUEST_PUBLICMESS, 2},    {COMMAND_QUEST_USERMESS, 1},
    {COMMAND_QUEST_USERTYPEMESS, 1}, {COMMAND_QUEST_USERGROUPMESS, 2}, {COMMAND_QUEST_ARTICLENAVIGATION, 4},
    {COMMAND_QUEST_FOCUSARTICLE, 3}, {COMMAND_QUEST_ARTICLE, 2},
};

// The test server's fixture as a Windows path.
std::wstring FixturePath() {
    std::string strPath = HALVORA_TESTSERVER_FIXTURE;
    return L"Z:" + std::wstring(strPath.begin(), strPath.end());
}

class SyncedCatchUpTest : public SyncedTest {
protected:
    void SetUp() override {
        SyncedTest::SetUp();
        SetClock(&m_paced);
        ASSERT_TRUE(m_data.Open(L":memory:", FixturePath())) << m_data.LastError();
        m_primary.SetStandingStep(struServerStep());
        ASSERT_TRUE(m_primary.Start(0));
        m_pComm = std::make_unique<CCommunication>();
        g_pCommunication = m_pComm.get();
        m_pComm->SetHost(&m_host);
        m_pComm->SetSyncTables(&m_tables);
        ASSERT_EQ(0, m_pComm->CreateSocketThread(1));
        m_pComm->SetServerAddr(L"127.0.0.1", m_primary.PortText(), 1, 3000);
        m_pComm->SetServerAddrBak(L"127.0.0.1", m_primary.PortText(), 1, 3000);
        m_pComm->m_nLoginRetUserNo = 10001;
        m_pComm->m_nLoginRetAreaCodeNo = 101010100;
        // The demo account as the login left it in the user's database.
        ASSERT_TRUE(Exec(L"update tUser set userNo=10001,userType='A',userGroupNo=1,userArticleGroupNo=1,"
                         L"syncNo=1;"));
        g_pUserInfo = &m_user;
        m_user.ReadUserFromDB();
        LoadAll();
    }
    void TearDown() override {
        m_pComm->StopSocketThreads(5000);
        g_pCommunication = nullptr;
        m_pComm.reset();
        m_primary.Stop();
        g_pUserInfo = nullptr;
        SetClock(nullptr);
        SyncedTest::TearDown();
    }
    // The login loading steps of these classes; the article navigation's
    // request tick then lies 10001 ms back.
    void LoadAll() {
        m_pUserExInfo->ReadUserExFromDB();
        m_pArticleNavigation->LoadFromDB();
        m_pFocusArticle->LoadFromDB();
        m_pArticle->LoadFromDB();
        m_pPublicMess->LoadFromDB();
        m_pUserMess->LoadFromDB();
        m_pUserTypeMess->LoadFromDB();
        m_pUserGroupMess->LoadFromDB();
        m_paced.Advance(10001);
    }
    bool WaitIdle() {
        CSocketThread* pThread = m_pComm->GetThread(0);
        return WaitFor([pThread] { return pThread->IsIdle(); }, 20000);
    }
    // The requests of these tables since the last clear, by command.
    std::map<int, int> TableRequests() {
        std::map<int, int> counts;
        for (const struServerRequest& r : m_primary.Requests())
            if (kExpectedRequests.count(r.nCommand))
                ++counts[r.nCommand];
        return counts;
    }
    bool InStep() {
        return m_pUserExInfo->GetLocalVersion() == 1 && m_pPublicMess->GetLocalVersion() == 2 &&
               m_pUserMess->GetLocalVersion() == 1 && m_pUserTypeMess->GetLocalVersion() == 1 &&
               m_pUserGroupMess->GetLocalVersion() == 3 && m_pArticleNavigation->GetLocalVersion() == 4 &&
               m_pFocusArticle->GetLocalVersion() == 3 && m_pArticle->GetLocalVersion() == 3;
    }
    // The heartbeat and everything it starts, to the end.
    void Heartbeat() {
        ASSERT_EQ(0, m_pComm->PluseCheck_asyn(-1));
        ASSERT_TRUE(m_primary.WaitForRequests(1, 10000));
        ASSERT_TRUE(WaitIdle());
    }
    // What each table holds, for comparing before and after a restart.
    std::wstring Contents() {
        std::wstring out;
        for (const wchar_t* szTable : {L"tArticleNavigation", L"tFocusArticle", L"tArticle", L"tPublicMess",
                                       L"tUserMess", L"tUserTypeMess", L"tUserGroupMess"})
            out += std::wstring(szTable) + L"=" +
                   Query(std::wstring(L"select count(*) from ") + szTable + L";") + L" ";
        return out;
    }

    CPacedClock m_paced;
    CTestServerData m_data;
    CTestServer m_primary{&m_data};
    CFakeHost m_host;
    CSyncTables m_tables; // the program's own: the objects in the globals
    CUserInfo m_user;
};

TEST_F(SyncedCatchUpTest, HeartbeatCatchesUpEveryTableAndStops) {
    Heartbeat();
    ASSERT_TRUE(WaitFor([this] { return InStep(); }, 20000));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(TableRequests(), kExpectedRequests);

    // Every record applied.
    EXPECT_EQ(Query(L"select userName from tUserExp;"), L"演示用户");
    EXPECT_EQ(m_pUserExInfo->GetUserExp().userBirthday, 19800615);
    EXPECT_EQ(Query(L"select count(*) from tArticleNavigation;"), L"3");
    EXPECT_EQ(Query(L"select title from tArticleNavigation where articleNavNo=2;"), L"饮食与营养");
    EXPECT_EQ(Query(L"select group_concat(focusArticleNo) from tFocusArticle;"), L"2");
    EXPECT_EQ(Query(L"select group_concat(articleNo) from tArticle;"), L"1,3") << "only the user's group";
    EXPECT_EQ(Query(L"select title from tArticle where articleNo=3;"), L"<b>睡眠</b>与健康");
    EXPECT_EQ(Query(L"select recNo || ',' || articleNo || ',' || articleGroupNo from tArticleOpList;"),
              L"3,3,1");
    EXPECT_EQ(Query(L"select count(*) from tPublicMess;"), L"2");
    EXPECT_EQ(Query(L"select userMess from tUserMess;"), L"您的健康报告已生成");
    EXPECT_EQ(Query(L"select userType from tUserTypeMess;"), L"A");
    EXPECT_EQ(Query(L"select group_concat(userGroupMessNo) from tUserGroupMess;"), L"1,3");

    // In step: the next heartbeat asks for none of them.
    m_primary.ClearRequests();
    Heartbeat();
    EXPECT_TRUE(TableRequests().empty());
}

TEST_F(SyncedCatchUpTest, RestartNeitherReplaysNorDuplicates) {
    Heartbeat();
    ASSERT_TRUE(WaitFor([this] { return InStep(); }, 20000));
    ASSERT_TRUE(WaitIdle());
    std::wstring strBefore = Contents();

    // A restart: fresh objects load the versions from the user's database.
    SyncedTest::SetUpObjects();
    LoadAll();
    EXPECT_TRUE(InStep());
    m_primary.ClearRequests();
    Heartbeat();
    EXPECT_TRUE(TableRequests().empty());
    // A message the server sends again is not stored twice.
    std::string strAgain = m_data.Answer(COMMAND_QUEST_PUBLICMESS, {"10001", "2", "0"});
    EXPECT_EQ(m_pPublicMess->BussDataProc(std::wstring(strAgain.begin(), strAgain.end())), 0);
    EXPECT_EQ(Contents(), strBefore);
}

} // namespace
