// The upload queues' reliability with the built program: 200 health notes
// and 200 user actions wait unconfirmed in the user's database; the program
// logs in automatically against the test server (in this process, so it
// outlives every run) and drains them, and is killed (TerminateProcess) at
// a random moment of the drain, round after round, then runs to the end.
// The server must hold each record exactly once, and every client row must
// be confirmed with the server's number: nothing lost, nothing duplicated.
#include "core/Config.h"
#include "core/global.h"
#include "tests/common/ProgramIni.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WaitFor.h"
#include "tools/testserver/TestServer.h"
#include "tools/testserver/TestServerData.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <random>
#include <string>

namespace {

const int kRecords = 200;
const int kRounds = 20;

class UploadReliability : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CopyFolder(WindowsPathOf(HALVORA_DIST_DIR), m_folder.Path()));
        std::string strFixture = HALVORA_TESTSERVER_FIXTURE;
        ASSERT_TRUE(m_data.Open(L":memory:", L"Z:" + std::wstring(strFixture.begin(), strFixture.end())));
        ASSERT_TRUE(m_server.Start(0));
        WriteAutoLoginIni(m_folder.File(L"Nimbo10.ini"), m_server.PortText(),
                          CConfig::ProtectPassword(L"demo1234"));
        m_strUserDB = m_folder.File(L"nimbo_demo\\Nimbo10_demo.db");
    }
    void TearDown() override {
        Kill();
        m_server.Stop();
    }

    void Start() {
        std::wstring exe = m_folder.File(L"halvora.exe");
        std::wstring command = L"\"" + exe + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        ASSERT_TRUE(CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &si, &m_process));
    }
    void Kill() {
        if (!m_process.hProcess)
            return;
        TerminateProcess(m_process.hProcess, 9);
        WaitForSingleObject(m_process.hProcess, 30000);
        CloseHandle(m_process.hProcess);
        CloseHandle(m_process.hThread);
        m_process = PROCESS_INFORMATION{};
    }

    // Requests of the two upload commands the server received so far.
    size_t UploadsReceived() {
        size_t n = 0;
        for (const struServerRequest& r : m_server.Requests())
            n += r.nCommand == 4417 || r.nCommand == 4418 ? 1 : 0;
        return n;
    }
    size_t HeartbeatsReceived() {
        size_t n = 0;
        for (const struServerRequest& r : m_server.Requests())
            n += r.nCommand == 4112 ? 1 : 0;
        return n;
    }

    // The first column of the first row of a query on the client's database
    // (read beside the running program), "" when none or unreadable.
    std::string ClientText(const char* szSql) {
        sqlite3* pDb = nullptr;
        std::string out;
        if (sqlite3_open_v2(WideToCodePage(m_strUserDB, CP_UTF8).c_str(), &pDb, SQLITE_OPEN_READWRITE,
                            nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(pDb, 5000);
            sqlite3_stmt* pStmt = nullptr;
            if (sqlite3_prepare_v2(pDb, szSql, -1, &pStmt, nullptr) == SQLITE_OK &&
                sqlite3_step(pStmt) == SQLITE_ROW && sqlite3_column_text(pStmt, 0))
                out = reinterpret_cast<const char*>(sqlite3_column_text(pStmt, 0));
            sqlite3_finalize(pStmt);
        }
        sqlite3_close(pDb);
        return out;
    }
    bool ClientExec(const std::string& strSql) {
        sqlite3* pDb = nullptr;
        bool bOk = sqlite3_open_v2(WideToCodePage(m_strUserDB, CP_UTF8).c_str(), &pDb, SQLITE_OPEN_READWRITE,
                                   nullptr) == SQLITE_OK &&
                   sqlite3_exec(pDb, strSql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(pDb);
        return bOk;
    }
    int Unconfirmed() {
        std::string s = ClientText("select (select count(*) from tHealthNote where syncFlag<>'1')+"
                                   "(select count(*) from tUserActionDataList where syncFlag<>'1');");
        return s.empty() ? -1 : atoi(s.c_str());
    }

    CTempFolder m_folder;
    CTestServerData m_data;
    CTestServer m_server{&m_data};
    PROCESS_INFORMATION m_process{};
    std::wstring m_strUserDB;
};

TEST_F(UploadReliability, KilledMidDrainRoundAfterRoundEveryRecordArrivesOnceAndIsConfirmed) {
    // A first run makes the user's database; its backlog is then seeded.
    Start();
    ASSERT_TRUE(WaitFor([&] { return HeartbeatsReceived() > 0; }, 120000)) << "the program never logged in";
    Kill();
    std::string strSeed = "begin;";
    for (int n = 1; n <= kRecords; ++n) {
        std::string no = std::to_string(n);
        strSeed += "insert into tHealthNote values(10001," + no + ",20120304,'笔记" + no + "','第" + no +
                   "条内容','1','2012-03-04 09:00:00','1','0','0','0',0,'1','','');";
        strSeed += "insert into tUserActionDataList values(10001," + no + ",20120304," + no +
                   ",'1','2','0','0',0,'1','','');";
    }
    ASSERT_TRUE(ClientExec(strSeed + "commit;"));
    ASSERT_EQ(2 * kRecords, Unconfirmed());

    std::mt19937 random(20261219);
    int nKilledMidDrain = 0;
    for (int nRound = 0; nRound < kRounds; ++nRound) {
        size_t nBefore = UploadsReceived();
        int nLeft = Unconfirmed();
        ASSERT_GE(nLeft, 0) << "round " << nRound;
        if (nLeft == 0)
            break;
        // A random number of this run's uploads, then a random moment after.
        size_t nUntil = nBefore + std::uniform_int_distribution<int>(1, 30)(random);
        int nExtraMs = std::uniform_int_distribution<int>(0, 8)(random);
        Start();
        bool bReached = WaitFor([&] { return UploadsReceived() >= nUntil || Unconfirmed() == 0; }, 120000);
        Sleep(static_cast<DWORD>(nExtraMs)); // the random moment of the kill
        Kill();
        ASSERT_TRUE(bReached) << "round " << nRound << ": the drain did not start";
        nKilledMidDrain += Unconfirmed() > 0 ? 1 : 0;
    }
    // The last run drains what is left.
    Start();
    EXPECT_TRUE(WaitFor([&] { return Unconfirmed() == 0; }, 300000)) << Unconfirmed() << " rows unconfirmed";
    Kill();

    // The server: each record once.
    EXPECT_EQ(std::to_string(kRecords), m_data.QueryText("select count(distinct noteNo) from tNoteUpload;"));
    EXPECT_EQ(std::to_string(kRecords), m_data.QueryText("select count(*) from tNoteUpload;"));
    EXPECT_EQ(std::to_string(kRecords), m_data.QueryText("select count(distinct recNo) from tActionUpload;"));
    EXPECT_EQ(std::to_string(kRecords), m_data.QueryText("select count(*) from tActionUpload;"));
    // The client: every row confirmed with the number the server gave it.
    EXPECT_EQ(m_data.QueryText("select group_concat(noteNo||':'||syncNo) from (select * from tNoteUpload "
                               "order by noteNo);"),
              ClientText("select group_concat(noteNo||':'||syncNo) from (select * from tHealthNote where "
                         "syncFlag='1' order by noteNo);"));
    EXPECT_EQ(m_data.QueryText("select group_concat(recNo||':'||syncNo) from (select * from tActionUpload "
                               "order by recNo);"),
              ClientText("select group_concat(recNo||':'||syncNo) from (select * from tUserActionDataList "
                         "where syncFlag='1' order by recNo);"));
    // For the record: how often a row went out again after a kill.
    printf("%d of %d runs were killed mid-drain; %d upload requests for %d records\n", nKilledMidDrain,
           kRounds, static_cast<int>(UploadsReceived()), 2 * kRecords);
    EXPECT_GE(nKilledMidDrain, kRounds / 2);
}

} // namespace
