// Seeded fuzzing of the client's receive side: a scripted server answers
// every request with a random or mutated frame or reply, or with its own
// answer with fields mutated (a few wait out the short time-out). The
// replies go through the program's own reply handlers into a real user
// database. Nothing may crash or hang past the time-out, the client's
// database stays sound, and the link goes on working afterwards.
//
// The run is split into seeded shards (HALVORA_FUZZ_SEED, HALVORA_FUZZ_ROUNDS),
// each its own ctest entry, so that they run side by side.
#include "tests/server/ServerLinkFixture.h"

#include "core/CppSQLite3DB.h"
#include "core/Halvora.h"
#include "core/MyDatabase.h"
#include "health/HealthElementSource.h"
#include "health/HealthElementSourceType.h"
#include "health/HealthElementType.h"
#include "health/HealthResources.h"
#include "server/SyncTables.h"
#include "server/userInfo.h"
#include "tests/common/TempFolder.h"
#include "tests/common/TestUserDatabase.h"

#include <sqlite3.h>

#include <cstdlib>
#include <random>

namespace {

int EnvInt(const char* pszName, int nDefault) {
    const char* psz = getenv(pszName);
    return psz ? atoi(psz) : nDefault;
}

// The program's tables on a user database of their own: the long-lived
// objects made as start-up makes them, loaded from a fresh copy of the
// default database, and the program's dispatcher tables.
class FuzzTest : public ServerLinkTest {
protected:
    void SetUp() override {
        ServerLinkTest::SetUp();
        m_strDB = m_folder.File(L"user.db");
        ASSERT_TRUE(UseDefaultDatabaseCopy(m_strDB));
        g_pMyDatabase = &m_database;
        ASSERT_EQ(0, m_database.Init());
        ASSERT_EQ(0, InitMainObiect());
        g_pCommunication = m_pComm.get();
        g_pUserInfo->ReadUserFromDB();
        g_pHealthElementSourceType->LoadFromDB();
        g_pHealthElementSource->LoadFromDB();
        g_pHealthElementType->LoadFromDB();
        g_pHealthResources->LoadFromDB();
        m_pComm->SetSyncTables(&m_syncTables);
    }
    void TearDown() override {
        if (m_pComm)
            m_pComm->StopSocketThreads(5000);
        if (g_pHealthResources)
            g_pHealthResources->StopWatch(5000);
        g_pCommunication = nullptr;
        ServerLinkTest::TearDown();
    }
    int TimeoutMs() override { return 150; }

    CTempFolder m_folder;
    std::wstring m_strDB;
    CMyDatabase m_database;
    CSyncTables m_syncTables;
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

// The server's own answer with a few fields replaced, dropped or doubled:
// close enough to pass the handlers' first checks and reach the database.
std::string MutatedAnswer(std::mt19937& rng, CTestServerData& data, const struServerRequest& request) {
    std::string strAnswer = data.Answer(request.nCommand, request.vecFields);
    std::vector<std::string> fields;
    for (size_t nStart = 0, nEnd; nStart < strAnswer.size(); nStart = nEnd + 1) {
        nEnd = strAnswer.find('\x02', nStart);
        if (nEnd == std::string::npos)
            nEnd = strAnswer.size();
        fields.push_back(strAnswer.substr(nStart, nEnd - nStart));
    }
    int nChanges = rng() % 4;
    for (int i = 0; i < nChanges && !fields.empty(); ++i) {
        size_t n = rng() % fields.size();
        switch (rng() % 4) {
        case 0:
            fields[n] = RandomText(rng).substr(0, rng() % 40);
            break;
        case 1:
            fields.erase(fields.begin() + n);
            break;
        case 2:
            fields.insert(fields.begin() + n, fields[n]);
            break;
        default:
            if (!fields[n].empty())
                fields[n][rng() % fields[n].size()] ^= static_cast<char>(1 << (rng() % 8));
        }
    }
    std::string out;
    for (const std::string& f : fields)
        out += f + '\x02';
    return out;
}

struServerStep RandomStep(std::mt19937& rng, CTestServerData& data, const struServerRequest& request) {
    struServerStep step;
    step.bHasReply = true;
    int nKind = rng() % 100;
    if (nKind < 30) {
        step.strReply = MutatedAnswer(rng, data, request);
        return step;
    }
    step.strReply = RandomText(rng);
    if (nKind < 50)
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

    int nSeed = EnvInt("HALVORA_FUZZ_SEED", 20121219);
    std::mt19937 rng(static_cast<unsigned>(nSeed));
    std::mutex mutexRng;
    fuzzed.SetStepMaker([&](const struServerRequest& request) {
        std::lock_guard<std::mutex> lock(mutexRng);
        return RandomStep(rng, data, request);
    });
    const std::function<int(CCommunication&)> kBuilders[] = {
        [](CCommunication& c) { return c.PluseCheck_asyn(-1); },
        [](CCommunication& c) { return c.QuestDictHealthElement_asyn(-1, 9, 0); },
        [](CCommunication& c) { return c.QuestUserMess_asyn(-1, 9, 0); },
        [](CCommunication& c) { return c.QuestHealthElementValue_asyn(-1); },
        [](CCommunication& c) { return c.FuncOpUpLoad_asyn(-1, L"fn", 1, 1, L"note"); },
        [](CCommunication& c) { return c.QuestUserInfo_asyn(-1, 9, 0); },
        [](CCommunication& c) {
            return c.QuestHealthElementSource_asyn(-1, 9, g_pHealthElementSource->GetLocalVersion());
        },
        [](CCommunication& c) {
            return c.QuestHealthElementSourceType_asyn(-1, 9, g_pHealthElementSourceType->GetLocalVersion());
        },
        [](CCommunication& c) {
            return c.QuestDictHealthElement_asyn(-1, 9, g_pHealthResources->GetLocalVersion());
        },
    };
    const int nBuilders = sizeof kBuilders / sizeof kBuilders[0];
    int nRounds = EnvInt("HALVORA_FUZZ_ROUNDS", 100000);
    std::mt19937 pick(static_cast<unsigned>(nSeed) * 7u + 1u);
    int nQueued = 0;
    for (int i = 0; i < nRounds; ++i) {
        // A random login reply may have taken the user number; stay logged in.
        m_pComm->m_nLoginRetUserNo = 10001;
        if (kBuilders[pick() % nBuilders](*m_pComm) == 0)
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
    // The client's own database took the replies and stayed sound.
    CppSQLite3DB db;
    db.Open(m_strDB);
    CppSQLite3Query check = db.RunQuery(L"PRAGMA integrity_check;");
    EXPECT_STREQ(L"ok", check.GetFieldText(0));
    check.Finalize();
    CppSQLite3Query applied = db.RunQuery(L"select (select count(*) from tDictHealthElementOpList) + (select "
                                          L"count(*) from tHealthElementSourceOpList)"
                                          L" + (select count(*) from tHealthElementSourceTypeOpList);");
    EXPECT_GT(wcstol(applied.GetFieldText(0), nullptr, 10), 0) << "the handlers wrote what they took";
    applied.Finalize();
    db.Close();
}

} // namespace
