// The reply dispatcher: a heartbeat reply asks for exactly the tables that
// are behind; a table reply is asked again only while it moves its table
// on; the heartbeat's negative codes.
#include "tests/server/ServerLinkFixture.h"

#include "tests/common/VirtualClock.h"

#include <algorithm>
#include <set>

namespace {

class DispatcherTest : public ServerLinkTest {
protected:
    void SetUp() override {
        ServerLinkTest::SetUp();
        m_primary.SetStandingStep(ReplyStep("-99999\x02"));
    }

    // A heartbeat reply: code 0, then fields 2.. as given (missing ones 0).
    static std::wstring Pluse(const std::map<int, int>& mapFields, int nCode = 0) {
        int nLast = 21;
        for (auto& kv : mapFields)
            nLast = std::max(nLast, kv.first);
        std::wstring out = std::to_wstring(nCode) + L"\x02";
        for (int n = 2; n <= nLast; ++n) {
            auto it = mapFields.find(n);
            out += std::to_wstring(it == mapFields.end() ? 0 : it->second) + L"\x02";
        }
        return out;
    }

    // The commands the server received once the queue ran dry.
    std::multiset<int> Asked() {
        EXPECT_TRUE(WaitIdle());
        std::multiset<int> set;
        for (const struServerRequest& r : m_primary.Requests())
            set.insert(r.nCommand);
        return set;
    }

    // Local versions equal to what the server reports: nothing behind.
    std::map<int, int> InStep() { return {{2, 0}, {4, 0}, {5, 0}, {6, 0}, {16, -1}}; }
};

TEST_F(DispatcherTest, HeartbeatInStepAsksForNothing) {
    m_pComm->PluseCheckBussProc(Pluse(InStep()));
    EXPECT_TRUE(Asked().empty());
}

TEST_F(DispatcherTest, HeartbeatAsksForExactlyTheTablesBehind) {
    m_tables.m_nLocal[SYNC_USERINFO] = 4;
    m_tables.m_nLocal[SYNC_REALWEATHER] = 3;
    m_tables.m_nLocal[SYNC_USERMESS] = 5;
    m_tables.m_nLocal[SYNC_FOCUSARTICLE] = 8;
    m_tables.m_nLocal[SYNC_DICTHEALTHELEMENT] = 15;
    m_tables.m_nLocal[SYNC_HEALTHELEMENTSOURCE] = 2;
    std::map<int, int> v = InStep();
    v[2] = 4;   // user record in step
    v[5] = 0;   // real weather "differs": asked although lower
    v[7] = 0;   // no public messages
    v[9] = 6;   // user messages ahead
    v[12] = 8;  // focus articles in step
    v[13] = 2;  // articles ahead of the local 0
    v[17] = 0;  // source types: nothing
    v[19] = 5;  // sources ahead
    v[20] = 15; // dictionary in step
    m_pComm->PluseCheckBussProc(Pluse(v));
    std::multiset<int> expected = {COMMAND_QUEST_WEATHERLIVE, COMMAND_QUEST_USERMESS, COMMAND_QUEST_ARTICLE,
                                   COMMAND_QUEST_HEALTHELEMENTSOURCE};
    EXPECT_EQ(expected, Asked());
    EXPECT_EQ(5, m_pComm->GetServerVersion(19));
}

TEST_F(DispatcherTest, MessagesAndArticlesWaitForTheMainFrame) {
    m_host.m_nMainFrameState = 0;
    std::map<int, int> v = InStep();
    v[7] = v[8] = v[9] = v[10] = v[11] = v[12] = v[13] = 3;
    v[20] = 2;
    m_pComm->PluseCheckBussProc(Pluse(v));
    std::multiset<int> expected = {COMMAND_QUEST_DICTHEALTHELEMENT};
    EXPECT_EQ(expected, Asked());
}

TEST_F(DispatcherTest, ArticleNavigationIsAskedOnceWithinTenSeconds) {
    CScopedVirtualClock clock;
    std::map<int, int> v = InStep();
    v[11] = 5;
    m_pComm->PluseCheckBussProc(Pluse(v));
    ASSERT_TRUE(WaitIdle());
    clock->Advance(10000);
    m_pComm->PluseCheckBussProc(Pluse(v));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(1u, Asked().count(COMMAND_QUEST_ARTICLENAVIGATION));
    clock->Advance(1);
    m_pComm->PluseCheckBussProc(Pluse(v));
    EXPECT_EQ(2u, Asked().count(COMMAND_QUEST_ARTICLENAVIGATION));
}

TEST_F(DispatcherTest, NegativeCodesChangeNoStoredVersion) {
    m_pComm->PluseCheckBussProc(Pluse({{19, 7}}));
    ASSERT_TRUE(WaitIdle());
    m_primary.ClearRequests();
    m_pComm->PluseCheckBussProc(Pluse({{19, 99}}, -3));
    EXPECT_EQ(7, m_pComm->GetServerVersion(19));
    EXPECT_TRUE(Asked().empty());
}

TEST_F(DispatcherTest, ReloginForCodesMinusOneAndMinusTwo) {
    m_pComm->m_strLoginAccount = L"demo";
    m_pComm->m_strLoginPassword = L"pw";
    m_pComm->PluseCheckBussProc(Pluse({}, -2));
    ASSERT_TRUE(m_primary.WaitForRequests(1, 5000));
    struServerRequest r = m_primary.Requests()[0];
    EXPECT_EQ(COMMAND_USERLOGIN, r.nCommand);
    EXPECT_EQ("asyn", r.vecFields.back());

    // -1 as well, and with its versions ignored: the login alone is asked.
    ASSERT_TRUE(WaitIdle());
    m_primary.ClearRequests();
    m_pComm->PluseCheckBussProc(Pluse({{2, 9}, {9, 4}, {20, 3}}, -1));
    std::vector<struServerRequest> vecSeen = (Asked(), m_primary.Requests());
    ASSERT_EQ(1u, vecSeen.size());
    EXPECT_EQ(4128, vecSeen[0].nCommand);
    EXPECT_EQ("demo", vecSeen[0].vecFields[0]);
    EXPECT_EQ("asyn", vecSeen[0].vecFields.back());
}

// One heartbeat field at a time against its table's local version: the
// "differs" fields (3 only from 1 up, 4 and 6 from 0 up) and the "above"
// fields (8, 10), each with the request it must send or none.
TEST_F(DispatcherTest, EachHeartbeatFieldAsksByItsOwnRule) {
    struct {
        int nField, nServer, nTable, nLocal;
        int nCommand; // 0: nothing asked
        std::vector<std::string> vecFields;
    } cases[] = {
        {3, 1, SYNC_USEREXP, 0, 4224, {"10001", "1", "0"}},
        {3, 2, SYNC_USEREXP, 5, 4224, {"10001", "2", "5"}},
        {3, 0, SYNC_USEREXP, 5, 0, {}},
        {3, 4, SYNC_USEREXP, 4, 0, {}},
        {4, 3, SYNC_WEATHERFORECAST, 0, 4353, {"10001", "101010100", "3", "0"}},
        {4, 0, SYNC_WEATHERFORECAST, 2, 4353, {"10001", "101010100", "0", "2"}},
        {4, -1, SYNC_WEATHERFORECAST, 2, 0, {}},
        {6, 0, SYNC_LIFEINDEX, 7, 4354, {"10001", "101010100", "0", "7"}},
        {6, -1, SYNC_LIFEINDEX, 7, 0, {}},
        {6, 7, SYNC_LIFEINDEX, 7, 0, {}},
        {8, 1, SYNC_USERTYPEMESS, 0, 4370, {"A", "1", "0"}},
        {8, 2, SYNC_USERTYPEMESS, 3, 0, {}},
        {8, 3, SYNC_USERTYPEMESS, 3, 0, {}},
        {10, 4, SYNC_USERGROUPMESS, 3, 4371, {"7", "4", "3"}},
        {10, 3, SYNC_USERGROUPMESS, 3, 0, {}},
        {10, 0, SYNC_USERGROUPMESS, -1, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("field " + std::to_string(c.nField) + " = " + std::to_string(c.nServer) + ", local " +
                     std::to_string(c.nLocal));
        for (auto& n : m_tables.m_nLocal)
            n = 0;
        m_tables.m_nLocal[c.nTable] = c.nLocal;
        std::map<int, int> v = InStep();
        v[c.nField] = c.nServer;
        m_primary.ClearRequests();
        m_pComm->PluseCheckBussProc(Pluse(v));
        std::vector<struServerRequest> vecSeen = (Asked(), m_primary.Requests());
        if (c.nCommand == 0) {
            EXPECT_TRUE(vecSeen.empty());
            continue;
        }
        ASSERT_EQ(1u, vecSeen.size());
        EXPECT_EQ(c.nCommand, vecSeen[0].nCommand);
        EXPECT_EQ(Fields(c.vecFields), vecSeen[0].strPayload);
    }
}

// Every table behind at once: the requests leave in the heartbeat's order.
TEST_F(DispatcherTest, TablesAreAskedInTheHeartbeatsOrder) {
    m_tables.m_vecParameters = {{12, 3}};
    std::map<int, int> v;
    for (int n = 2; n <= 20; ++n)
        v[n] = 50;
    v[14] = v[15] = v[18] = 0;
    v[16] = -1;
    v[21] = 1;
    v[22] = 4;
    m_pComm->PluseCheckBussProc(Pluse(v));
    ASSERT_TRUE(WaitIdle());
    std::vector<int> vecOrder;
    for (const struServerRequest& r : m_primary.Requests())
        vecOrder.push_back(r.nCommand);
    const std::vector<int> kOrder = {4208, 4224, 4353, 4352, 4354, 4368, 4370, 4369,
                                     4371, 4384, 4385, 4389, 4432, 4435, 4434, 4229};
    EXPECT_EQ(kOrder, vecOrder);
}

TEST_F(DispatcherTest, UpdateDemandEndsTheProgramThroughTheHost) {
    m_pComm->m_strUpdateHtml = L"http://update.example/";
    m_pComm->PluseCheckBussProc(Pluse({}, -4));
    ASSERT_EQ(1u, m_host.UpdateCount());
    EXPECT_EQ(L"http://update.example/", m_host.m_vecUpdateUrls[0]);
}

TEST_F(DispatcherTest, ParameterCountIsClampedToTheParametersHeld) {
    m_tables.m_vecParameters = {{12, 3}};
    std::map<int, int> v = InStep();
    v[21] = 2000000; // from the peer: would read far past the reply
    v[22] = 4;
    v[23] = 9;
    m_pComm->PluseCheckBussProc(Pluse(v));
    std::vector<struServerRequest> vecSeen = (Asked(), m_primary.Requests());
    ASSERT_EQ(1u, vecSeen.size());
    EXPECT_EQ(COMMAND_QUEST_PARAMETER, vecSeen[0].nCommand);
    EXPECT_EQ(Fields({"10001", "12", "4"}), vecSeen[0].strPayload);
}

TEST_F(DispatcherTest, ReplyThatMovesTheTableOnIsAskedAgainUntilInStep) {
    m_tables.SetHandler(COMMAND_QUEST_USERMESS, [this](const std::wstring&) {
        ++m_tables.m_nLocal[SYNC_USERMESS];
        return 0;
    });
    std::map<int, int> v = InStep();
    v[9] = 4;
    m_pComm->PluseCheckBussProc(Pluse(v));
    std::multiset<int> asked = Asked();
    EXPECT_EQ(4u, asked.count(COMMAND_QUEST_USERMESS));
    EXPECT_EQ(4, m_tables.m_nLocal[SYNC_USERMESS].load());
    // Each re-ask carries the new local version.
    std::vector<struServerRequest> vecSeen = m_primary.Requests();
    EXPECT_EQ(Fields({"10001", "4", "3"}), vecSeen.back().strPayload);
}

TEST_F(DispatcherTest, ReplyThatChangesNothingNeverLoops) {
    struct struCase {
        const char* pszName;
        int nResult;
    } cases[] = {{"NothingNewer", 0}, {"Failed", -1}};
    CScopedVirtualClock clock;
    for (const struCase& c : cases) {
        clock->Advance(20000); // past the 10001 ms rule each round
        SCOPED_TRACE(c.pszName);
        m_primary.ClearRequests();
        int nResult = c.nResult;
        m_tables.SetHandler(COMMAND_QUEST_HEALTHELEMENTSOURCE,
                            [nResult](const std::wstring&) { return nResult; });
        std::map<int, int> v = InStep();
        v[19] = 9;
        m_pComm->PluseCheckBussProc(Pluse(v));
        EXPECT_EQ(1u, Asked().count(COMMAND_QUEST_HEALTHELEMENTSOURCE));
    }
}

TEST_F(DispatcherTest, ElementValueReplyMarksTheElementSynced) {
    ASSERT_EQ(0, m_pComm->ElementValueBussProc(L"0\x02ok\x02"
                                               L"10001\x02"
                                               L"devHumidity\x02"));
    ASSERT_EQ(0, m_pComm->ElementValueBussProc(L"-1\x02no\x02"
                                               L"10001\x02"
                                               L"devTemperature\x02"));
    ASSERT_EQ(1u, m_tables.m_vecSynced.size());
    EXPECT_EQ(L"devHumidity", m_tables.m_vecSynced[0]);
}

TEST_F(DispatcherTest, EmptyReplyIsIgnored) {
    m_primary.SetStandingStep(ReplyStep(""));
    ASSERT_EQ(0, m_pComm->QuestUserMess_asyn(-1, 1, 0));
    ASSERT_TRUE(m_primary.WaitForRequests(1, 5000));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(0u, m_tables.AppliedCount());
}

TEST_F(DispatcherTest, WholeRoadAgainstTheTestServerData) {
    // The data's own answers: the heartbeat reports the fixture's dictionary
    // and catalogue; tables that take each record catch up one by one.
    m_primary.SetStandingStep(struServerStep());
    auto raise = [this](int nTable) {
        return [this, nTable](const std::wstring& strReply) {
            if (strReply.rfind(L"-99999", 0) == 0)
                return 0;
            ++m_tables.m_nLocal[nTable];
            return 0;
        };
    };
    m_tables.SetHandler(COMMAND_QUEST_DICTHEALTHELEMENT, raise(SYNC_DICTHEALTHELEMENT));
    m_tables.SetHandler(COMMAND_QUEST_HEALTHELEMENTSOURCE, raise(SYNC_HEALTHELEMENTSOURCE));
    m_tables.SetHandler(COMMAND_QUEST_HEALTHELEMENTSOURCETYPE, raise(SYNC_HEALTHELEMENTSOURCETYPE));
    m_tables.m_nLocal[SYNC_USERINFO] = 1;
    ASSERT_EQ(0, m_pComm->PluseCheck_asyn(-1));
    ASSERT_TRUE(m_primary.WaitForRequests(1 + 3 + 19 + 13 + 4, 20000));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(19, m_tables.m_nLocal[SYNC_DICTHEALTHELEMENT].load());
    EXPECT_EQ(13, m_tables.m_nLocal[SYNC_HEALTHELEMENTSOURCE].load());
    EXPECT_EQ(4, m_tables.m_nLocal[SYNC_HEALTHELEMENTSOURCETYPE].load());
}

} // namespace
