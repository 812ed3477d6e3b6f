// The function-use counters: the range a use falls in (each range's ends,
// an empty or unreadable last use), the page's use against the test server
// (counted in the table, the user's new record stored without its
// password), and the reply's result codes.
#include "tests/common/ProgramLog.h"
#include "tests/common/WaitFor.h"
#include "tests/params/ParamsFixture.h"

#include <regex>

namespace {

struFuncOp Ranged(const std::wstring& strLastOpTime) {
    struFuncOp r;
    r.funcID = L"fn";
    r.lastOpTime = strLastOpTime;
    r.rangeSecond1 = 10;
    r.rangeValue1 = 1;
    r.rangeOp1 = 11;
    r.rangeSecond2 = 60;
    r.rangeValue2 = 2;
    r.rangeOp2 = 12;
    r.rangeSecond3 = 3600;
    r.rangeValue3 = 3;
    r.rangeOp3 = 13;
    return r;
}

TEST(FuncOpRange, EachRangesEndsAndAnUnknownLastUse) {
    const struct {
        const wchar_t* szLast;
        const wchar_t* szNow;
        int nRange;
    } cases[] = {
        {L"2012-03-04 09:00:00", L"2012-03-04 09:00:09", 0}, // below the first range's start
        {L"2012-03-04 09:00:00", L"2012-03-04 09:00:10", 1}, // its start
        {L"2012-03-04 09:00:00", L"2012-03-04 09:01:00", 1}, // its end (60 s)
        {L"2012-03-04 09:00:00", L"2012-03-04 09:01:01", 2},
        {L"2012-03-04 09:00:00", L"2012-03-04 10:00:00", 2}, // the second range's end (3600 s)
        {L"2012-03-04 09:00:00", L"2012-03-04 10:00:01", 3},
        {L"2012-03-04 09:00:00", L"2012-03-05 09:00:00", 3},
        {L"2012-03-04 09:00:00", L"2012-03-04 08:59:59", 0}, // a last use in the future
        {L"", L"2012-03-04 09:00:00", 3},                    // never counted
        {L"gestern", L"2012-03-04 09:00:00", 3},             // unreadable
    };
    for (const auto& c : cases) {
        int nValue = -7, nOp = -7;
        int nRange = SelectFuncOpRange(Ranged(c.szLast), c.szNow, nValue, nOp);
        std::string strCase = WideToCodePage(std::wstring(c.szLast) + L" -> " + c.szNow, CP_UTF8);
        EXPECT_EQ(c.nRange, nRange) << strCase;
        EXPECT_EQ(c.nRange == 0 ? -7 : c.nRange, nValue) << strCase;
        EXPECT_EQ(c.nRange == 0 ? -7 : 10 + c.nRange, nOp) << strCase;
    }
}

class FuncOpTest : public ParamsTest {
protected:
    void SetUp() override {
        ParamsTest::SetUp();
        // fnCount: every use counts (range 3 op 1, value 5); fnSilent: ops below 0.
        ASSERT_TRUE(
            Exec(L"insert into tFuncOp values('fnCount','计数','',0,'',10,1,-1,60,2,-1,3600,5,1,'1','',"
                 L"datetime('now','localtime'));"));
        ASSERT_TRUE(Exec(L"insert into tFuncOp values('fnSilent','','',0,'',0,1,-1,60,2,-1,3600,5,-1,'1','',"
                         L"datetime('now','localtime'));"));
        ASSERT_TRUE(Exec(L"insert into tFuncOp values('fnOff','','',0,'',0,1,1,60,2,1,3600,5,1,'0','',"
                         L"datetime('now','localtime'));"));
        ASSERT_EQ(1, m_pFuncOp->ReadFuncOpFromDB());
    }
    // A function-use reply with the given code, funcID and the user's record
    // (25 fields, without lastPluseTime).
    static std::wstring FuncReply(int nCode, const std::wstring& strFuncID, int nGroupNo, int nMessNo,
                                  int nSyncNo, const std::wstring& strPass = L"") {
        return Reply({std::to_wstring(nCode),
                      L"ok",
                      strFuncID,
                      L"5",
                      L"1",
                      std::to_wstring(kUserNo),
                      L"demo",
                      L"演示用户",
                      strPass,
                      L"2012",
                      L"",
                      L"1",
                      L"",
                      L"",
                      L"127.0.0.1",
                      L"1",
                      L"101010100",
                      L"A",
                      std::to_wstring(nGroupNo),
                      L"1",
                      std::to_wstring(nMessNo),
                      L"8",
                      L"0",
                      L"40",
                      L"0",
                      L"0",
                      L"0",
                      std::to_wstring(nSyncNo),
                      L"1",
                      L""});
    }
};

TEST_F(FuncOpTest, OnlyActiveFunctionsAreHeld) {
    struFuncOp record;
    EXPECT_TRUE(m_pFuncOp->FindFuncOp(L"fnCount", record));
    EXPECT_EQ(L"计数", record.funcName);
    EXPECT_EQ(5, record.rangeValue3);
    EXPECT_FALSE(m_pFuncOp->FindFuncOp(L"fnOff", record));
    EXPECT_EQ(-1, m_pComm->FuncOp(L"fnOff", L""));
    EXPECT_EQ(-1, m_pComm->FuncOp(L"missing", L""));
}

// A use of a function never counted falls in range 3: the server hears of
// it, counts it and answers the user's record with the points it earned.
TEST_F(FuncOpTest, APageUseIsCountedAndBringsTheUsersNewRecord) {
    EXPECT_EQ(0, m_pComm->FuncOp(L"fnCount", L"用了"));
    ASSERT_TRUE(
        WaitFor([&] { return QueryInt(L"select totalCount from tFuncOp where funcID='fnCount';") == 1; }));
    ASSERT_TRUE(WaitIdle());
    std::vector<struServerRequest> sent = m_primary.Requests();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(COMMAND_FUNCOP_DATA, sent[0].nCommand);
    EXPECT_EQ(std::vector<std::string>({"10001", "fnCount", "5", "1", WideToCodePage(L"用了")}),
              sent[0].vecFields);
    std::wstring strLast = Query(L"select lastOpTime from tFuncOp where funcID='fnCount';");
    EXPECT_TRUE(std::regex_match(strLast, std::wregex(L"\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}")));
    struFuncOp record;
    ASSERT_TRUE(m_pFuncOp->FindFuncOp(L"fnCount", record));
    EXPECT_EQ(strLast, record.lastOpTime);
    EXPECT_EQ(0, record.totalCount) << "the count in memory stays as loaded";
    // The demo account earned 5 points, its record went to version 2.
    EXPECT_EQ(5, m_pUser->GetUserInfo().pointNo);
    EXPECT_EQ(2, m_pUser->GetUserInfo().syncNo);
    EXPECT_EQ(5, QueryInt(L"select pointNo from tUser;"));
}

TEST_F(FuncOpTest, AFunctionWhoseRangeHasNoOpSendsNothing) {
    EXPECT_EQ(0, m_pComm->FuncOp(L"fnSilent", L""));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(0u, m_primary.RequestCount());
}

TEST_F(FuncOpTest, AReplyCodeOtherThanZeroIsAnsweredAndChangesNothing) {
    EXPECT_EQ(5, m_pFuncOp->BussDataProc(FuncReply(5, L"fnCount", 3, 4, 9)));
    EXPECT_EQ(-2, m_pFuncOp->BussDataProc(FuncReply(-2, L"fnCount", 3, 4, 9)));
    EXPECT_EQ(0, QueryInt(L"select totalCount from tFuncOp where funcID='fnCount';"));
    EXPECT_EQ(1, m_pUser->GetUserInfo().syncNo);
    EXPECT_EQ(1, QueryInt(L"select userGroupNo from tUser;"));
}

TEST_F(FuncOpTest, TheSameUserVersionCountsTheUseAndLeavesTheUserAlone) {
    EXPECT_EQ(1, m_pFuncOp->BussDataProc(FuncReply(0, L"fnCount", 3, 4, 1)));
    EXPECT_EQ(1, QueryInt(L"select totalCount from tFuncOp where funcID='fnCount';"));
    EXPECT_EQ(1, m_pUser->GetUserInfo().userGroupNo);
    EXPECT_EQ(1, QueryInt(L"select userGroupNo from tUser;"));
}

TEST_F(FuncOpTest, ANewUserRecordReachesTheTableAndTheRecordButNeverThePassword) {
    ASSERT_TRUE(Exec(L"update tUser set userPass='old';"));
    EXPECT_EQ(1, m_pFuncOp->BussDataProc(FuncReply(0, L"fnCount", 3, 4, 6, L"secret")));
    struUserInfo user = m_pUser->GetUserInfo();
    EXPECT_EQ(3, user.userGroupNo);
    EXPECT_EQ(4, user.userMessNo);
    EXPECT_EQ(6, user.syncNo);
    EXPECT_EQ(8, user.experienceNo);
    EXPECT_EQ(40, user.pointNo);
    EXPECT_EQ(L"", user.userPass) << "as it was in memory";
    EXPECT_EQ(L"", Query(L"select userPass from tUser;"));
    EXPECT_EQ(3, QueryInt(L"select userGroupNo from tUser;"));
    EXPECT_EQ(40, QueryInt(L"select pointNo from tUser;"));
}

// A function the map does not hold is counted in the table all the same,
// answers -1 and leaves the user record alone; the record's update runs
// also when the counting found no row.
TEST_F(FuncOpTest, UnheldAndUnknownFunctions) {
    EXPECT_EQ(-1, m_pFuncOp->BussDataProc(FuncReply(0, L"fnOff", 3, 4, 6)));
    EXPECT_EQ(1, QueryInt(L"select totalCount from tFuncOp where funcID='fnOff';"));
    EXPECT_EQ(1, m_pUser->GetUserInfo().syncNo);
    EXPECT_EQ(1, m_pFuncOp->BussDataProc(FuncReply(0, L"nowhere", 3, 4, 6)));
    EXPECT_EQ(6, m_pUser->GetUserInfo().syncNo);
}

} // namespace
