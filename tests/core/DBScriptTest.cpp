// The database script classes from page scripts on a temporary database:
// "nimboDb" through the database layer (reads, writes with bound values,
// statement sets, the page's write lock, answers before login) and
// "DB"/"Recordset" on a page's own connection (several statements, binding,
// result codes, rows, names, blobs, NULL, 64-bit values, closing, objects
// outliving each other, errors).
#include "core/Config.h"
#include "core/MyDatabase.h"
#include "tests/common/ProgramLog.h"
#include "tests/common/VirtualClock.h"
#include "tests/core/CoreFixture.h"
#include "tests/common/ScriptPage.h"
#include "ui/ContentLoader.h"

#include <thread>

namespace {

class DBScriptTest : public CFreshDatabaseTest {
protected:
    void SetUp() override {
        CFreshDatabaseTest::SetUp();
        CContentLoader::SetContentRoot(m_folder.Path());
        m_pSavedDatabase = g_pMyDatabase;
        g_pMyDatabase = &m_db;
        if (m_bLoggedIn)
            ASSERT_EQ(m_db.Init(), 0);
        else
            g_Config.m_strUserDBName.clear();
        ASSERT_TRUE(m_page.Open(m_db));
    }
    void TearDown() override {
        m_page.Close();
        g_pMyDatabase = m_pSavedDatabase;
        CContentLoader::SetContentRoot(L"");
        CFreshDatabaseTest::TearDown();
    }
    std::wstring Text(const std::wstring& strCode) { return m_page.Text(strCode); }
    CScriptValue Eval(const std::wstring& strCode) { return m_page.Eval(strCode); }
    std::wstring Caught(const std::wstring& strCode) {
        return Text(L"(function () { try { " + strCode +
                    L"; return 'no error'; } catch (e) { return e.message; } })()");
    }
    bool CanRename(const std::wstring& strName) {
        std::wstring strFrom = m_folder.File(strName), strTo = m_folder.File(strName + L".moved");
        if (!MoveFileW(strFrom.c_str(), strTo.c_str()))
            return false;
        return MoveFileW(strTo.c_str(), strFrom.c_str()) != FALSE;
    }

    bool m_bLoggedIn = true;
    CMyDatabase m_db;
    CMyDatabase* m_pSavedDatabase = nullptr;
    CScriptPage m_page;
};

// ---------------------------------------------------------------- nimboDb

TEST_F(DBScriptTest, SelectSQLAnswersTextsAndUndefinedWithoutRows) {
    EXPECT_TRUE(Eval(L"nimboDb.SelectSQL('select v from tTest') === undefined").GetBool());
    EXPECT_EQ(Eval(L"nimboDb.ExecSql('insert into tTest(v) values(?)', \"it's; drop table tTest\")").GetInt(),
              1);
    EXPECT_EQ(
        Text(L"var r = nimboDb.SelectSQL('select id, v, 2.5 as f, null as n, ? as p from tTest', "
             L"9007199254740993 - 1);"
             L"[r.length, typeof r[0].id, r[0].id, r[0].v, r[0].f, '[' + r[0].n + ']', r[0].p].join('|')"),
        L"1|string|1|it's; drop table tTest|2.5|[]|9007199254740992");
}

TEST_F(DBScriptTest, InvalidSQLAnswersMinusOneAndIsLogged) {
    EXPECT_EQ(Eval(L"nimboDb.SelectSQL('selec v from tTest')").GetInt(), -1);
    EXPECT_TRUE(WaitForLog(L"selec v from tTest"));
    EXPECT_EQ(Eval(L"nimboDb.ExecSql('updat tTest set v=1')").GetInt(), -1);
    EXPECT_TRUE(WaitForLog(L"updat tTest set v=1"));
}

TEST_F(DBScriptTest, ExecSqlSetRunsAnItemWithoutSqlAsAnEmptyStatement) {
    EXPECT_EQ(
        Eval(L"nimboDb.ExecSqlSet([{sql: 'insert into tTest(v) values(?)', params: ['one']}, {}])").GetInt(),
        0);
    EXPECT_EQ(Values(), L"one");
    EXPECT_EQ(Eval(L"nimboDb.ExecSqlSet([{sql: 'insert into tTest(v) values(?)', params: ['two']}, "
                   L"{sql: 'insert into tNoSuchTable values(1)'}])")
                  .GetInt(),
              -1);
    EXPECT_EQ(Eval(L"nimboDb.ExecSqlSet([{sql: 'insert into tTest(v) values(?)', params: [{}]}])").GetInt(),
              -1)
        << "a value that cannot be bound";
    EXPECT_EQ(Values(), L"one") << "the failed sets left nothing";
    EXPECT_EQ(Eval(L"nimboDb.ExecSqlSet([])").GetInt(), 0);
}

TEST_F(DBScriptTest, QueuedWritesAndCountersTakeBoundValues) {
    EXPECT_EQ(Eval(L"nimboDb.ExecSql_asyn('insert into tTest(v) values(?)', ['queued'])").GetInt(), 0);
    EXPECT_TRUE(WaitFor([&] { return Values() == L"queued"; }));
    EXPECT_EQ(Eval(L"nimboDb.MakeSerialNo(5010, 10)").GetInt(), 1);
    EXPECT_EQ(Eval(L"nimboDb.MakeSerialNo(5010, 10)").GetInt(), 11);
    EXPECT_EQ(Eval(L"nimboDb.GetDictWeatherName(-12345)").GetString(L"?"), L"");
    EXPECT_EQ(Eval(L"nimboDb._userDBName").GetString(), m_strDB);
}

TEST_F(DBScriptTest, TheLockPropertiesAroundLockAndUnlock) {
    EXPECT_EQ(
        Text(L"[nimboDb._bWriteDBLock, nimboDb.LockSqliteTable('pageA', 0), nimboDb._bWriteDBLock].join()"),
        L"false,-1,false")
        << "a time-out of 0 fails even when the lock is free";
    EXPECT_EQ(Text(L"[nimboDb.LockSqliteTable('pageA', 1000), nimboDb._bWriteDBLock, "
                   L"nimboDb._tableNameLock].join()"),
              L"0,true,pageA");
    EXPECT_EQ(
        Text(L"[nimboDb.UnLockSqliteTable('pageB'), nimboDb._bWriteDBLock, nimboDb._tableNameLock].join()"),
        L"0,false,pageA")
        << "another page's name releases it; the last holder's name stays";
}

TEST_F(DBScriptTest, APageCannotReleaseTheProgramsOwnHold) {
    ASSERT_EQ(m_db.LockSqliteTable(L"", -1), 0);
    EXPECT_EQ(Eval(L"nimboDb.UnLockSqliteTable('page')").GetInt(), 0);
    EXPECT_TRUE(m_db.IsWriteLocked());
    m_db.UnLockSqliteTable(L"");
}

TEST_F(DBScriptTest, APagesHoldEndsAfterTheLayersTimeOut) {
    CScopedVirtualClock clock;
    ASSERT_EQ(Eval(L"nimboDb.LockSqliteTable('slow page', -1)").GetInt(), 0);
    clock->Advance(CMyDatabase::kDefaultLockTimeoutMs - 1);
    EXPECT_TRUE(Eval(L"nimboDb._bWriteDBLock").GetBool());
    clock->Advance(1);
    EXPECT_FALSE(Eval(L"nimboDb._bWriteDBLock").GetBool());
    EXPECT_EQ(m_db.ExecuteSQLCommandWithReturn(L"insert into tTest(v) values(?);", {L"after"}), 1);
    EXPECT_TRUE(WaitForLog(L"the page lock [slow page] ran past"));
}

TEST_F(DBScriptTest, APagesHoldEndsWithItsEngine) {
    std::thread window([&] {
        CScriptPage page;
        ASSERT_TRUE(page.Open(m_db));
        EXPECT_EQ(page.Eval(L"nimboDb.LockSqliteTable('closing page', 1000)").GetInt(), 0);
    });
    window.join();
    EXPECT_FALSE(m_db.IsWriteLocked());
    EXPECT_EQ(Eval(L"nimboDb.LockSqliteTable('next page', 0 + 100)").GetInt(), 0);
    Eval(L"nimboDb.UnLockSqliteTable('next page')");
}

TEST_F(DBScriptTest, AWrongArgumentRaisesAScriptError) {
    struct {
        const wchar_t* szCall;
        const wchar_t* szError;
    } cases[] = {
        {L"nimboDb.ExecSql(5)", L"string expected as argument 1"},
        {L"nimboDb.SelectSQL()", L"argument 1 missing"},
        {L"nimboDb.LockSqliteTable('a', 'b')", L"integer expected as argument 2"},
        {L"nimboDb.ExecSqlSet('insert')", L"array expected as argument 1"},
        {L"nimboDb.GetDictAreaName('x')", L"integer expected as argument 1"},
        {L"nimboDb.ExecSql('insert into tTest(v) values(?)', undefined)",
         L"wrong type of SQL parameter value"},
        {L"nimboDb.ExecSql_asyn('insert into tTest(v) values(?)', {})", L"wrong type of SQL parameter value"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Caught(c.szCall), c.szError) << c.szCall;
    EXPECT_EQ(Values(), L"");
}

class DBScriptBeforeLoginTest : public DBScriptTest {
protected:
    DBScriptBeforeLoginTest() { m_bLoggedIn = false; }
};

TEST_F(DBScriptBeforeLoginTest, EveryMethodAnswersMinusOne) {
    EXPECT_EQ(Text(L"[nimboDb.LockSqliteTable('p', 100), nimboDb.UnLockSqliteTable('p'),"
                   L" nimboDb.ExecSql('insert into tTest(v) values(1)'),"
                   L" nimboDb.ExecSqlSet([{sql: 'insert into tTest(v) values(1)'}]),"
                   L" nimboDb.ExecSql_asyn('insert into tTest(v) values(1)'), nimboDb.SelectSQL('select 1'),"
                   L" nimboDb.MakeSerialNo(5010, 1)].join()"),
              L"-1,-1,-1,-1,-1,-1,-1");
    EXPECT_EQ(
        Text(
            L"'[' + nimboDb.GetDictAreaName(1) + nimboDb.GetDictLiveIndexIDName('x') + nimboDb._userDBName + "
            L"nimboDb._tableNameLock + ']' + nimboDb._bWriteDBLock"),
        L"[]false")
        << "the lookups answer their empty text";
    g_pMyDatabase = nullptr;
    EXPECT_EQ(
        Text(L"[nimboDb.LockSqliteTable('p', 100), nimboDb.UnLockSqliteTable('p'), nimboDb.ExecSql('x'),"
             L" nimboDb.ExecSqlSet([]), nimboDb.ExecSql_asyn('x'), nimboDb.SelectSQL('x'),"
             L" nimboDb.MakeSerialNo(5010, 1)].join()"),
        L"-1,-1,-1,-1,-1,-1,-1")
        << "without the database layer at all";
    EXPECT_EQ(RowCount(L"tTest"), 0);
}

// ---------------------------------------------------------------- DB and Recordset

class DBClassTest : public DBScriptTest {
protected:
    void SetUp() override {
        DBScriptTest::SetUp();
        ASSERT_EQ(Text(L"var db = DB.open('Nimbo10_test.db'); db === null ? 'null' : 'open'"), L"open");
    }
    // The error of a call and the answer it carries.
    std::wstring Failure(const std::wstring& strCode) {
        return Text(L"(function () { try { " + strCode +
                    L"; return 'no error'; } catch (e) { return e.message + ' => ' + e.result; } })()");
    }
};

TEST_F(DBClassTest, TwoInsertsInOneTextAndTheLastRowId) {
    EXPECT_EQ(
        Eval(L"db.exec(\"insert into tTest(v) values(?);  \\n\\t insert into tTest(v) values('b')\", 'a')")
            .GetInt(),
        101);
    EXPECT_EQ(Values(), L"a,b");
    EXPECT_EQ(Eval(L"db.lastInsertedID()").GetInt(),
              m_db.ReadFieldValueField(L"tTest", L"id", L"where v='b'", -1));
    EXPECT_EQ(Text(L"[DB.BUSY, DB.DONE, DB.ROW, DB.SCHEMA, DB.ERROR].join()"), L"5,101,100,17,1");
}

TEST_F(DBClassTest, BindingFlattensArraysAndKeepsKinds) {
    EXPECT_EQ(Text(L"var rs = db.exec('select ?1, ?2, ?3, typeof(?1), typeof(?2), typeof(?3), ?4, ?5', [1, "
                   L"2.5], 'x',"
                   L" [[true], null]);"
                   L"[rs[0] === 1, rs[1] === 2.5, rs[2], rs[3], rs[4], rs[5], rs[6], rs[7] === null].join()"),
              L"true,true,x,integer,real,text,1,true");
}

TEST_F(DBClassTest, ValuesThatCannotBeBoundAndWrongCounts) {
    struct {
        const wchar_t* szCall;
        const wchar_t* szFailure;
    } cases[] = {
        {L"db.exec('select ?', undefined)", L"wrong type of SQL parameter value => 1"},
        {L"db.exec('select ?', {a: 1})", L"wrong type of SQL parameter value => 1"},
        {L"db.exec('select ?', [1, function () {}])", L"wrong type of SQL parameter value => 1"},
        {L"db.exec('select ?', 1, 2)",
         L"CPPSQLITE_ERROR[1000]: Parameter count does not match the statement => 1"},
        {L"db.exec('select ?, ?', 1)",
         L"CPPSQLITE_ERROR[1000]: Parameter count does not match the statement => 1"},
        {L"db.exec('  ', 1)", L"Parameter count does not match the statement => 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Failure(c.szCall), c.szFailure) << c.szCall;
}

TEST_F(DBClassTest, ResultCodesOfTextsWithoutRows) {
    EXPECT_EQ(Eval(L"db.exec('select * from tTest where 0')").GetInt(), 101);
    EXPECT_EQ(Eval(L"db.exec('')").GetInt(), 0);
    EXPECT_EQ(Eval(L"db.exec(' ; -- only a comment\\n ;')").GetInt(), 0) << "no statement: not SQLITE_MISUSE";
    EXPECT_EQ(Text(L"var rs = db.exec('select 7; -- the end'); rs[0]"), L"7")
        << "a trailing comment keeps the rows";
    EXPECT_EQ(Text(L"db.exec('select 1; select 2 union select 3')[0]"), L"2")
        << "only the last statement's rows";
}

TEST_F(DBClassTest, WalkingPastTheLastRowClosesTheRecordset) {
    Eval(L"db.exec(\"insert into tTest(v) values('a'); insert into tTest(v) values('b')\")");
    EXPECT_EQ(Text(L"var rs = db.exec('select id, v from tTest order by id'); var seen = [];"
                   L"do { var row = []; for (var i in rs) row.push(rs[i]); seen.push(row.join(':')); } while "
                   L"(rs.next());"
                   L"seen.join('|') + '/' + rs.valid + '/' + rs.length"),
              L"1:a|2:b/false/undefined");
    EXPECT_EQ(Failure(L"rs[0]"), L"Recordset is already closed => undefined");
    EXPECT_EQ(Failure(L"rs.v"), L"Recordset is already closed => undefined");
    EXPECT_EQ(Failure(L"rs.next()"), L"Recordset is already closed => false");
    EXPECT_EQ(Failure(L"rs.name(0)"), L"Recordset is already closed => false");
    EXPECT_FALSE(Eval(L"rs.close()").GetBool());
    EXPECT_EQ(Text(L"var r2 = db.exec('select 1'); [r2.close(), r2.close(), r2.valid].join()"),
              L"true,false,false");
    EXPECT_EQ(Caught(L"new Recordset()"), L"Recordset is creatable only by DB.exec()");
}

TEST_F(DBClassTest, FieldNamesCompareExactly) {
    EXPECT_EQ(Text(L"var rs = db.exec('select 5 as Value, 6 as value'); [rs['Value'], rs.value, rs['1'], "
                   L"rs[2]].join()"),
              L"5,6,6,");
    EXPECT_EQ(Caught(L"rs['VALUE']"), L"Field with the index is not found");
}

TEST_F(DBClassTest, TheNameKindsOnAJoin) {
    Eval(L"db.exec('create table tA(aid integer, an text); create table tB(bid integer, bn text);"
         L" insert into tA values(1, \\'x\\'); insert into tB values(1, \\'y\\')')");
    EXPECT_EQ(Text(L"var rs = db.exec('select tA.an as first, tB.bn, 1 + 1 as sum from tA join tB on tA.aid "
                   L"= tB.bid');"
                   L"[rs.name(0), rs.name(0, 'logical'), rs.name(0, 'field'), rs.name(0, 'table'), "
                   L"rs.name(0, 'database'),"
                   L" rs.name(1), rs.name(1, 'table'), rs.name(2), rs.name(2, 'field') === undefined,"
                   L" rs.name(9) === undefined, rs.length].join()"),
              L"first,first,an,tA,main,bn,tB,sum,true,true,3");
    EXPECT_EQ(Failure(L"rs.name(0, 'column')"), L"Unknown type of name => false");
}

TEST_F(DBClassTest, BlobNullAndSixtyFourBitValuesRoundTrip) {
    EXPECT_EQ(Eval(L"db.exec('create table tValue(b blob, n, i integer)')").GetInt(), 101);
    EXPECT_EQ(Eval(L"db.exec('insert into tValue values(?, ?, ?)', new Uint8Array([0, 1, 255]), null, "
                   L"4294967296 * 1024)")
                  .GetInt(),
              101);
    EXPECT_EQ(
        Text(
            L"var rs = db.exec('select b, n, i, typeof(b), typeof(n), typeof(i) from tValue'); var b = rs[0];"
            L"[b.length, b[0], b[1], b[2], rs[1] === null, rs[2] === 4398046511104, rs[3], rs[4], "
            L"rs[5]].join()"),
        L"3,0,1,255,true,true,blob,null,integer");
    EXPECT_TRUE(Eval(L"db.exec('select 9007199254740993')[0] === 9007199254740992").GetBool())
        << "exact to 2^53, never wrapped";
    EXPECT_TRUE(Eval(L"db.exec('select -5000000000')[0] === -5000000000").GetBool());
    EXPECT_EQ(Eval(L"db.exec(\"insert into tTest(id, v) values(5000000000, 'big')\")").GetInt(), 101);
    EXPECT_TRUE(Eval(L"db.lastInsertedID() === 5000000000").GetBool());
    EXPECT_TRUE(Eval(L"db.exec('select 2.0, 2.5')[1] === 2.5").GetBool());
}

TEST_F(DBClassTest, ClosingTwiceAndUsingAClosedDB) {
    EXPECT_EQ(Text(L"[db.close(), db.close()].join()"), L"0,0");
    EXPECT_EQ(Caught(L"db.lastInsertedID()"), L"DB is already closed");
    EXPECT_EQ(Caught(L"db.exec('select 1')"), L"DB is already closed");
    EXPECT_TRUE(CanRename(L"Nimbo10_test.db")) << "the connection is really closed";
}

TEST_F(DBClassTest, ARecordsetOutlivingItsDB) {
    Eval(L"db.exec(\"insert into tTest(v) values('a')\")");
    EXPECT_EQ(Text(L"var rs = db.exec('select v from tTest'); var code = db.close(); code + '/' + rs.valid"),
              L"0/false");
    EXPECT_EQ(Caught(L"rs[0]"), L"DB is already closed");
    EXPECT_EQ(Caught(L"rs.next()"), L"DB is already closed");
    EXPECT_FALSE(Eval(L"rs.close()").GetBool());
    EXPECT_TRUE(CanRename(L"Nimbo10_test.db")) << "closing the DB finalised its recordset";
    EXPECT_EQ(Text(L"rs = null; db = null; Duktape.gc(); 'collected'"), L"collected");
}

TEST_F(DBClassTest, TheFinalisersCloseWhatTheScriptForgot) {
    ASSERT_TRUE(CopyFileW(m_strDB.c_str(), m_folder.File(L"other.db").c_str(), FALSE));
    EXPECT_EQ(Text(L"(function () { var d = DB.open('other.db'); var rs = d.exec('select 1 union select 2');"
                   L" return rs.valid; })()"),
              L"true");
    Eval(L"Duktape.gc(); null");
    EXPECT_TRUE(CanRename(L"other.db"));
    EXPECT_EQ(Text(L"var r2 = DB.open('other.db').exec('select 1 union select 2'); Duktape.gc();"
                   L"r2.valid + '/' + r2[0] + '/' + r2.next() + '/' + r2[0]"),
              L"true/1/true/2")
        << "a recordset keeps its connection while the DB object is collected";
    EXPECT_FALSE(CanRename(L"other.db"));
    EXPECT_FALSE(Eval(L"r2.next()").GetBool());
    EXPECT_TRUE(CanRename(L"other.db")) << "the connection went with its last recordset";
}

TEST_F(DBClassTest, SyntaxAndRuntimeErrors) {
    EXPECT_EQ(Failure(L"db.exec('selec 1')"), L"near \"selec\": syntax error => null");
    EXPECT_EQ(
        Failure(
            L"db.exec(\"insert into tTest(id, v) values(1, 'a'); insert into tTest(id, v) values(1, 'b')\")"),
        L"UNIQUE constraint failed: tTest.id => 19");
    EXPECT_EQ(Values(), L"a") << "the statement before the failing one ran";
}

TEST_F(DBClassTest, OnlyFilesInsideTheProgramFolderOpen) {
    EXPECT_EQ(
        Text(L"[DB.open('..\\\\outside.db'), DB.open('C:\\\\windows\\\\outside.db'), DB.open('')].join('|')"),
        L"||");
    EXPECT_TRUE(WaitForLog(L"DB.open refused a file outside the program folder: ..\\outside.db"));
    EXPECT_EQ(Caught(L"DB.open(5)"), L"string expected as argument 1");
}

} // namespace
