// The three upload operations of the script class "share" called from a
// page's script, with good and bad arguments, through to what the test
// server receives.
#include "tests/common/WaitFor.h"
#include "tests/params/ParamsFixture.h"
#include "tests/shell/ShellFixture.h"
#include "ui/share.h"

namespace {

class PageOpTest : public ParamsTest {
protected:
    void SetUp() override {
        ParamsTest::SetUp();
        ASSERT_NE(m_page.GetHwnd(), nullptr);
        ASSERT_EQ(RegisterShareScriptClass(m_page.GetVM()), 1);
        ASSERT_TRUE(Exec(L"insert into tFuncOp values('fnCount','','',0,'',0,1,-1,60,2,-1,3600,5,1,'1','',"
                         L"datetime('now','localtime'));"));
        ASSERT_EQ(1, m_pFuncOp->ReadFuncOpFromDB());
    }
    // "error" when the call raised a script error, else its result.
    std::wstring Try(const std::wstring& strCall) {
        return m_page
            .Eval(L"(function(){ try { return " + strCall + L"; } catch (e) { return 'error'; } })()")
            .ToString();
    }

    CTestPage m_page{"<html><body></body></html>"};
};

TEST_F(PageOpTest, FuncOpWithGoodAndBadArguments) {
    EXPECT_EQ(L"0", Try(L"share.FuncOp('fnCount', '首页')"));
    EXPECT_EQ(L"-1", Try(L"share.FuncOp('fnMissing', '')"));
    EXPECT_EQ(L"error", Try(L"share.FuncOp('fnCount')"));
    EXPECT_EQ(L"error", Try(L"share.FuncOp(1, 'x')"));
    ASSERT_TRUE(
        WaitFor([&] { return QueryInt(L"select totalCount from tFuncOp where funcID='fnCount';") == 1; }));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(1u, m_primary.RequestCount());
}

TEST_F(PageOpTest, HealthNoteOpWithGoodAndBadArguments) {
    AddNote(50);
    AddNote(51);
    EXPECT_EQ(L"0", Try(L"share.HealthNoteOp([{noteNo: 50, title: '早', content: '跑步', lastOpCode: '0', "
                        L"syncFlag: '0'}])"));
    // Numbers may come as texts; a never-sent note's delete stays local.
    EXPECT_EQ(L"0", Try(L"share.HealthNoteOp([{noteNo: '51', lastOpCode: '2'}])"));
    // A code that is neither new nor deleted does nothing.
    EXPECT_EQ(L"0", Try(L"share.HealthNoteOp([{noteNo: 50, lastOpCode: '1'}])"));
    EXPECT_EQ(L"error", Try(L"share.HealthNoteOp([])"));
    EXPECT_EQ(L"error", Try(L"share.HealthNoteOp({})"));
    EXPECT_EQ(L"error", Try(L"share.HealthNoteOp([5])"));
    EXPECT_EQ(L"error", Try(L"share.HealthNoteOp()"));
    ASSERT_TRUE(WaitFor([&] { return QueryInt(L"select syncNo from tHealthNote where noteNo=50;") > 0; }));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(std::vector<int>({50}), SentNumbers(COMMAND_HEALTHNOTEOP_DATA));
    EXPECT_EQ(0, QueryInt(L"select count(*) from tHealthNote where noteNo=51;"));
    std::vector<struServerRequest> sent = m_primary.Requests();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("10001", sent[0].vecFields[0]) << "the user record's number by default";
    EXPECT_EQ(WideToCodePage(L"跑步"), sent[0].vecFields[4]);
    EXPECT_EQ("1", sent[0].vecFields[7]) << "allowShareFlag's default";
}

TEST_F(PageOpTest, UserActionDataOpSendsTheUnconfirmedOnes) {
    for (int n : {1, 2, 3})
        AddAction(n);
    EXPECT_EQ(L"0", Try(L"share.UserActionDataOp([{recNo: 1, actionNo: 7, lastOpCode: '0', syncFlag: '0'}, "
                        L"{recNo: 2, syncFlag: '1'}, {recNo: 3, lastOpCode: '0', syncFlag: '0'}])"));
    EXPECT_EQ(L"0", Try(L"share.UserActionDataOp([1, 'a', null])"));
    EXPECT_EQ(L"0", Try(L"share.UserActionDataOp([])"));
    EXPECT_EQ(L"error", Try(L"share.UserActionDataOp('x')"));
    EXPECT_EQ(L"error", Try(L"share.UserActionDataOp()"));
    ASSERT_TRUE(WaitFor(
        [&] { return QueryInt(L"select count(*) from tUserActionDataList where syncFlag='1';") == 2; }));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(std::vector<int>({1, 3}), SentNumbers(COMMAND_USERACTIONOP_DATA));
    std::vector<struServerRequest> sent = m_primary.Requests();
    ASSERT_EQ(11u, sent[0].vecFields.size());
    EXPECT_EQ("7", sent[0].vecFields[3]);
    EXPECT_EQ("0", sent[1].vecFields[3]) << "actionNo's default";
}

} // namespace
