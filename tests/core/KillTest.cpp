// The kill tests: a child process writes through the program's own code and
// reports each acknowledged write on its standard output; the parent ends it
// with TerminateProcess at a seeded random moment, then checks the files.
// The children: single rows through the database layer, or from a page
// script through "nimboDb" and a "DB" connection of its own (every
// acknowledged row survives); statement sets and serial numbers (every set
// whole or absent, no reserved number handed out twice); the first login
// (the user's database never half-copied under its name, the first-login
// work done once, and again only while its mark is missing). They run as
// their own ctest entries (core_kill_test, dbscript_kill_test); disabled in
// the main entry.
#include "core/Config.h"
#include "core/CppSQLite3DB.h"
#include "core/MyDatabase.h"
#include "core/global.h"
#include "health/HealthResources.h"
#include "server/CommProtocol.h"
#include "server/Communication.h"
#include "server/LoginHost.h"
#include "server/SyncTables.h"
#include "server/UserDatabaseFile.h"
#include "server/userInfo.h"
#include "tests/common/WaitFor.h"
#include "tests/core/CoreFixture.h"
#include "tests/common/ScriptPage.h"
#include "ui/ContentLoader.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>

namespace {

const int kSetSize = 4;

// Names this child's rows apart from every other child's: Wine hands a
// killed child's process id to the next one, so the id alone repeats.
std::wstring ChildToken() {
    static const std::wstring s_strToken = [] {
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        return std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(now.QuadPart);
    }();
    return s_strToken;
}
const int kSerialCount = 3;

bool WriteLine(const std::wstring& strLine) {
    std::string strOut(strLine.begin(), strLine.end());
    strOut += "\n";
    DWORD nWritten = 0;
    return WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), strOut.data(), static_cast<DWORD>(strOut.size()),
                     &nWritten, nullptr) != FALSE;
}

int RunRowsChild(CMyDatabase& db) {
    for (unsigned int i = 0;; ++i) {
        std::wstring strKey = L"k" + ChildToken() + L"-" + std::to_wstring(i);
        if (db.ExecuteSQLCommandWithReturn(L"insert into tTest(v) values(?);", {strKey}) != 1)
            continue;
        if (!WriteLine(strKey))
            return 3;
    }
}

// Sets of kSetSize rows named "<set>-<n>", each acknowledged as "S <set>",
// between serial reservations acknowledged as "N <first>".
int RunSetsChild(CMyDatabase& db) {
    for (unsigned int i = 0;; ++i) {
        std::wstring strSet = L"s" + ChildToken() + L"-" + std::to_wstring(i);
        SQLStatementList list;
        for (int n = 0; n < kSetSize; ++n)
            list.emplace_back(L"insert into tTest(v) values(?);",
                              SQLParams{strSet + L"-" + std::to_wstring(n)});
        if (db.ExecSQLSet(list) == 0 && !WriteLine(L"S " + strSet))
            return 3;
        int nFirst = db.MakeSerialNo(SERIAL_ELEMENT_DATA_REC_NO, kSerialCount);
        if (nFirst > 0 && !WriteLine(L"N " + std::to_wstring(nFirst)))
            return 3;
    }
}

// What the login asks of the program: the database layer on the user's
// database, and nothing shown.
class CKillLoginHost : public CLoginHost {
public:
    void ShowLoginStatus() override {}
    void HideLoginWindow() override {}
    void ShowLoadFailed() override {}
    void TellUser(const std::wstring&) override {}
    void EndProgram() override {}
    void ReloadUserConfig() override {}
    int LoadUserData() override { return g_pMyDatabase->IsInited() ? 0 : g_pMyDatabase->Init(); }
};

std::wstring KillLoginReply() {
    const wchar_t kSep = FIELD_SEPARATOR;
    std::wstring out;
    for (const wchar_t* sz :
         {L"0",         L"登录成功", L"1",         L"101010100", L"127.0.0.1", L"0", L"10001", L"demo",
          L"演示用户",  L"",         L"2012",      L"",          L"1",         L"",  L"",      L"",
          L"127.0.0.1", L"1",        L"101010100", L"A",         L"1",         L"1", L"0",     L"0",
          L"0",         L"0",        L"0",         L"0",         L"0",         L"1", L"1",     L""})
        out += std::wstring(sz) + kSep;
    return out;
}

// One program run's first login in the work folder: "R" before it starts,
// "W" when it did the first-login work, "M" once the values' reply was
// applied (which marks the work done), "E" at its end.
int RunLoginChild(const std::wstring& strWorkDir) {
    g_Config.m_strWorkDir = strWorkDir;
    g_Config.m_strDefaultDBName = strWorkDir + L"/Nimbo10.db";
    g_Config.m_strIniFile = strWorkDir + L"/Nimbo10.ini";
    CMyDatabase db;
    g_pMyDatabase = &db;
    CUserInfo user;
    g_pUserInfo = &user;
    CHealthResources resources;
    g_pHealthResources = &resources;
    CKillLoginHost host;
    SetLoginHost(&host);
    CCommunication comm;
    g_pCommunication = &comm;
    comm.m_nLoginState = LOGIN_STATE_RUNNING;
    WriteLine(L"R");
    comm.LoginBussProc(KillLoginReply(), 1);
    if (comm.m_nLoginState.load() != LOGIN_STATE_DONE)
        return 4;
    if (comm.m_bNewDB)
        WriteLine(L"W");
    // As the server's answer to the values' request arrives.
    CSyncTables().ApplyReply(COMMAND_QUEST_HEALTHELEMENTVALUE, L"-99999\x02");
    if (comm.m_bNewDB)
        WriteLine(L"M");
    WriteLine(L"E");
    ExitProcess(0); // the objects of a program run are never torn down
}

// Acknowledged keys to the parent; script errors and other engine output to
// the test's log.
void WriteLineToOutput(const wchar_t* szText) {
    std::wstring strText = szText;
    std::string strLine(strText.begin(), strText.end());
    strLine += "\n";
    DWORD nWritten = 0;
    WriteFile(GetStdHandle(strText.compare(0, 1, L"k") == 0 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE),
              strLine.data(), static_cast<DWORD>(strLine.size()), &nWritten, nullptr);
}

// A page that writes rows in turn through the layer and through a
// connection of its own, telling each acknowledged one to the parent.
const wchar_t kWritingPage[] = LR"JS(
var db = DB.open(FILE);
for (var i = 0; ; i++) {
    var key = PREFIX + i;
    var done = i % 2 === 0 ? nimboDb.ExecSql('insert into tTest(v) values(?)', key) === 1
                           : db.exec('insert into tTest(v) values(?)', key) === DB.DONE;
    if (done)
        debug(key);
}
)JS";

int RunScriptChild(CMyDatabase& db, const std::wstring& strPath) {
    size_t nCut = strPath.find_last_of(L"\\/");
    CContentLoader::SetContentRoot(strPath.substr(0, nCut));
    g_pMyDatabase = &db;
    SciterSetDebugOutput(WriteLineToOutput);
    CScriptPage page;
    if (!page.Open(db))
        return 3;
    page.Eval(L"var FILE = '" + strPath.substr(nCut + 1) + L"', PREFIX = 'k" + ChildToken() +
              L"-';" + kWritingPage);
    return 4; // the page's loop never ends by itself
}

} // namespace

int RunKillChild(const wchar_t* szMode, const wchar_t* szPath) {
    std::wstring strMode = szMode;
    if (strMode == L"login")
        return RunLoginChild(szPath);
    g_Config.m_strUserDBName = szPath;
    CMyDatabase db;
    if (db.Init() != 0)
        return 2;
    if (strMode == L"script")
        return RunScriptChild(db, szPath);
    return strMode == L"sets" ? RunSetsChild(db) : RunRowsChild(db);
}

namespace {

// One child run: started, ended by the parent (or by itself), its output.
struct struChildRun {
    bool bStarted = false;
    int nRanMs = 0; // from its first line to its end
    std::string strOutput;
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (size_t nStart = 0, nEnd; (nEnd = strOutput.find('\n', nStart)) != std::string::npos;
             nStart = nEnd + 1)
            lines.push_back(strOutput.substr(nStart, nEnd - nStart));
        return lines;
    }
    bool Has(const std::string& strLine) const {
        for (const std::string& line : Lines())
            if (line == strLine)
                return true;
        return false;
    }
};

class KillTest : public CFreshDatabaseTest {
protected:
    // Runs the child; nKillAfterMs >= 0 kills it that long after its first
    // line, else it is waited for. Every child has ended on return.
    struChildRun RunChild(const std::wstring& strMode, const std::wstring& strPath, int nKillAfterMs) {
        struChildRun run;
        SECURITY_ATTRIBUTES sa{};
        sa.nLength = sizeof sa;
        sa.bInheritHandle = TRUE;
        HANDLE hRead = nullptr, hWrite = nullptr;
        if (!CreatePipe(&hRead, &hWrite, &sa, 0))
            return run;
        SetHandleInformation(hRead, HANDLE_FLAG_INHERIT, 0);
        wchar_t szExe[MAX_PATH];
        GetModuleFileNameW(nullptr, szExe, MAX_PATH);
        std::wstring strCmd =
            L"\"" + std::wstring(szExe) + L"\" --kill-child " + strMode + L" \"" + strPath + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = hWrite;
        si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        PROCESS_INFORMATION pi{};
        BOOL bOk = CreateProcessW(nullptr, &strCmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
        CloseHandle(hWrite);
        if (!bOk) {
            CloseHandle(hRead);
            return run;
        }
        std::mutex lock;
        std::thread reader([&] {
            char buffer[4096];
            DWORD nGot = 0;
            while (ReadFile(hRead, buffer, sizeof buffer, &nGot, nullptr) && nGot > 0) {
                std::lock_guard<std::mutex> guard(lock);
                run.strOutput.append(buffer, nGot);
            }
        });
        run.bStarted = WaitFor([&] {
            std::lock_guard<std::mutex> guard(lock);
            return run.strOutput.find('\n') != std::string::npos;
        });
        ULONGLONG nStartedAt = GetTickCount64();
        if (nKillAfterMs >= 0) {
            Sleep(static_cast<DWORD>(nKillAfterMs)); // the random moment of the kill
            TerminateProcess(pi.hProcess, 9);
        } else if (WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0) {
            TerminateProcess(pi.hProcess, 9);
        }
        WaitForSingleObject(pi.hProcess, 10000);
        run.nRanMs = static_cast<int>(GetTickCount64() - nStartedAt);
        reader.join();
        CloseHandle(hRead);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        return run;
    }

    void KillRounds(const std::wstring& strMode, int nRounds);

    static std::wstring IntegrityOf(const std::wstring& strDB) {
        CppSQLite3DB db;
        db.Open(strDB);
        CppSQLite3Query check = db.RunQuery(L"pragma integrity_check;");
        std::wstring strResult = check.GetFieldText(0);
        check.Finalize();
        db.Close();
        return strResult;
    }
};

// Each round: start the child, let it write for a random moment, kill it,
// and check the file and the rows acknowledged so far.
void KillTest::KillRounds(const std::wstring& strMode, int nRounds) {
    std::mt19937 random(20261219);
    std::set<std::wstring> acked;
    for (int nRound = 0; nRound < nRounds; ++nRound) {
        struChildRun run = RunChild(strMode, m_strDB, std::uniform_int_distribution<int>(0, 150)(random));
        ASSERT_TRUE(run.bStarted) << "round " << nRound << ": the child wrote nothing";
        for (const std::string& line : run.Lines())
            acked.insert(std::wstring(line.begin(), line.end()));
        ASSERT_EQ(IntegrityOf(m_strDB), L"ok") << "round " << nRound;
        CppSQLite3DB db;
        db.Open(m_strDB);
        std::set<std::wstring> stored;
        CppSQLite3Query rows = db.RunQuery(L"select v from tTest;");
        for (; !rows.IsEof(); rows.MoveNext())
            stored.insert(rows.GetFieldText(0));
        rows.Finalize();
        for (const std::wstring& strKey : acked)
            ASSERT_EQ(stored.count(strKey), 1u) << "round " << nRound;
    }
    EXPECT_GT(acked.size(), static_cast<size_t>(nRounds));
}

TEST_F(KillTest, DISABLED_KillTestAcknowledgedRowsSurvive) {
    KillRounds(L"rows", 50);
}

TEST_F(KillTest, DISABLED_ScriptKillTestAcknowledgedRowsSurvive) {
    KillRounds(L"script", 20);
}

TEST_F(KillTest, DISABLED_KillTestStatementSetsAreWholeOrAbsentAndSerialsNeverRepeat) {
    std::mt19937 random(20261220);
    std::set<std::string> ackedSets;
    std::set<int> handedOut;
    int nMaxEnd = 0;
    for (int nRound = 0; nRound < 40; ++nRound) {
        struChildRun run = RunChild(L"sets", m_strDB, std::uniform_int_distribution<int>(0, 150)(random));
        ASSERT_TRUE(run.bStarted) << "round " << nRound;
        for (const std::string& line : run.Lines()) {
            if (line.compare(0, 2, "S ") == 0)
                ackedSets.insert(line.substr(2));
            if (line.compare(0, 2, "N ") == 0) {
                int nFirst = atoi(line.c_str() + 2);
                for (int n = nFirst; n < nFirst + kSerialCount; ++n)
                    ASSERT_TRUE(handedOut.insert(n).second) << "serial " << n << " handed out twice";
                nMaxEnd = std::max(nMaxEnd, nFirst + kSerialCount);
            }
        }
        ASSERT_EQ(IntegrityOf(m_strDB), L"ok") << "round " << nRound;
        CppSQLite3DB db;
        db.Open(m_strDB);
        std::map<std::string, int> rowsOfSet;
        CppSQLite3Query rows = db.RunQuery(L"select v from tTest;");
        for (; !rows.IsEof(); rows.MoveNext()) {
            std::wstring v = rows.GetFieldText(0);
            std::string strV(v.begin(), v.end());
            ++rowsOfSet[strV.substr(0, strV.rfind('-'))];
        }
        rows.Finalize();
        for (const auto& set : rowsOfSet)
            ASSERT_EQ(set.second, kSetSize) << "round " << nRound << ": set " << set.first << " is partial";
        for (const std::string& strSet : ackedSets)
            ASSERT_EQ(rowsOfSet.count(strSet), 1u)
                << "round " << nRound << ": acknowledged set " << strSet << " lost";
        CppSQLite3Query counter =
            db.RunQuery(L"select serialNo from tSerialNo where serialCode=?;", {SERIAL_ELEMENT_DATA_REC_NO});
        int nNext = counter.IsEof() ? 1 : static_cast<int>(wcstol(counter.GetFieldText(0), nullptr, 10));
        counter.Finalize();
        db.Close();
        ASSERT_GE(nNext, nMaxEnd) << "round " << nRound << ": the counter fell behind what was handed out";
    }
    EXPECT_GT(ackedSets.size(), 20u);
    EXPECT_GT(handedOut.size(), 20u);
}

TEST_F(KillTest, DISABLED_KillTestFirstLoginIsMadeWholeAndItsWorkDoneOnce) {
    // A work folder with a default database large enough that its copy takes
    // a while (the kill lands in it now and then).
    std::wstring strWork = m_folder.File(L"work");
    CreateDirectoryW(strWork.c_str(), nullptr);
    std::wstring strDefault = strWork + L"\\Nimbo10.db";
    ASSERT_TRUE(CopyFileW(DefaultDatabasePath().c_str(), strDefault.c_str(), FALSE));
    {
        CppSQLite3DB db;
        db.Open(strDefault);
        db.RunStatement(L"create table tPadding(b blob);");
        db.RunStatement(L"insert into tPadding values(zeroblob(24000000));");
        db.RunStatement(
            L"insert into tHealthElement (userNo, healthElementID) values (-1, 'pedoNumberOfSteps');");
        db.Close();
    }
    std::wstring strFolder = strWork + L"\\nimbo_demo";
    std::wstring strUserDB = strFolder + L"\\Nimbo10_demo.db";
    // How long a whole first login takes here: the kills land inside it.
    struChildRun whole = RunChild(L"login", strWork, -1);
    ASSERT_TRUE(whole.Has("E")) << whole.strOutput;
    int nWholeMs = std::max(whole.nRanMs, 20);
    std::mt19937 random(20261221);
    int nKilledInWork = 0, nNoFile = 0, nUnmarked = 0, nTmpLeft = 0;
    for (int nRound = 0; nRound < 30; ++nRound) {
        // A fresh first login, killed at a random moment.
        DeleteFileW(strUserDB.c_str());
        DeleteFileW((strUserDB + L".tmp").c_str());
        DeleteFileW((strUserDB + L"-journal").c_str());
        RemoveDirectoryW(strFolder.c_str());
        struChildRun killed =
            RunChild(L"login", strWork, std::uniform_int_distribution<int>(0, nWholeMs)(random));
        ASSERT_TRUE(killed.bStarted) << "round " << nRound;
        if (killed.Has("W") && !killed.Has("M"))
            ++nKilledInWork;
        std::wstring strReason;
        CUserDatabaseFile::eCheck eState = CUserDatabaseFile::Check(strUserDB, strReason);
        ASSERT_NE(eState, CUserDatabaseFile::DB_DAMAGED) << "round " << nRound << ": a half-made database";
        bool bMarked =
            eState == CUserDatabaseFile::DB_SOUND && CUserDatabaseFile::IsFirstLoginDone(strUserDB);
        nNoFile += eState == CUserDatabaseFile::DB_MISSING ? 1 : 0;
        nUnmarked += eState != CUserDatabaseFile::DB_MISSING && !bMarked ? 1 : 0;
        nTmpLeft += GetFileAttributesW((strUserDB + L".tmp").c_str()) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
        if (killed.Has("M")) {
            ASSERT_TRUE(bMarked) << "round " << nRound;
        }
        // The next start: the work again exactly when the mark is missing.
        struChildRun next = RunChild(L"login", strWork, -1);
        ASSERT_TRUE(next.Has("E")) << "round " << nRound << ": " << next.strOutput;
        EXPECT_EQ(next.Has("W"), !bMarked) << "round " << nRound;
        ASSERT_EQ(IntegrityOf(strUserDB), L"ok") << "round " << nRound;
        EXPECT_TRUE(CUserDatabaseFile::IsFirstLoginDone(strUserDB)) << "round " << nRound;
        CppSQLite3DB db;
        db.Open(strUserDB);
        CppSQLite3Query stamp = db.RunQuery(L"select min(userNo) from tHealthElement;");
        EXPECT_STREQ(stamp.GetFieldText(0), L"10001") << "round " << nRound;
        stamp.Finalize();
        db.Close();
        // And a third start does nothing of it.
        struChildRun third = RunChild(L"login", strWork, -1);
        EXPECT_FALSE(third.Has("W")) << "round " << nRound;
    }
    // Where the kills landed, for the record.
    printf("a first login took %d ms; kills: %d before the database was in place (%d mid-copy), %d with it "
           "unmarked, %d during the work\n",
           nWholeMs, nNoFile, nTmpLeft, nUnmarked, nKilledInWork);
    EXPECT_GT(nNoFile + nUnmarked, 0) << "no kill landed before the work was marked";
}

} // namespace
