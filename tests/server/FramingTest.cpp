// The frame on the wire and the checks of a reply: header layout, length,
// command and sequence, the size limits, split and faulty replies.
#include "tests/server/ServerLinkFixture.h"

#include "core/Clock.h"
#include "tests/common/VirtualClock.h"

namespace {

class FramingTest : public ServerLinkTest {};

TEST_F(FramingTest, RequestFrameHasElevenByteHeaderAndInvertedPayload) {
    m_primary.SetStepMaker(
        [&](const struServerRequest& request) { return ReplyStep("0\x02", request.nCommand); });
    ASSERT_GT(Exchange(COMMAND_QUEST_USERINFO, Fields({"10001", "3", "2"})), 0);
    std::vector<struServerRequest> vecSeen = m_primary.Requests();
    ASSERT_EQ(1u, vecSeen.size());
    EXPECT_EQ(COMMAND_QUEST_USERINFO, vecSeen[0].nCommand);
    EXPECT_EQ('1', vecSeen[0].cFlag);
    EXPECT_EQ(Fields({"10001", "3", "2"}), vecSeen[0].strPayload);
}

TEST_F(FramingTest, SequenceNumbersStrictlyIncreaseInOneMillisecond) {
    uint32_t nFirst = m_pComm->MakeSequenceNo();
    uint32_t nSecond = m_pComm->MakeSequenceNo();
    uint32_t nThird = m_pComm->MakeSequenceNo();
    EXPECT_EQ(nFirst + 1, nSecond);
    EXPECT_EQ(nSecond + 1, nThird);
}

// On the program's clock: the numbers follow the clock while requests are
// rare, run on one past the last while they come faster than it moves, and
// carry on past the 32-bit wrap of the tick instead of stopping there.
TEST_F(FramingTest, SequenceNumbersFollowTheVirtualClockAndNeverRepeat) {
    CScopedVirtualClock clock;
    const uint64_t kStart = 5000000;
    clock->Advance(kStart - clock->Tick64());
    CCommunication comm; // its last number is the tick at its making
    struct {
        uint64_t nAdvanceMs;
        uint32_t nExpected;
    } steps[] = {
        {0, kStart + 1},     // the clock has not moved since the making
        {100, kStart + 100}, // rare requests follow the clock
        {0, kStart + 101},   // two in one millisecond
        {0, kStart + 102},
        {1, kStart + 103}, // the clock behind the last number
        {50, kStart + 151},
        {0xFFFFFFFFull - (kStart + 151), 0xFFFFFFFFu},
        {5, 0}, // past the wrap: one past the last
        {0, 4}, // and with the clock again
        {0, 5},
    };
    for (const auto& s : steps) {
        clock->Advance(s.nAdvanceMs);
        EXPECT_EQ(comm.MakeSequenceNo(), s.nExpected) << clock->Tick64();
    }
}

TEST_F(FramingTest, RequestOf2048BytesIsSentAnd2049IsRefusedWithNothingOnTheWire) {
    // Three fields, the last one long enough for 2047 bytes of text.
    std::string strMax = Fields({"10001", "0", std::string(2047 - 9, 'a')});
    ASSERT_EQ(2047u, strMax.size());
    EXPECT_GT(Exchange(COMMAND_QUEST_USERINFO, strMax), 0);
    ASSERT_EQ(1u, m_primary.RequestCount());
    EXPECT_EQ(2047u, m_primary.Requests()[0].strPayload.size());
    EXPECT_EQ(-1, Exchange(COMMAND_QUEST_USERINFO, Fields({"10001", "0", std::string(2048 - 9, 'a')})));
    EXPECT_EQ(1u, m_primary.RequestCount() + m_backup.RequestCount());
    EXPECT_TRUE(m_pComm->GetNetState());
}

TEST_F(FramingTest, ReplyTextIsDecodedAndZeroTerminated) {
    m_primary.AddStep(ReplyStep("0\x02hello\x02"));
    std::string strReply;
    EXPECT_GT(Exchange(COMMAND_QUEST_USERINFO, UserInfoRequest(), &strReply), 0);
    EXPECT_EQ("0\x02hello\x02", strReply);
}

TEST_F(FramingTest, PlainReplyFlagIsTakenAsPlainText) {
    struServerStep step = ReplyStep("plain\x02");
    step.bPlain = true;
    m_primary.AddStep(step);
    std::string strReply;
    EXPECT_GT(Exchange(COMMAND_QUEST_USERINFO, UserInfoRequest(), &strReply), 0);
    EXPECT_EQ("plain\x02", strReply);
}

TEST_F(FramingTest, ReplySplitAcrossSeveralSendsArrivesWhole) {
    std::string strText(1500, 'z');
    struServerStep step = ReplyStep(strText);
    step.eFault = FAULT_SPLIT;
    step.nPieces = 7;
    m_primary.AddStep(step);
    std::string strReply;
    EXPECT_EQ(11 + 1501, Exchange(COMMAND_QUEST_USERINFO, UserInfoRequest(), &strReply));
    EXPECT_EQ(strText, strReply);
}

TEST_F(FramingTest, ReplyWhoseLengthFieldArrivesInPiecesIsReadWhole) {
    // A 15-byte frame in pieces of 3 bytes: the length field itself comes
    // in two reads.
    struServerStep step = ReplyStep("ab\x02");
    step.eFault = FAULT_SPLIT;
    step.nPieces = 5;
    m_primary.AddStep(step);
    std::string strReply;
    EXPECT_EQ(15, Exchange(COMMAND_QUEST_USERINFO, UserInfoRequest(), &strReply));
    EXPECT_EQ("ab\x02", strReply);
}

TEST_F(FramingTest, BytesTheServerSendsAfterTheFrameAreNotPartOfTheReply) {
    const std::string strText = "0\x02tail\x02";
    m_primary.SetStepMaker([strText](const struServerRequest& request) {
        struServerStep step = FaultStep(FAULT_RAW);
        step.strRawFrame = CTestServer::MakeFrame(request.nCommand, request.nSequence, strText + '\0', true) +
                           std::string(100, 'j');
        return step;
    });
    std::string strReply;
    EXPECT_EQ(static_cast<int>(11 + strText.size() + 1),
              Exchange(COMMAND_QUEST_USERINFO, UserInfoRequest(), &strReply));
    EXPECT_EQ(strText, strReply);
}

TEST_F(FramingTest, ReplyOfExactly4096BytesPasses) {
    std::string strText(4096 - 11 - 1, 'q');
    m_primary.AddStep(ReplyStep(strText));
    std::string strReply;
    EXPECT_EQ(4096, Exchange(COMMAND_QUEST_USERINFO, UserInfoRequest(), &strReply));
    EXPECT_EQ(strText, strReply);
}

// Faulty replies: the server was reached, so the link stays online and the
// backup is not asked; the exchange fails.
struct struFaultCase {
    const char* pszName;
    eServerFault eFault;
};

class FaultyReplyTest : public FramingTest, public ::testing::WithParamInterface<struFaultCase> {};

TEST_P(FaultyReplyTest, IsRejectedWithoutLosingTheLink) {
    m_primary.AddStep(FaultStep(GetParam().eFault));
    EXPECT_EQ(-1, Exchange(COMMAND_QUEST_USERINFO, UserInfoRequest()));
    EXPECT_TRUE(m_pComm->GetNetState());
    EXPECT_EQ(0u, m_backup.RequestCount());
    // The next exchange is served normally.
    m_primary.AddStep(ReplyStep("0\x02"));
    EXPECT_GT(Exchange(COMMAND_QUEST_USERINFO, UserInfoRequest()), 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultyReplyTest,
                         ::testing::Values(struFaultCase{"WrongSequence", FAULT_WRONG_SEQUENCE},
                                           struFaultCase{"WrongCommand", FAULT_WRONG_COMMAND},
                                           struFaultCase{"Truncated", FAULT_TRUNCATED},
                                           struFaultCase{"Oversized", FAULT_OVERSIZED},
                                           struFaultCase{"ShortLength", FAULT_SHORT_LENGTH}),
                         [](const ::testing::TestParamInfo<struFaultCase>& info) {
                             return info.param.pszName;
                         });

TEST_F(FramingTest, LengthFieldBelowSevenIsRejectedEvenWhenItMatchesTheBytes) {
    // A 4-byte frame whose length field is 0: the count matches, yet there
    // is no header to check.
    struServerStep step;
    step.eFault = FAULT_RAW;
    step.strRawFrame = std::string(4, '\0');
    m_primary.AddStep(step);
    EXPECT_EQ(-1, Exchange(COMMAND_QUEST_USERINFO, UserInfoRequest()));
}

TEST_F(FramingTest, DroppedConnectionFallsBackToTheBackup) {
    m_primary.AddStep(FaultStep(FAULT_DROP));
    m_backup.AddStep(ReplyStep("0\x02"
                               "backup\x02"));
    std::string strReply;
    EXPECT_GT(Exchange(COMMAND_QUEST_USERINFO, UserInfoRequest(), &strReply), 0);
    EXPECT_EQ("0\x02"
              "backup\x02",
              strReply);
}

class ShortTimeoutFramingTest : public FramingTest {
protected:
    int TimeoutMs() override { return 300; }
};

TEST_F(ShortTimeoutFramingTest, ReplyLaterThanTheTimeoutCountsAsNoServer) {
    struServerStep late = FaultStep(FAULT_DELAY);
    late.nDelayMs = 1500;
    m_primary.SetStandingStep(late);
    m_backup.SetStandingStep(late);
    uint64_t nStart = GetClock()->Tick64();
    EXPECT_LE(Exchange(COMMAND_QUEST_USERINFO, UserInfoRequest()), 0);
    // Primary and backup, each within the time-out.
    EXPECT_LT(GetClock()->Tick64() - nStart, 2500u);
    EXPECT_FALSE(m_pComm->GetNetState());
}

TEST_F(FramingTest, ElementValueReplyWithBadLengthIsAskedAgainOnlyAFewTimes) {
    m_primary.SetStandingStep(FaultStep(FAULT_TRUNCATED, COMMAND_QUEST_HEALTHELEMENTVALUE));
    ASSERT_EQ(0, m_pComm->QuestHealthElementValue_asyn(-1));
    ASSERT_TRUE(m_primary.WaitForRequests(4, 10000));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(4u, m_primary.RequestCount());
}

} // namespace

namespace {

// The test server's request rules, byte by byte: a frame body is command,
// sequence, flag and payload; the payload ends with its one zero byte and
// every field with 0x02.
std::string RequestBody(uint16_t nCommand, char cFlag, const std::string& strPayload, bool bInvert = true) {
    std::string strBody(7, '\0');
    memcpy(&strBody[0], &nCommand, 2);
    strBody[6] = cFlag;
    std::string strBytes = strPayload;
    if (bInvert)
        for (char& c : strBytes)
            c = static_cast<char>(~c);
    return strBody + strBytes;
}

TEST(TestServerRules, EachFrameRuleAndTheFieldCountAreChecked) {
    const std::string strGood = Fields({"10001", "0", "0"}) + std::string(1, '\0');
    const struct {
        const char* szCase;
        std::string strBody;
        const char* szRule; // part of the violation, "" for none
    } cases[] = {
        {"well formed", RequestBody(4208, '1', strGood), ""},
        {"plain flag", RequestBody(4208, '0', strGood, false), "flag byte"},
        {"no zero byte", RequestBody(4208, '1', Fields({"10001", "0", "0"})), "not ended by its zero byte"},
        {"zero inside", RequestBody(4208, '1', std::string("1\0", 2) + Fields({"0", "0"}) + '\0'),
         "inside the payload"},
        {"last field open",
         RequestBody(4208, '1',
                     "10001\x02"
                     "0\x02"
                     "0" +
                         std::string(1, '\0')),
         "0x02"},
        {"too few fields", RequestBody(4208, '1', Fields({"10001"}) + '\0'), "1 fields, 3 expected"},
        {"too many fields", RequestBody(4128, '1', Fields(std::vector<std::string>(9, "x")) + '\0'),
         "9 fields, 8 expected"},
        {"unknown command", RequestBody(4999, '1', strGood), "unknown command"},
        {"empty payload", RequestBody(4208, '1', ""), "no payload zero byte"},
        {"2049 bytes", RequestBody(4208, '1', Fields({"1", "0", std::string(2043, 'a')}) + '\0'),
         "above 2048"},
    };
    for (const auto& c : cases) {
        std::string strViolation =
            CTestServer::CheckRequest(static_cast<uint32_t>(c.strBody.size()), c.strBody);
        if (*c.szRule == 0)
            EXPECT_EQ(strViolation, "") << c.szCase;
        else
            EXPECT_NE(strViolation.find(c.szRule), std::string::npos) << c.szCase << ": " << strViolation;
    }
    EXPECT_NE(CTestServer::CheckRequest(20, RequestBody(4208, '1', strGood)).find("shorter"),
              std::string::npos);
    // Every command of the client's table has its field count.
    for (int nCommand : {4112, 4128, 4129, 4197, 4208, 4224, 4229, 4241, 4242, 4245, 4352, 4353, 4354, 4368,
                         4369, 4370, 4371, 4384, 4385, 4389, 4416, 4417, 4418, 4432, 4434, 4435, 4436})
        EXPECT_GT(CTestServer::RequestFieldCount(nCommand), 0) << nCommand;
}

// A refused request gets no reply: the connection is closed, the link
// counts it as no server reached, and the refusal is counted.
TEST_F(FramingTest, ARequestBreakingTheRulesIsRefusedWithAClosedConnection) {
    m_primary.SetStandingStep(ReplyStep("0\x02"));
    m_backup.SetStandingStep(ReplyStep("0\x02"));
    EXPECT_LE(Exchange(COMMAND_QUEST_USERINFO, Fields({"10001"})), 0);
    EXPECT_EQ(0u, m_primary.RequestCount());
    ASSERT_EQ(1u, m_primary.ViolationCount());
    EXPECT_NE(m_primary.Violations()[0].find("1 fields, 3 expected"), std::string::npos);
    m_nPrimaryViolations = m_nBackupViolations = 1;
}

} // namespace
