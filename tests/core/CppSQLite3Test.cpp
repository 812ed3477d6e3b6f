// The SQLite wrapper: cursors, NULLs, index checks, closed connections,
// empty and double statements, bound values, schema changes, transactions
// and a database held busy by another connection.
#include "core/CppSQLite3DB.h"
#include "core/SQLTextPool.h"
#include "tests/core/CoreFixture.h"

#include <sqlite3.h>

#include <thread>
#include <vector>

namespace {

class CppSQLite3Test : public CFreshDatabaseTest {
protected:
    void SetUp() override {
        CFreshDatabaseTest::SetUp();
        m_db.Open(m_strDB);
    }
    CppSQLite3DB m_db;
};

// Runs f, which must throw; answers the exception's code and message.
template <typename F> std::pair<int, std::wstring> Thrown(F f) {
    try {
        f();
    } catch (const CppSQLite3Exception& e) {
        return {e.ErrorCode(), e.ErrorMessage()};
    }
    ADD_FAILURE() << "no exception";
    return {0, L""};
}

TEST(CppSQLite3Open, MissingFileFailsAndIsNotCreated) {
    CTempFolder folder;
    std::wstring strPath = folder.File(L"missing.db");
    CppSQLite3DB db;
    auto [nCode, strMsg] = Thrown([&] { db.Open(strPath); });
    EXPECT_EQ(nCode, SQLITE_CANTOPEN);
    EXPECT_EQ(strMsg.rfind(L"SQLITE_CANTOPEN[14]: ", 0), 0u) << strMsg;
    EXPECT_EQ(GetFileAttributesW(strPath.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(Thrown([&] { db.Open(L""); }).first, SQLITE_CANTOPEN);
}

TEST(CppSQLite3Exception, CodeNamesAndMessage) {
    const struct {
        int nCode;
        const wchar_t* szName;
    } kCases[] = {{0, L"SQLITE_OK"},          {5, L"SQLITE_BUSY"},    {17, L"SQLITE_SCHEMA"},
                  {25, L"SQLITE_RANGE"},      {100, L"SQLITE_ROW"},   {101, L"SQLITE_DONE"},
                  {1000, L"CPPSQLITE_ERROR"}, {26, L"UNKNOWN_ERROR"}, {-1, L"UNKNOWN_ERROR"}};
    for (const auto& c : kCases)
        EXPECT_STREQ(CppSQLite3Exception::ErrorCodeName(c.nCode), c.szName) << c.nCode;
    CppSQLite3Exception e(19, L"UNIQUE constraint failed");
    CppSQLite3Exception copy = e;
    EXPECT_STREQ(copy.ErrorMessage(), L"SQLITE_CONSTRAINT[19]: UNIQUE constraint failed");
    EXPECT_STREQ(CppSQLite3Exception(1000, nullptr).ErrorMessage(), L"CPPSQLITE_ERROR[1000]: ");
}

TEST_F(CppSQLite3Test, SelectWithoutRowsIsAtEndAtOnce) {
    CppSQLite3Query q = m_db.RunQuery(L"select id, v from tTest;");
    EXPECT_TRUE(q.IsEof());
    EXPECT_EQ(q.ColumnCount(), 2);
    EXPECT_STREQ(q.ColumnName(1), L"v");
}

TEST_F(CppSQLite3Test, RowsNullsAndColumnTypes) {
    m_db.RunStatement(L"insert into tTest(v) values(?),(?),(?);", {L"一", nullptr, 3});
    CppSQLite3Query q = m_db.RunQuery(L"select v from tTest order by id;");
    ASSERT_FALSE(q.IsEof());
    EXPECT_EQ(q.ColumnType(0), SQLITE_TEXT);
    EXPECT_STREQ(q.GetFieldText(0), L"一");
    EXPECT_EQ(q.MoveNext(), SQLITE_ROW);
    EXPECT_TRUE(q.IsNull(0));
    EXPECT_STREQ(q.GetFieldText(0), L"");
    EXPECT_EQ(q.MoveNext(), SQLITE_ROW);
    EXPECT_EQ(q.ColumnType(0), SQLITE_TEXT) << "the text column's affinity";
    EXPECT_STREQ(q.GetFieldText(0), L"3");
    EXPECT_EQ(q.MoveNext(), SQLITE_DONE);
    EXPECT_TRUE(q.IsEof());
    q.Finalize();
    EXPECT_EQ(Thrown([&] { q.MoveNext(); }).second, L"CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
    CppSQLite3Query typed = m_db.RunQuery(L"select ?, ?;", {3, 2.5});
    EXPECT_EQ(typed.ColumnType(0), SQLITE_INTEGER);
    EXPECT_EQ(typed.ColumnType(1), SQLITE_FLOAT);
    EXPECT_STREQ(typed.GetFieldText(1), L"2.5");
}

TEST_F(CppSQLite3Test, FieldIndexOutsideTheColumnsThrows) {
    CppSQLite3Query q = m_db.RunQuery(L"select 1, 2;");
    for (int n : {-1, 2}) {
        auto [nCode, strMsg] = Thrown([&] { q.GetFieldText(n); });
        EXPECT_EQ(nCode, CPPSQLITE_ERROR);
        EXPECT_EQ(strMsg, L"CPPSQLITE_ERROR[1000]: Invalid field index requested");
        EXPECT_EQ(Thrown([&] { q.ColumnName(n); }).first, CPPSQLITE_ERROR);
    }
    CppSQLite3Query empty;
    EXPECT_TRUE(empty.IsEof());
    EXPECT_EQ(Thrown([&] { empty.GetFieldText(0); }).second,
              L"CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
}

TEST_F(CppSQLite3Test, ClosedConnectionThrowsDatabaseNotOpen) {
    m_db.Close();
    m_db.Close(); // closing twice is nothing
    const std::wstring kNotOpen = L"CPPSQLITE_ERROR[1000]: Database not open";
    EXPECT_EQ(Thrown([&] { m_db.RunQuery(L"select 1;"); }).second, kNotOpen);
    EXPECT_EQ(Thrown([&] { m_db.RunStatement(L"delete from tTest;"); }).second, kNotOpen);
    EXPECT_EQ(Thrown([&] { m_db.LastInsertRowId(); }).second, kNotOpen);
}

TEST_F(CppSQLite3Test, ChangedRowCounts) {
    EXPECT_EQ(m_db.RunStatement(L"insert into tTest(v) values('a'),('b'),('c');"), 3);
    EXPECT_EQ(m_db.LastInsertRowId(), 3);
    EXPECT_EQ(m_db.RunStatement(L"update tTest set v='x' where id>?;", {1}), 2);
    // Statements that change no rows answer 0, not the last insert's count.
    EXPECT_EQ(m_db.RunStatement(L"create table tOther(a);"), 0);
    EXPECT_EQ(m_db.RunStatement(L"update tTest set v='y' where id=99;"), 0);
    EXPECT_EQ(m_db.RunStatement(L"select * from tTest;"), 0);
}

TEST_F(CppSQLite3Test, EmptyAndCommentOnlyTextsDoNothing) {
    for (const wchar_t* sz : {L"", L"   ", L"-- nothing", L"/* nothing */ ;"}) {
        EXPECT_EQ(m_db.RunStatement(sz), 0) << sz;
        EXPECT_TRUE(m_db.RunQuery(sz).IsEof()) << sz;
    }
    EXPECT_EQ(m_db.RunStatement(L"insert into tTest(v) values('a'); -- done"), 1);
}

TEST_F(CppSQLite3Test, ASecondStatementInOneTextIsRefused) {
    auto [nCode, strMsg] =
        Thrown([&] { m_db.RunStatement(L"insert into tTest(v) values('a'); delete from tTest;"); });
    EXPECT_EQ(nCode, CPPSQLITE_ERROR);
    EXPECT_EQ(Values(), L"");
}

TEST_F(CppSQLite3Test, BoundValuesNeverBecomeSQL) {
    const std::wstring kHostile = L"x'); drop table tTest; --";
    EXPECT_EQ(m_db.RunStatement(L"insert into tTest(v) values(?);", {kHostile}), 1);
    EXPECT_EQ(Values(), kHostile);
    EXPECT_EQ(Thrown([&] { m_db.RunStatement(L"insert into tTest(v) values(?);", {}); }).first,
              CPPSQLITE_ERROR);
    EXPECT_EQ(Thrown([&] {
                  m_db.RunStatement(L"insert into tTest(v) values(?);", {1, 2});
              }).first,
              CPPSQLITE_ERROR);
    m_db.RunStatement(L"insert into tTest(v) values(?);", {2.5});
    EXPECT_EQ(Values(), kHostile + L",2.5");
}

TEST_F(CppSQLite3Test, ErrorsCarryTheirCodes) {
    EXPECT_EQ(Thrown([&] { m_db.RunStatement(L"insert into tNoSuchTable values(1);"); }).first, SQLITE_ERROR);
    m_db.RunStatement(L"insert into tTest(id, v) values(1, 'a');");
    EXPECT_EQ(Thrown([&] { m_db.RunStatement(L"insert into tTest(id, v) values(1, 'b');"); }).first,
              SQLITE_CONSTRAINT);
}

TEST_F(CppSQLite3Test, ASchemaChangeByAnotherConnectionIsPickedUp) {
    EXPECT_TRUE(m_db.RunQuery(L"select v from tTest;").IsEof()); // schema now cached
    CppSQLite3DB other;
    other.Open(m_strDB);
    other.RunStatement(L"alter table tTest add column w text default 'new';");
    other.RunStatement(L"insert into tTest(v) values('a');");
    other.Close();
    CppSQLite3Query q = m_db.RunQuery(L"select w from tTest;");
    ASSERT_FALSE(q.IsEof());
    EXPECT_STREQ(q.GetFieldText(0), L"new");
}

TEST_F(CppSQLite3Test, TransactionWithAFailingThirdStatementAppliesNothing) {
    std::wstring strFailure;
    SQLStatementList list = {{L"insert into tTest(v) values(?);", {L"a"}},
                             {L"insert into tTest(v) values(?);", {L"b"}},
                             {L"insert into tNoSuchTable values(1);"},
                             {L"insert into tTest(v) values(?);", {L"d"}}};
    EXPECT_EQ(m_db.RunTransaction(list, &strFailure), -1);
    EXPECT_NE(strFailure.find(L"tNoSuchTable"), std::wstring::npos) << strFailure;
    EXPECT_EQ(Values(), L"");
    list.erase(list.begin() + 2);
    EXPECT_EQ(m_db.RunTransaction(list), 0);
    EXPECT_EQ(Values(), L"a,b,d");
}

// The texts take turns among more than the transaction keeps prepared;
// some statements share one text, others carry an equal copy of it: each
// runs its own text with its own values, in the set's order.
// A parameter list keeps its first values inside itself and moves them to
// the heap when it grows: every length on either side of that, built by
// push_back, inserted in the middle and copied, binds its values in order.
TEST_F(CppSQLite3Test, ParameterListsOfEveryLengthBindInOrder) {
    const CSQLText shared = L"shared";
    for (size_t nLength = 1; nLength <= 2 * CSQLParams::INLINE_VALUES + 1; ++nLength) {
        SQLParams params;
        std::vector<std::wstring> expected;
        for (size_t i = 0; i < nLength; ++i) {
            std::wstring strLong(12, static_cast<wchar_t>(L'a' + i));
            if (i % 3 == 0)
                params.push_back(CSQLValue(shared));
            else if (i % 3 == 1)
                params.emplace_back(strLong);
            else
                params.push_back(static_cast<int>(i));
            expected.push_back(i % 3 == 0 ? L"shared" : i % 3 == 1 ? strLong : std::to_wstring(i));
        }
        params.insert(params.begin() + nLength / 2, {CSQLValue(L"mid")});
        expected.insert(expected.begin() + nLength / 2, L"mid");
        std::wstring strSQL = L"select ?", strWant;
        for (size_t i = 1; i < expected.size(); ++i)
            strSQL += L"||'/'||?";
        for (const std::wstring& str : expected)
            strWant += (strWant.empty() ? L"" : L"/") + str;
        const SQLParams copy = params;
        ASSERT_EQ(copy.size(), expected.size());
        CppSQLite3Query q = m_db.RunQuery(strSQL + L";", copy);
        EXPECT_STREQ(q.GetFieldText(0), strWant.c_str()) << nLength;
    }
}

// A value holds a short text inside itself and a longer one, a shared text
// or a blob on the heap: each kind, and texts of every length on both sides
// of that limit, binds what it was given after being copied, assigned over a
// value of another kind and moved (which leaves the source NULL). An empty
// text is not NULL.
TEST_F(CppSQLite3Test, ValuesOfEveryKindBindTheirOwnContentAfterCopiesAndMoves) {
    struct struCase {
        CSQLValue value;
        std::wstring strWant;
    };
    std::vector<struCase> cases = {
        {CSQLValue(), L"null:NULL"},
        {CSQLValue(-7), L"integer:-7"},
        {CSQLValue(1LL << 40), L"integer:1099511627776"},
        {CSQLValue(2.5), L"real:2.5"},
        {CSQLValue(static_cast<const wchar_t*>(nullptr)), L"null:NULL"},
        {CSQLValue(L"室内温度室内温度室内温度室内温度"), L"text:'室内温度室内温度室内温度室内温度'"},
        {CSQLValue(CSQLText(L"a shared statement text")), L"text:'a shared statement text'"},
        {CSQLValue::Blob(std::string("\x01\x00\xff", 3)), L"blob:X'0100FF'"},
    };
    for (size_t nLength = 0; nLength <= 20; ++nLength) {
        std::wstring strText;
        for (size_t i = 0; i < nLength; ++i)
            strText += static_cast<wchar_t>(L'a' + i);
        cases.push_back({CSQLValue(strText), L"text:'" + strText + L"'"});
        cases.push_back({CSQLValue(strText.c_str()), L"text:'" + strText + L"'"});
    }
    auto Bound = [&](const CSQLValue& value) {
        CppSQLite3Query q = m_db.RunQuery(L"select typeof(?1)||':'||quote(?1);", {value});
        return std::wstring(q.GetFieldText(0));
    };
    const CSQLValue other(std::wstring(20, L'z'));
    for (const auto& c : cases) {
        EXPECT_EQ(Bound(c.value), c.strWant);
        CSQLValue copy(c.value);
        CSQLValue assigned(other);
        assigned = copy;
        CSQLValue moved(std::move(copy));
        CSQLValue moveAssigned(3);
        moveAssigned = std::move(assigned);
        EXPECT_EQ(Bound(moved), c.strWant);
        EXPECT_EQ(Bound(moveAssigned), c.strWant);
        EXPECT_EQ(Bound(copy), L"null:NULL") << c.strWant;
        EXPECT_EQ(Bound(c.value), c.strWant) << "the original keeps its content";
    }
    EXPECT_EQ(Bound(other), L"text:'" + std::wstring(20, L'z') + L"'");
}

// A pool gives every statement of a set the text it asked for: long texts
// that differ only at their end, repeated ones and short ones.
TEST_F(CppSQLite3Test, PooledTextsBindEachStatementsOwnText) {
    CSQLTextPool texts;
    SQLStatementList list;
    std::wstring strExpected;
    for (int i = 0; i < 12; ++i) {
        std::wstring strText = i % 3 == 2 ? std::to_wstring(i) : L"healthElement" + std::to_wstring(i % 4);
        list.emplace_back(L"insert into tTest(v) values(?);", SQLParams{texts.Value(strText)});
        strExpected += (strExpected.empty() ? L"" : L",") + strText;
    }
    EXPECT_EQ(m_db.RunTransaction(list), 0);
    EXPECT_EQ(Values(), strExpected);
}

TEST_F(CppSQLite3Test, ASetWhoseTextsTakeTurnsRunsEachStatementWithItsOwnValues) {
    const CSQLText shared = L"insert into tTest(v) values(?);";
    const wchar_t* const kOthers[] = {
        L"insert into tTest(v) values(?);", L"insert into tTest(v) values('a' || ?);",
        L"insert into tTest(v) values('b' || ?);", L"insert into tTest(v) values('c' || ?);",
        L"insert into tTest(v) values('d' || ?);"};
    const wchar_t* const kPrefixes[] = {L"", L"a", L"b", L"c", L"d"};
    SQLStatementList list;
    std::wstring strExpected;
    for (int i = 0; i < 24; ++i) {
        std::wstring strValue = std::to_wstring(i);
        int nText = i % 6 - 1; // -1: the shared text
        if (nText < 0)
            list.emplace_back(shared, SQLParams{strValue});
        else
            list.emplace_back(kOthers[nText], SQLParams{strValue});
        strExpected +=
            (strExpected.empty() ? L"" : L",") + std::wstring(nText < 0 ? L"" : kPrefixes[nText]) + strValue;
    }
    EXPECT_EQ(m_db.RunTransaction(list), 0);
    EXPECT_EQ(Values(), strExpected);
}

TEST_F(CppSQLite3Test, TransactionRollsBackWhenARowCountDiffers) {
    m_db.RunStatement(L"insert into tTest(v) values('a');");
    SQLStatementList list = {{L"insert into tTest(v) values('b');", {}, 1},
                             {L"update tTest set v='z' where v=?;", {L"missing"}, 1}};
    EXPECT_EQ(m_db.RunTransaction(list), -1);
    EXPECT_EQ(Values(), L"a");
    EXPECT_EQ(m_db.RunTransaction({}), 0);
}

// Another connection holds the file for longer than the busy handler waits:
// a write and a transaction both fail (neither is reported as done).
TEST_F(CppSQLite3Test, ABusyDatabaseFailsAfterAboutTenSeconds) {
    CppSQLite3DB holder;
    holder.Open(m_strDB);
    holder.RunStatement(L"begin exclusive transaction;");
    int nStatementCode = 0, nTransaction = 0;
    ULONGLONG nStart = GetTickCount64();
    std::thread other([&] {
        CppSQLite3DB db;
        db.Open(m_strDB);
        nTransaction = db.RunTransaction({{L"insert into tTest(v) values('t');"}});
    });
    try {
        m_db.RunStatement(L"insert into tTest(v) values('s');");
    } catch (const CppSQLite3Exception& e) {
        nStatementCode = e.ErrorCode();
    }
    other.join();
    ULONGLONG nElapsed = GetTickCount64() - nStart;
    holder.RunStatement(L"rollback transaction;");
    EXPECT_EQ(nStatementCode, SQLITE_BUSY);
    EXPECT_EQ(nTransaction, -1);
    EXPECT_GE(nElapsed, 9000u);
    EXPECT_EQ(Values(), L"");
}

TEST_F(CppSQLite3Test, MovedQueryOwnsTheStatement) {
    m_db.RunStatement(L"insert into tTest(v) values('a'),('b');");
    CppSQLite3Query q;
    q = m_db.RunQuery(L"select v from tTest order by id;");
    CppSQLite3Query moved = std::move(q);
    EXPECT_TRUE(q.IsEof());
    EXPECT_STREQ(moved.GetFieldText(0), L"a");
    moved.MoveNext();
    EXPECT_STREQ(moved.GetFieldText(0), L"b");
    moved.Finalize();
    m_db.Close(); // succeeds: no statement is left open
    EXPECT_FALSE(m_db.IsOpen());
}

} // namespace
