// The script class "userOp" read from a page script: its 40 properties by
// name and order, their values before and after work, the type names as
// the catalogue has them now, and the pie chart's text.
#include "tests/userop/UserOpFixture.h"

#include "tests/common/ScriptPage.h"

namespace {

class ScriptClassTest : public UserOpTest {
protected:
    void SetUp() override {
        UserOpTest::SetUp();
        ASSERT_TRUE(
            m_page.Open([this](CScriptVM* pVM) { return m_pMonitor->RegisterScriptClass(pVM) == 1; }));
    }
    void TearDown() override {
        m_page.Close();
        UserOpTest::TearDown();
    }
    std::wstring Eval(const std::wstring& strCode) { return m_page.Text(strCode); }

    CScriptPage m_page;
};

TEST_F(ScriptClassTest, FortyPropertiesByNameAndOrder) {
    std::wstring strExpected = L"computerUseSecond,mskbUseSecond,browerUseSecond";
    for (int i = 1; i <= 6; ++i) {
        std::wstring n = i == 1 ? L"" : std::to_wstring(i);
        for (const wchar_t* name : {L"programFullName", L"programFileName", L"programUseSecond",
                                    L"programUsePercent", L"programUseType", L"programUseTypeName"})
            strExpected += L"," + std::wstring(name) + n;
    }
    strExpected += L",mskbOpRate";
    EXPECT_EQ(
        Eval(L"Object.keys(userOp).filter(function (k) { return typeof userOp[k] != 'function'; }).join()"),
        strExpected);
    EXPECT_EQ(
        Eval(L"Object.keys(userOp).filter(function (k) { return typeof userOp[k] != 'function'; }).length"),
        L"40");
    EXPECT_EQ(Eval(L"typeof userOp.GetLastUserOpGraphData"), L"function");
    EXPECT_EQ(Eval(L"typeof userOp.browerUseRate"), L"undefined");
}

TEST_F(ScriptClassTest, BeforeAnyWorkNumbersReadZeroAndTextsEmpty) {
    EXPECT_EQ(
        Eval(L"[userOp.computerUseSecond, userOp.mskbUseSecond, userOp.browerUseSecond, userOp.mskbOpRate, "
             L"userOp.programUseSecond6, userOp.programUseType, typeof userOp.programUseSecond].join()"),
        L"0,0,0,0,0,0,number");
    EXPECT_EQ(Eval(L"'[' + userOp.programFullName + '|' + userOp.programFileName3 + ']'"), L"[|]");
    EXPECT_EQ(Eval(L"userOp.programUseTypeName"), L"其他软件");
    EXPECT_EQ(Eval(L"'[' + userOp.GetLastUserOpGraphData() + ']'"), L"[]");
}

TEST_F(ScriptClassTest, ValuesFollowTheDayAndTheCatalogue) {
    Exec(L"insert into tApplication (appFile,appType) values ('web.exe',4);");
    NewMonitor();
    SwitchTo(L"C:\\Web\\Web.exe");
    Work(L"C:\\Web\\Web.exe", 3000);
    SwitchTo(L"C:\\Edit\\Edit.exe");
    Work(L"C:\\Edit\\Edit.exe", 1000);
    EXPECT_EQ(
        Eval(L"[userOp.computerUseSecond, userOp.mskbUseSecond, userOp.browerUseSecond, userOp.mskbOpRate]"
             L".join()"),
        L"46,4,3,9");
    EXPECT_EQ(Eval(L"[userOp.programFullName, userOp.programFileName, userOp.programUseSecond, "
                   L"userOp.programUsePercent, userOp.programUseType].join()"),
              L"c:\\web\\web.exe,web.exe,3,75,4");
    EXPECT_EQ(Eval(L"[userOp.programFullName2, userOp.programUseSecond2, userOp.programUseTypeName2].join()"),
              L"c:\\edit\\edit.exe,1,其他软件");
    EXPECT_EQ(Eval(L"'[' + userOp.programUseTypeName + ']'"), L"[]") << "type 4 is not in the catalogue yet";
    const wchar_t s = L'\x0002';
    std::wstring strReply = std::wstring(L"0") + s + L"" + s + L"7" + s + L"20120305" + s + L"180" + s +
                            L"1" + s + L"x|4|浏览器|1|" + s;
    ASSERT_EQ(m_pMonitor->BussDataProc(strReply), 0);
    EXPECT_EQ(Eval(L"userOp.programUseTypeName"), L"浏览器") << "without a new interval";
    EXPECT_EQ(Eval(L"userOp.GetLastUserOpGraphData()"), L",100,1,;") << "built at the first interval";
}

} // namespace
