// The SQL writer thread: queued statements run in order, one at a time;
// a held write lock makes them wait or be dropped; at shutdown the queue is
// drained within the grace period and later statements are refused.
#include "core/SQLThread.h"
#include "core/Halvora.h"
#include "core/MyDatabase.h"
#include "tests/common/ProgramLog.h"
#include "tests/common/VirtualClock.h"
#include "tests/common/WaitFor.h"
#include "tests/core/CoreFixture.h"

namespace {

class SQLThreadTest : public CFreshDatabaseTest {
protected:
    void SetUp() override {
        CFreshDatabaseTest::SetUp();
        ASSERT_EQ(m_db.Init(), 0);
    }
    void TearDown() override {
        g_nRunState = RUN_STATE_RUNNING;
        CFreshDatabaseTest::TearDown();
    }
    int Queue(const std::wstring& strValue) {
        return m_db.ExecSQL_asyn(L"insert into tTest(v) values(?);", {strValue});
    }
    CMyDatabase m_db;
};

TEST_F(SQLThreadTest, QueuedStatementsRunInOrder) {
    std::wstring strExpected;
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(Queue(std::to_wstring(i)), 0);
        strExpected += (i ? L"," : L"") + std::to_wstring(i);
    }
    ASSERT_TRUE(WaitFor([&] { return RowCount(L"tTest") == 40; }));
    EXPECT_EQ(Values(), strExpected);
}

TEST_F(SQLThreadTest, AQueuedStatementWaitsForTheWriteLock) {
    ASSERT_EQ(m_db.LockSqliteTable(L"page", -1), 0);
    Queue(L"late");
    Sleep(100); // the worker polls the lock meanwhile
    EXPECT_EQ(RowCount(L"tTest"), 0);
    m_db.UnLockSqliteTable(L"page");
    EXPECT_TRUE(WaitFor([&] { return Values() == L"late"; }));
}

TEST_F(SQLThreadTest, ALockHeldPastTheTimeOutDropsTheStatement) {
    ASSERT_EQ(m_db.LockSqliteTable(L"page", -1), 0);
    {
        CScopedVirtualClock clock; // the 30 s of the time-out pass at once
        Queue(L"dropped");
        EXPECT_TRUE(WaitFor([&] { return clock->Tick64() >= 1000000 + 30000; }));
        EXPECT_EQ(m_db.ExecuteSQLCommandWithReturn(L"insert into tTest(v) values('direct');"), -1);
    }
    m_db.UnLockSqliteTable(L"page");
    Queue(L"after");
    ASSERT_TRUE(WaitFor([&] { return RowCount(L"tTest") == 1; }));
    EXPECT_EQ(Values(), L"after");
}

TEST_F(SQLThreadTest, ShutdownDrainsTheQueueThenRefuses) {
    CSQLThread thread(&m_db);
    ASSERT_EQ(thread.Star(m_strDB), 0);
    EXPECT_EQ(thread.Star(m_strDB), 0) << "a second start does nothing";
    ASSERT_EQ(m_db.LockSqliteTable(L"holder", -1), 0);
    for (int i = 0; i < 5; ++i)
        thread.PostSQL({L"insert into tTest(v) values(?);", {i}});
    g_nRunState = RUN_STATE_ENDING;
    m_db.UnLockSqliteTable(L"holder");
    ASSERT_TRUE(thread.WaitForEnd(5000));
    EXPECT_EQ(Values(), L"0,1,2,3,4");
    EXPECT_EQ(thread.PostSQL({L"insert into tTest(v) values('too late');"}), -1);
    EXPECT_EQ(thread.GetQueueSize(), 0u);
}

TEST_F(SQLThreadTest, ShutdownDropsWhatTheGracePeriodCannotRun) {
    CSQLThread thread(&m_db);
    ASSERT_EQ(m_db.LockSqliteTable(L"holder", -1), 0);
    for (int i = 0; i < 3; ++i)
        thread.PostSQL({L"insert into tTest(v) values(?);", {i}});
    {
        CScopedVirtualClock clock;
        g_nRunState = RUN_STATE_ENDING;
        ASSERT_EQ(thread.Star(m_strDB), 0);
        ASSERT_TRUE(thread.WaitForEnd(5000));
    }
    m_db.UnLockSqliteTable(L"holder");
    EXPECT_EQ(thread.GetQueueSize(), 0u);
    EXPECT_EQ(RowCount(L"tTest"), 0);
}

// Every statement the thread gives up on leaves a log line that names it,
// whichever way it was dropped: the lock not had in time, the shutdown's
// grace period over, or a post after the thread ended.
TEST_F(SQLThreadTest, EachDroppedStatementIsLoggedByItsText) {
    // The day log holds earlier runs too: this run's statements carry its own mark.
    const std::wstring kRun = std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(GetTickCount64());
    auto Insert = [&kRun](const wchar_t* szWhat) {
        return L"insert into tTest(v) values('" + std::wstring(szWhat) + L" " + kRun + L"');";
    };
    ASSERT_EQ(m_db.LockSqliteTable(L"page", -1), 0);
    {
        CScopedVirtualClock clock;
        ASSERT_EQ(m_db.ExecSQL_asyn(Insert(L"no lock 1")), 0);
        ASSERT_EQ(m_db.ExecSQL_asyn(Insert(L"no lock 2")), 0);
        EXPECT_TRUE(WaitForLog(L"LockSqliteTable fail; dropped [" + Insert(L"no lock 2") + L"]"));
    }
    EXPECT_TRUE(WaitForLog(L"LockSqliteTable fail; dropped [" + Insert(L"no lock 1") + L"]"));
    m_db.UnLockSqliteTable(L"page");

    CSQLThread thread(&m_db);
    ASSERT_EQ(m_db.LockSqliteTable(L"holder", -1), 0);
    const std::wstring kLate[] = {Insert(L"late 1"), Insert(L"late 2"), Insert(L"late 3")};
    for (const std::wstring& strSQL : kLate) thread.PostSQL({strSQL});
    {
        CScopedVirtualClock clock;
        g_nRunState = RUN_STATE_ENDING;
        ASSERT_EQ(thread.Star(m_strDB), 0);
        ASSERT_TRUE(thread.WaitForEnd(5000));
    }
    m_db.UnLockSqliteTable(L"holder");
    EXPECT_EQ(thread.PostSQL({Insert(L"after the end")}), -1);
    for (const std::wstring& strSQL : kLate)
        EXPECT_TRUE(WaitForLog(L"dropped [" + strSQL + L"]")) << strSQL;
    EXPECT_TRUE(WaitForLog(L"SQL thread has ended; dropped [" + Insert(L"after the end") + L"]"));
    EXPECT_EQ(RowCount(L"tTest"), 0);
}

TEST_F(SQLThreadTest, DirectWritesOnTheCallersThread) {
    CSQLThread thread(&m_db);
    EXPECT_EQ(thread.InsertTableWithReturnRowID(L"insert into tTest(v) values(?);", {L"a"}), 1);
    EXPECT_EQ(thread.InsertTableWithReturnRowID(L"insert into tTest(id,v) values(1,'dup');"), 0);
    EXPECT_EQ(thread.ExecSQL(L"update tTest set v=?;", {L"b"}), 1);
    EXPECT_EQ(thread.GetDBPath(), m_strDB) << "the user database when no path was given";
    CSQLThread nowhere(&m_db);
    g_Config.m_strUserDBName.clear();
    EXPECT_EQ(nowhere.ExecSQL(L"update tTest set v='c';"), -1) << "no database to open";
    EXPECT_EQ(nowhere.InsertTableWithReturnRowID(L"insert into tTest(v) values('c');"), 0);
    EXPECT_EQ(Values(), L"b");
}

} // namespace
