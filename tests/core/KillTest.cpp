// The kill tests: a child process writes single rows and reports each
// acknowledged one on its standard output; the parent ends it with
// TerminateProcess at a seeded random moment. After every round the
// database is intact and holds every acknowledged row. The child writes
// through the database layer (core_kill_test), or from a page script through
// "nimboDb" and a "DB" connection of its own (dbscript_kill_test). Each runs
// as its own ctest entry; both are disabled in the main entry.
#include "core/Config.h"
#include "core/CppSQLite3DB.h"
#include "core/MyDatabase.h"
#include "tests/common/WaitFor.h"
#include "tests/core/CoreFixture.h"
#include "tests/core/ScriptPage.h"
#include "ui/ContentLoader.h"

#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>

int RunKillChild(const wchar_t* szDatabase) {
    g_Config.m_strUserDBName = szDatabase;
    CMyDatabase db;
    if (db.Init() != 0)
        return 2;
    HANDLE hOut = GetStdHandle(STD_OUTPUT_HANDLE);
    for (unsigned int i = 0;; ++i) {
        std::wstring strKey = L"k" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(i);
        if (db.ExecuteSQLCommandWithReturn(L"insert into tTest(v) values(?);", {strKey}) != 1)
            continue;
        std::string strLine(strKey.begin(), strKey.end());
        strLine += "\n";
        DWORD nWritten = 0;
        if (!WriteFile(hOut, strLine.data(), static_cast<DWORD>(strLine.size()), &nWritten, nullptr))
            return 3;
    }
}

namespace {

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

} // namespace

int RunScriptKillChild(const wchar_t* szDatabase) {
    std::wstring strPath = szDatabase;
    size_t nCut = strPath.find_last_of(L"\\/");
    CContentLoader::SetContentRoot(strPath.substr(0, nCut));
    g_Config.m_strUserDBName = strPath;
    CMyDatabase db;
    if (db.Init() != 0)
        return 2;
    g_pMyDatabase = &db;
    SciterSetDebugOutput(WriteLineToOutput);
    CScriptPage page;
    if (!page.Open(db))
        return 3;
    page.Eval(L"var FILE = '" + strPath.substr(nCut + 1) + L"', PREFIX = 'k" +
              std::to_wstring(GetCurrentProcessId()) + L"-';" + kWritingPage);
    return 4; // the page's loop never ends by itself
}

namespace {

class KillTest : public CFreshDatabaseTest {
protected:
    // Starts the child with its output on a pipe; answers the read end.
    bool StartChild(const wchar_t* szSwitch, PROCESS_INFORMATION& pi, HANDLE& hRead) {
        SECURITY_ATTRIBUTES sa{};
        sa.nLength = sizeof sa;
        sa.bInheritHandle = TRUE;
        HANDLE hWrite = nullptr;
        if (!CreatePipe(&hRead, &hWrite, &sa, 0))
            return false;
        SetHandleInformation(hRead, HANDLE_FLAG_INHERIT, 0);
        wchar_t szExe[MAX_PATH];
        GetModuleFileNameW(nullptr, szExe, MAX_PATH);
        std::wstring strCmd = L"\"" + std::wstring(szExe) + L"\" " + szSwitch + L" \"" + m_strDB + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = hWrite;
        si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        BOOL bOk = CreateProcessW(nullptr, &strCmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
        CloseHandle(hWrite);
        return bOk != FALSE;
    }
    void KillRounds(const wchar_t* szSwitch, int nRounds);
};

// Each round: start the child, let it write for a random moment, kill it,
// and check the file and the rows acknowledged so far.
void KillTest::KillRounds(const wchar_t* szSwitch, int nRounds) {
    std::mt19937 random(20261219);
    std::set<std::wstring> acked;
    for (int nRound = 0; nRound < nRounds; ++nRound) {
        PROCESS_INFORMATION pi{};
        HANDLE hRead = nullptr;
        ASSERT_TRUE(StartChild(szSwitch, pi, hRead)) << GetLastError();
        std::mutex lock;
        std::string strOutput;
        std::thread reader([&] {
            char buffer[4096];
            DWORD nGot = 0;
            while (ReadFile(hRead, buffer, sizeof buffer, &nGot, nullptr) && nGot > 0) {
                std::lock_guard<std::mutex> guard(lock);
                strOutput.append(buffer, nGot);
            }
        });
        bool bStarted = WaitFor([&] {
            std::lock_guard<std::mutex> guard(lock);
            return strOutput.find('\n') != std::string::npos;
        });
        // The random moment: somewhere within the next 0 to 150 ms of writes.
        Sleep(std::uniform_int_distribution<int>(0, 150)(random));
        TerminateProcess(pi.hProcess, 9);
        WaitForSingleObject(pi.hProcess, 10000);
        reader.join();
        CloseHandle(hRead);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        ASSERT_TRUE(bStarted) << "round " << nRound << ": the child wrote nothing";

        for (size_t nStart = 0, nEnd; (nEnd = strOutput.find('\n', nStart)) != std::string::npos;
             nStart = nEnd + 1)
            acked.insert(std::wstring(strOutput.begin() + nStart, strOutput.begin() + nEnd));
        CppSQLite3DB db;
        db.Open(m_strDB);
        CppSQLite3Query check = db.RunQuery(L"pragma integrity_check;");
        ASSERT_STREQ(check.GetFieldText(0), L"ok") << "round " << nRound;
        check.Finalize();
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
    KillRounds(L"--kill-child", 50);
}

TEST_F(KillTest, DISABLED_ScriptKillTestAcknowledgedRowsSurvive) {
    KillRounds(L"--script-kill-child", 20);
}

} // namespace
