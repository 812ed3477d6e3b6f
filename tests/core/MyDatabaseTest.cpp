// The database access layer: reads, the write lock, single writes, statement
// sets, serial numbers and the dictionaries.
#include "core/MyDatabase.h"
#include "core/SQLThread.h"
#include "tests/common/VirtualClock.h"
#include "tests/common/WaitFor.h"
#include "tests/core/CoreFixture.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

class MyDatabaseTest : public CFreshDatabaseTest {
protected:
    void SetUp() override {
        CFreshDatabaseTest::SetUp();
        ASSERT_EQ(m_db.Init(), 0);
    }
    CMyDatabase m_db;
};

TEST(MyDatabaseBeforeInit, WritesAndTheLockAnswerMinusOne) {
    CMyDatabase db;
    EXPECT_EQ(db.LockSqliteTable(L"page", 1000), -1);
    EXPECT_EQ(db.ExecuteSQLCommandWithReturn(L"delete from tTest;"), -1);
    EXPECT_EQ(db.InsertTableWithReturnRowID(L"insert into tTest(v) values(1);"), -1);
    EXPECT_EQ(db.ExecSQLSet({{L"delete from tTest;"}}), -1);
    EXPECT_EQ(db.ExecSQL_asyn(L"delete from tTest;"), -1);
    EXPECT_EQ(db.MakeSerialNo(5010, 1), -1);
}

TEST_F(MyDatabaseTest, SelectAppendsRowsAndFailsWithMinusOne) {
    SQLResultTable table = {{L"kept"}};
    m_db.ExecuteSQLCommandWithReturn(L"insert into tTest(v) values(?),(?);", {L"a", nullptr});
    EXPECT_EQ(m_db.SelectTableWithReturn(L"select id, v from tTest where id>=? order by id;", table, {1}), 0);
    SQLResultTable expected = {{L"kept"}, {L"1", L"a"}, {L"2", L""}};
    EXPECT_EQ(table, expected);
    EXPECT_EQ(m_db.SelectTableWithReturn(L"select nothing from tNoSuchTable;", table), -1);
    EXPECT_EQ(table.size(), 3u);
}

TEST_F(MyDatabaseTest, ReadFieldValueFieldAndRecordCount) {
    // max() of an empty table is one NULL row: 0, not the default.
    EXPECT_EQ(m_db.ReadFieldValueField(L"tTest", L"max(id)", L"", 77), 0);
    EXPECT_EQ(m_db.ReadFieldValueField(L"tTest", L"id", L"where v=?", 77, {L"none"}), 77);
    EXPECT_EQ(m_db.ReadFieldValueField(L"tNoSuchTable", L"id", L"", 77), 77);
    EXPECT_EQ(m_db.ReadRecordCount(L"tTest", L""), 0);
    m_db.ExecuteSQLCommandWithReturn(L"insert into tTest(v) values('12abc'),('x'),('x');");
    EXPECT_EQ(m_db.ReadFieldValueField(L"tTest", L"v", L"where id=1", -1), 12);
    EXPECT_EQ(m_db.ReadFieldValueField(L"tTest", L"v", L"where id=2", -1), 0);
    EXPECT_EQ(m_db.ReadRecordCount(L"tTest", L"where v=?", {L"x"}), 2);
    EXPECT_EQ(m_db.ReadRecordCount(L"tNoSuchTable", L""), -1);
}

TEST_F(MyDatabaseTest, DictionaryLookups) {
    EXPECT_EQ(m_db.GetDictWeatherName(0), L"晴");
    EXPECT_EQ(m_db.GetDictWindDirectionName(8), L"北风");
    EXPECT_EQ(m_db.GetDictSolarTermsName(24), L"冬至");
    EXPECT_EQ(m_db.GetDictWeatherName(-5), L"");
    EXPECT_EQ(m_db.GetDictLiveIndexIDName(L"' or 1=1 --"), L"");
    CppSQLite3DB db;
    db.Open(m_strDB);
    db.RunStatement(L"insert into tWeatherAreaCode values(101, '北京', '北京市'), (102, '上海', '上海市');");
    db.RunStatement(L"insert into tAreaNo values(7, '华北');");
    db.Close();
    EXPECT_EQ(m_db.GetDictAreaCodeName(102), L"上海");
    EXPECT_EQ(m_db.GetDictAreaNameByAreaCodeNo(101), L"北京市");
    EXPECT_EQ(m_db.GetDictAreaName(7), L"华北");
    EXPECT_EQ(m_db.GetDictLiveIndexIDName(L"ct"), L"穿衣指数") << "the default database names the life indexes";
    EXPECT_EQ(m_db.GetDictLiveIndexIDName(L"gm"), L"感冒指数");
}

TEST_F(MyDatabaseTest, LockTimeOutsAndRelease) {
    EXPECT_EQ(m_db.LockSqliteTable(L"page", 0), -1) << "time-out 0 fails even when free";
    ASSERT_EQ(m_db.LockSqliteTable(L"page", 1000), 0);
    EXPECT_EQ(m_db.GetLockHolder(), L"page");
    {
        CScopedVirtualClock clock;
        uint64_t nStart = clock->Tick64();
        EXPECT_EQ(m_db.LockSqliteTable(L"", -1), -1) << "not re-entrant";
        EXPECT_GE(clock->Tick64() - nStart, 30000u) << "the default time-out is 30 s";
        EXPECT_LT(clock->Tick64() - nStart, 30100u);
        EXPECT_EQ(m_db.ExecuteSQLCommandWithReturn(L"insert into tTest(v) values('no');"), -1);
        EXPECT_EQ(m_db.ExecSQLSet({{L"insert into tTest(v) values('no');"}}), -1);
    }
    EXPECT_EQ(m_db.UnLockSqliteTable(L"somebody else"), 0);
    EXPECT_EQ(m_db.LockSqliteTable(L"second", 0 + 10), 0);
    EXPECT_EQ(m_db.GetLockHolder(), L"second");
    m_db.UnLockSqliteTable(L"");
    EXPECT_EQ(m_db.GetLockHolder(), L"second") << "unlocking keeps the name";
    EXPECT_EQ(Values(), L"");
}

// A clock that some other thread runs on fast (a loop sleeping through a
// virtual clock): every reading lies a minute after the one before.
class CRacingClock : public CVirtualClock {
public:
    uint64_t Tick64() override {
        Advance(60000);
        return CVirtualClock::Tick64();
    }
};

TEST_F(MyDatabaseTest, AFreeLockIsTakenWhateverTheClockDidMeanwhile) {
    CRacingClock clock;
    SetClock(&clock);
    int nWritten = m_db.ExecuteSQLCommandWithReturn(L"insert into tTest(v) values('w');");
    SetClock(nullptr);
    EXPECT_EQ(nWritten, 1);
    EXPECT_EQ(Values(), L"w");
}

TEST_F(MyDatabaseTest, ASecondWriterWaitsForTheRelease) {
    ASSERT_EQ(m_db.LockSqliteTable(L"first", -1), 0);
    std::atomic<int> nResult{-99};
    std::thread writer(
        [&] { nResult = m_db.ExecuteSQLCommandWithReturn(L"insert into tTest(v) values('w');"); });
    Sleep(100); // the writer is polling for the lock meanwhile
    EXPECT_EQ(nResult.load(), -99);
    EXPECT_EQ(Values(), L"");
    m_db.UnLockSqliteTable(L"first");
    writer.join();
    EXPECT_EQ(nResult.load(), 1);
    EXPECT_EQ(Values(), L"w");
}

TEST_F(MyDatabaseTest, SingleWritesAnswerRowsAndIds) {
    EXPECT_EQ(m_db.InsertTableWithReturnRowID(L"insert into tTest(v) values(?);", {L"a"}), 1);
    EXPECT_EQ(m_db.InsertTableWithReturnRowID(L"insert into tTest(v) values(?);", {L"b"}), 2);
    EXPECT_EQ(m_db.InsertTableWithReturnRowID(L"insert into tTest(id, v) values(1, 'dup');"), 0);
    EXPECT_EQ(m_db.ExecuteSQLCommandWithReturn(L"update tTest set v=? where id>0;", {L"z"}), 2);
    EXPECT_EQ(m_db.ExecuteSQLCommandWithReturn(L"update tNoSuchTable set v=1;"), -1);
    EXPECT_EQ(Values(), L"z,z");
    // The lock is free again after a failure.
    EXPECT_EQ(m_db.LockSqliteTable(L"", 10), 0);
    m_db.UnLockSqliteTable(L"");
}

TEST_F(MyDatabaseTest, ExecSQLSetCommitsOrRollsBackWhole) {
    EXPECT_EQ(m_db.ExecSQLSet({}), 0);
    EXPECT_EQ(m_db.ExecSQLSet({{L"insert into tTest(v) values(?);", {L"a"}},
                               {L"insert into tTest(id, v) values(1, 'dup');"}}),
              -1);
    EXPECT_EQ(Values(), L"");
    EXPECT_EQ(m_db.ExecSQLSet({{L"insert into tTest(v) values(?);", {L"a"}},
                               {L"insert into tTest(v) values(?);", {L"b"}}}),
              0);
    EXPECT_EQ(Values(), L"a,b");
    g_Config.m_strUserDBName.clear();
    ASSERT_EQ(m_db.Init(), 0);
    EXPECT_EQ(m_db.ExecSQLSet({{L"delete from tTest;"}}), -1) << "no user database";
    EXPECT_EQ(m_db.LockSqliteTable(L"", 10), 0);
    m_db.UnLockSqliteTable(L"");
}

// A login's loading takes one path for every kind of operation: a later
// change of the configured path (the next login's, on its own thread) moves
// nothing until that login's loading takes it, and then everything moves.
TEST_F(MyDatabaseTest, EveryOperationUsesThePathOfTheLoginsLoading) {
    std::wstring strOther = m_folder.File(L"other.db");
    ASSERT_TRUE(CopyFileW(m_strDB.c_str(), strOther.c_str(), FALSE));
    auto count = [](const std::wstring& strDB) {
        CppSQLite3DB db;
        db.Open(strDB);
        CppSQLite3Query q = db.RunQuery(L"select count(*) from tTest;");
        int n = _wtoi(q.GetFieldText(0));
        q.Finalize();
        db.Close();
        return n;
    };
    g_Config.SetUserDBName(strOther);
    EXPECT_EQ(m_db.ExecuteSQLCommandWithReturn(L"insert into tTest(v) values('single');"), 1);
    EXPECT_EQ(m_db.ExecSQLSet({{L"insert into tTest(v) values('set');"}}), 0);
    EXPECT_EQ(m_db.ReadRecordCount(L"tTest", L""), 2);
    EXPECT_EQ(count(m_strDB), 2);
    EXPECT_EQ(count(strOther), 0);

    ASSERT_EQ(m_db.Init(), 0);
    EXPECT_EQ(m_db.ReadRecordCount(L"tTest", L""), 0);
    EXPECT_EQ(m_db.ExecuteSQLCommandWithReturn(L"insert into tTest(v) values('single');"), 1);
    EXPECT_EQ(m_db.ExecSQLSet({{L"insert into tTest(v) values('set');"}}), 0);
    EXPECT_EQ(count(strOther), 2);
    EXPECT_EQ(count(m_strDB), 2);
}

int StoredSerialNo(CMyDatabase& db, int nCode) {
    return db.ReadFieldValueField(L"tSerialNo", L"serialNo", L"where serialCode=?", -1, {nCode});
}

TEST_F(MyDatabaseTest, MakeSerialNoReservesConsecutiveRanges) {
    EXPECT_EQ(m_db.MakeSerialNo(5010, 10), 1);
    EXPECT_EQ(StoredSerialNo(m_db, 5010), 11);
    EXPECT_EQ(m_db.MakeSerialNo(5010, 10), 11);
    EXPECT_EQ(StoredSerialNo(m_db, 5010), 21);
    for (int nBad : {0, -1, 1001})
        EXPECT_EQ(m_db.MakeSerialNo(5010, nBad), -2) << nBad;
    EXPECT_EQ(StoredSerialNo(m_db, 5010), 21);
    EXPECT_EQ(m_db.MakeSerialNo(5010, 1000), 21);
}

TEST_F(MyDatabaseTest, MakeSerialNoOnANewCounterAndAtTheTop) {
    EXPECT_EQ(m_db.MakeSerialNo(7777, 5), 1);
    EXPECT_EQ(StoredSerialNo(m_db, 7777), 6);
    SQLResultTable table;
    m_db.SelectTableWithReturn(L"select serialName from tSerialNo where serialCode=7777;", table);
    EXPECT_EQ(table, SQLResultTable{{L""}});
    m_db.ExecuteSQLCommandWithReturn(L"update tSerialNo set serialNo=99999995 where serialCode=5020;");
    EXPECT_EQ(m_db.MakeSerialNo(5020, 4), 99999995) << "99999999 still fits";
    EXPECT_EQ(m_db.MakeSerialNo(5020, 2), 1) << "past the top the numbering starts again";
    EXPECT_EQ(StoredSerialNo(m_db, 5020), 3);
}

TEST_F(MyDatabaseTest, MakeSerialNoFailures) {
    CppSQLite3DB db;
    db.Open(m_strDB);
    db.RunStatement(L"alter table tSerialNo rename to tSerialNoGone;");
    db.Close();
    EXPECT_EQ(m_db.MakeSerialNo(5010, 1), -997);
    db.Open(m_strDB);
    db.RunStatement(L"alter table tSerialNoGone rename to tSerialNo;");
    db.RunStatement(
        L"create trigger tNoUpdate before update on tSerialNo begin select raise(abort, 'no'); end;");
    db.Close();
    EXPECT_EQ(m_db.MakeSerialNo(5010, 1), -1);
    EXPECT_EQ(StoredSerialNo(m_db, 5010), 1);
}

TEST_F(MyDatabaseTest, EightThreadsReserveDisjointRanges) {
    const int kThreads = 8, kRounds = 25;
    std::vector<std::vector<std::pair<int, int>>> ranges(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r) {
                int nCount = 1 + (t + r) % 7;
                ranges[t].push_back({m_db.MakeSerialNo(5010, nCount), nCount});
            }
        });
    for (auto& thread : threads)
        thread.join();
    std::vector<std::pair<int, int>> all;
    for (auto& list : ranges)
        all.insert(all.end(), list.begin(), list.end());
    std::sort(all.begin(), all.end());
    int nNext = 1;
    for (auto [nFirst, nCount] : all) {
        ASSERT_EQ(nFirst, nNext) << "ranges are consecutive and disjoint";
        nNext += nCount;
    }
    EXPECT_EQ(StoredSerialNo(m_db, 5010), nNext);
}

} // namespace

namespace {

TEST_F(MyDatabaseTest, SelectSQLForPages) {
    EXPECT_TRUE(m_db.SelectSQL(L"select id, v from tTest;").IsUndefined()) << "no rows: undefined";
    EXPECT_EQ(m_db.SelectSQL(L"select nothing from tNoSuchTable;"), CScriptValue(-1));
    m_db.ExecuteSQLCommandWithReturn(L"insert into tTest(v) values(?),(?);", {L"一", nullptr});
    CScriptValue rows = m_db.SelectSQL(L"select id, v as value from tTest where id>=? order by id;", {1});
    ASSERT_TRUE(rows.IsArray());
    ASSERT_EQ(rows.Length(), 2);
    EXPECT_EQ(rows.GetItem(0).GetItem(L"id"), CScriptValue(L"1"));
    EXPECT_EQ(rows.GetItem(0).GetItem(L"value"), CScriptValue(L"一"));
    EXPECT_EQ(rows.GetItem(1).GetItem(L"value"), CScriptValue(L"")) << "NULL as empty text";
    EXPECT_EQ(rows.GetItem(1).GetKey(0), L"id");
}

CScriptValue Statement(const wchar_t* szSQL, const CScriptValue& params = CScriptValue()) {
    CScriptValue item = CScriptValue::MakeMap();
    if (szSQL)
        item.SetItem(L"sql", CScriptValue(szSQL));
    if (!params.IsUndefined())
        item.SetItem(L"params", params);
    return item;
}

TEST_F(MyDatabaseTest, ExecSQLSetFromAPagesArray) {
    EXPECT_EQ(m_db.ExecSQLSetFromValue(CScriptValue::MakeArray()), 0);
    CScriptValue params = CScriptValue::MakeArray();
    params.Append(CScriptValue(L"it's"));
    params.Append(CScriptValue(2.5));
    CScriptValue list = CScriptValue::MakeArray();
    list.Append(Statement(L"insert into tTest(v) values('a');"));
    list.Append(Statement(L"insert into tTest(v) values(?),(?);", params));
    list.Append(Statement(nullptr)); // no "sql": an empty text does nothing
    EXPECT_EQ(m_db.ExecSQLSetFromValue(list), 0);
    EXPECT_EQ(Values(), L"a,it's,2.5");
    list.Append(Statement(L"insert into tNoSuchTable values(1);"));
    EXPECT_EQ(m_db.ExecSQLSetFromValue(list), -1);
    EXPECT_EQ(Values(), L"a,it's,2.5") << "the whole set rolled back";
}

} // namespace
