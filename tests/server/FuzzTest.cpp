// Seeded fuzzing of the client's receive side: a scripted server answers
// every request with a random or mutated frame or reply (a few wait out the
// short time-out). Nothing may crash or hang past the time-out, the server's
// stored data stays sound, and the link goes on working afterwards.
#include "tests/server/ServerLinkFixture.h"

#include "tests/common/TempFolder.h"

#include <sqlite3.h>

#include <cstdlib>
#include <random>

namespace {

int FuzzRounds() {
    const char* pszRounds = getenv("HALVORA_FUZZ_ROUNDS");
    return pszRounds ? atoi(pszRounds) : 100000;
}

class FuzzTest : public ServerLinkTest {
protected:
    int TimeoutMs() override { return 150; }
};

// A reply text of random fields, records and bytes.
std::string RandomText(std::mt19937& rng) {
    static const char* kPieces[] = {"0",      "-1",         "-2",          "-3",          "-4",
                                    "-99999", "2147483647", "-2147483648", "99999999999", "abc",
                                    "",       "\x02",       "\x03",        "\xFF",        "\x80"};
    std::string out;
    int nFields = rng() % 40;
    for (int i = 0; i < nFields; ++i) {
        if (rng() % 4 == 0) {
            int nBytes = rng() % 300;
            for (int b = 0; b < nBytes; ++b)
                out += static_cast<char>(rng() % 256);
        } else {
            out += kPieces[rng() % (sizeof kPieces / sizeof kPieces[0])];
        }
        out += '\x02';
    }
    return out;
}

struServerStep RandomStep(std::mt19937& rng, const struServerRequest& request) {
    struServerStep step;
    step.bHasReply = true;
    step.strReply = RandomText(rng);
    int nKind = rng() % 100;
    if (nKind < 40)
        return step; // a good frame with a random text
    if (nKind < 70) {
        // A mutated good frame: flipped bytes, a bent length, cut or grown.
        std::string strFrame =
            CTestServer::MakeFrame(request.nCommand, request.nSequence, step.strReply + '\0', rng() % 2 == 0);
        int nFlips = 1 + rng() % 4;
        for (int i = 0; i < nFlips; ++i)
            strFrame[rng() % strFrame.size()] ^= static_cast<char>(1 << (rng() % 8));
        if (rng() % 3 == 0)
            strFrame.resize(rng() % (strFrame.size() + 1));
        if (rng() % 5 == 0)
            strFrame += std::string(rng() % 5000, 'x');
        step.eFault = FAULT_RAW;
        step.strRawFrame = strFrame;
        return step;
    }
    if (nKind < 80) {
        step.eFault = FAULT_RAW;
        step.strRawFrame.resize(rng() % 64);
        for (char& c : step.strRawFrame)
            c = static_cast<char>(rng() % 256);
        return step;
    }
    static const eServerFault kFaults[] = {FAULT_DROP,         FAULT_TRUNCATED,      FAULT_OVERSIZED,
                                           FAULT_SPLIT,        FAULT_WRONG_SEQUENCE, FAULT_WRONG_COMMAND,
                                           FAULT_SHORT_LENGTH, FAULT_GARBAGE};
    step.eFault = kFaults[rng() % (sizeof kFaults / sizeof kFaults[0])];
    step.nPieces = 2 + rng() % 5;
    if (rng() % 500 == 0) {
        step.eFault = FAULT_DELAY;
        step.nDelayMs = 400;
    }
    return step;
}

TEST_F(FuzzTest, RandomRepliesNeitherCrashNorHangAndTheLinkRecovers) {
    CTempFolder folder;
    CTestServerData data;
    ASSERT_TRUE(data.Open(folder.File(L"server.db"), WideFixturePath())) << data.LastError();
    CTestServer fuzzed(&data);
    ASSERT_TRUE(fuzzed.Start(0));
    m_pComm->SetServerAddr(L"127.0.0.1", fuzzed.PortText(), 1, TimeoutMs());
    m_pComm->SetServerAddrBak(L"127.0.0.1", m_backup.PortText(), 1, TimeoutMs());
    m_backup.SetStandingStep(ReplyStep("-99999\x02"));

    std::mt19937 rng(20121219);
    std::mutex mutexRng;
    fuzzed.SetStepMaker([&](const struServerRequest& request) {
        std::lock_guard<std::mutex> lock(mutexRng);
        return RandomStep(rng, request);
    });
    m_tables.m_vecParameters = {{1, 0}, {2, 5}};
    const std::function<int(CCommunication&)> kBuilders[] = {
        [](CCommunication& c) { return c.PluseCheck_asyn(-1); },
        [](CCommunication& c) { return c.QuestDictHealthElement_asyn(-1, 9, 0); },
        [](CCommunication& c) { return c.QuestUserMess_asyn(-1, 9, 0); },
        [](CCommunication& c) { return c.QuestHealthElementValue_asyn(-1); },
        [](CCommunication& c) { return c.FuncOpUpLoad_asyn(-1, L"fn", 1, 1, L"note"); },
    };
    int nRounds = FuzzRounds();
    std::mt19937 pick(7);
    int nQueued = 0;
    for (int i = 0; i < nRounds; ++i) {
        // A random login reply may have taken the user number; stay logged in.
        m_pComm->m_nLoginRetUserNo = 10001;
        if (kBuilders[pick() % 5](*m_pComm) == 0)
            ++nQueued;
        if (i % 64 == 63) {
            ASSERT_TRUE(WaitIdle(30000)) << "round " << i;
        }
    }
    ASSERT_TRUE(WaitIdle(30000));
    EXPECT_GE(nQueued, nRounds / 2);
    EXPECT_GE(fuzzed.RequestCount() + m_backup.RequestCount(), static_cast<size_t>(nRounds / 4));

    // The link goes on: a plain server answers, and the link is online.
    fuzzed.SetStepMaker(nullptr);
    fuzzed.SetStandingStep(ReplyStep("0\x02"));
    std::string strReply;
    EXPECT_GT(Exchange(COMMAND_QUEST_USERINFO, UserInfoRequest(), &strReply), 0);
    EXPECT_TRUE(m_pComm->GetNetState());
    EXPECT_EQ("ok", data.QueryText("PRAGMA integrity_check;"));
    fuzzed.Stop();
    ExpectServerViolations(fuzzed, 0);
}

} // namespace
