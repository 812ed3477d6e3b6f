// The parameters: the loading step (at most 20, lowest numbers first), the
// server's reply with its "nothing newer" mark, the rank tables handed to
// the assessment, and the heartbeat's positional versions against the
// test server.
#include "tests/common/ProgramLog.h"
#include "tests/common/WaitFor.h"
#include "tests/params/ParamsFixture.h"

namespace {

class ParameterTest : public ParamsTest {
protected:
    void SetUp() override {
        ParamsTest::SetUp();
        m_pParameter->SetAssessOrderSink([this](const struParameter& record) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_vecHanded.push_back(record);
            if (m_fnOnHand)
                m_fnOnHand(record);
            return 0;
        });
    }
    std::vector<struParameter> Handed() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_vecHanded;
    }

    std::mutex m_mutex;
    std::vector<struParameter> m_vecHanded;
    std::function<void(const struParameter&)> m_fnOnHand;
};

TEST_F(ParameterTest, TwentyFiveRowsLoadTheTwentyLowestInOrder) {
    ASSERT_TRUE(Exec(L"delete from tParameter;"));
    // Inserted highest first, one of the lowest not active.
    for (int n = 125; n >= 101; --n)
        ASSERT_TRUE(Exec(L"insert into tParameter values(?,?,?,?,?,'',datetime('now','localtime'));",
                         {n, L"p" + std::to_wstring(n), L"v", n - 100, n == 103 ? L"0" : L"1"}));
    EXPECT_EQ(1, m_pParameter->ReadParameterFromDB());
    ASSERT_EQ(20, m_pParameter->GetCount());
    std::vector<int> numbers;
    struParameter record;
    for (int i = 0; m_pParameter->GetAt(i, record); ++i)
        numbers.push_back(record.parameterNo);
    std::vector<int> expected;
    for (int n = 101; expected.size() < 20; ++n)
        if (n != 103)
            expected.push_back(n);
    EXPECT_EQ(expected, numbers);
    EXPECT_FALSE(m_pParameter->GetAt(20, record));
    EXPECT_FALSE(m_pParameter->GetAt(-1, record));
    EXPECT_TRUE(Handed().empty()) << "no rank table among them";
}

TEST_F(ParameterTest, TheSeededRankTablesReachTheAssessmentAtLoading) {
    EXPECT_EQ(1, m_pParameter->ReadParameterFromDB());
    EXPECT_EQ(11, m_pParameter->GetCount());
    std::vector<struParameter> handed = Handed();
    ASSERT_EQ(11u, handed.size());
    EXPECT_EQ(L"assessPoint_all", handed[0].parameterID);
    EXPECT_EQ(L"assessPoint_type9", handed[10].parameterID);
}

TEST_F(ParameterTest, NothingNewerIsLoggedAndIgnored) {
    ASSERT_EQ(1, m_pParameter->ReadParameterFromDB());
    CLogSince log;
    EXPECT_EQ(0, m_pParameter->BussDataProc(L"-99999\x02"));
    EXPECT_NE(std::wstring::npos, log.Text().find(L"BussDataProc_parameter err: NODATA_RETURN!"));
    EXPECT_EQ(0, QueryInt(L"select max(syncNo) from tParameter;"));
    struParameter record;
    ASSERT_TRUE(m_pParameter->GetAt(0, record));
    EXPECT_EQ(0, record.syncNo);
}

TEST_F(ParameterTest, ARankTableUpdatesTheTableThenTheAssessmentThenTheEntry) {
    ASSERT_EQ(1, m_pParameter->ReadParameterFromDB());
    m_vecHanded.clear();
    bool bTableFirst = false, bEntryAfter = false;
    m_fnOnHand = [&](const struParameter&) {
        bTableFirst = Query(L"select value from tParameter where parameterNo=1;") == L"5,4,3";
        struParameter entry;
        bEntryAfter = m_pParameter->GetAt(0, entry) && entry.syncNo == 0;
    };
    EXPECT_EQ(1,
              m_pParameter->BussDataProc(Reply({L"1", L"assessPoint_all", L"5,4,3", L"7", L"1", L"备注"})));
    ASSERT_EQ(1u, Handed().size());
    EXPECT_EQ(L"5,4,3", Handed()[0].value);
    EXPECT_TRUE(bTableFirst) << "the table is written before the assessment hears of it";
    EXPECT_TRUE(bEntryAfter) << "the entry changes after the assessment";
    struParameter entry;
    ASSERT_TRUE(m_pParameter->GetAt(0, entry));
    EXPECT_EQ(7, entry.syncNo);
    EXPECT_EQ(L"备注", entry.note);
    EXPECT_EQ(7, QueryInt(L"select syncNo from tParameter where parameterNo=1;"));
}

TEST_F(ParameterTest, AReplyWithoutItsRowChangesNothing) {
    ASSERT_EQ(1, m_pParameter->ReadParameterFromDB());
    m_vecHanded.clear();
    CLogSince log;
    EXPECT_EQ(0, m_pParameter->BussDataProc(Reply({L"77", L"assessPoint_all", L"1", L"9", L"1", L""})));
    EXPECT_EQ(0, QueryInt(L"select count(*) from tParameter where parameterNo=77;"));
    EXPECT_TRUE(Handed().empty());
    EXPECT_NE(std::wstring::npos, log.Text().find(L"ExecuteSQLCommandWithReturn:[0][update tParameter"));
}

// A parameter held with status '0' is updated in the table by a reply, but
// it is not in the map, so memory stays as it was.
TEST_F(ParameterTest, AnInactiveParameterIsUpdatedInTheTableOnly) {
    ASSERT_TRUE(Exec(L"update tParameter set status='0' where parameterNo=2;"));
    ASSERT_EQ(1, m_pParameter->ReadParameterFromDB());
    EXPECT_EQ(10, m_pParameter->GetCount());
    EXPECT_EQ(1, m_pParameter->BussDataProc(Reply({L"2", L"assessPoint_type0", L"1,1", L"4", L"1", L""})));
    EXPECT_EQ(4, QueryInt(L"select syncNo from tParameter where parameterNo=2;"));
    EXPECT_EQ(10, m_pParameter->GetCount());
}

// The heartbeat pairs the server's versions with the parameters held, by
// position; every one behind is asked for and its reply applied. A count
// beyond the parameters held is clamped to them.
TEST_F(ParameterTest, TheHeartbeatAsksForEveryParameterBehindAndAppliesTheReplies) {
    ASSERT_EQ(1, m_pParameter->ReadParameterFromDB());
    m_vecHanded.clear();
    ASSERT_EQ(0, m_pComm->PluseCheck_asyn(-1));
    ASSERT_TRUE(WaitFor([&] { return Handed().size() == 11; })) << Handed().size();
    ASSERT_TRUE(WaitIdle());
    std::vector<int> asked = SentNumbers(COMMAND_QUEST_PARAMETER);
    EXPECT_EQ(std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), asked);
    EXPECT_EQ(0, QueryInt(L"select count(*) from tParameter where syncNo<>1;"));
    struParameter entry;
    ASSERT_TRUE(m_pParameter->GetAt(10, entry));
    EXPECT_EQ(1, entry.syncNo);
    EXPECT_EQ(201u, entry.value.size()) << "one rank per score 0 to 100";
    // Up to date now: a second heartbeat asks for nothing.
    m_primary.ClearRequests();
    ASSERT_EQ(0, m_pComm->PluseCheck_asyn(-1));
    ASSERT_TRUE(m_primary.WaitForRequests(1, 5000));
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(SentNumbers(COMMAND_QUEST_PARAMETER).empty());
    // A reply counting more versions than the parameters held.
    m_primary.ClearRequests();
    std::wstring strBeat = L"0\x02";
    for (int n = 2; n <= 20; ++n)
        strBeat += L"0\x02";
    strBeat += L"30\x02";
    for (int i = 0; i < 30; ++i)
        strBeat += L"5\x02";
    m_pComm->PluseCheckBussProc(strBeat);
    ASSERT_TRUE(WaitFor([&] { return SentNumbers(COMMAND_QUEST_PARAMETER).size() >= 11; }));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(11u, SentNumbers(COMMAND_QUEST_PARAMETER).size());
}

} // namespace
