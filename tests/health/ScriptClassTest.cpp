// The catalogues' script classes, called from a page script.
#include "tests/common/ScriptPage.h"
#include "tests/health/HealthFixture.h"

namespace {

class ScriptClassTest : public HealthTest {
protected:
    void SetUp() override {
        HealthTest::SetUp();
        AddSourceTypeRow(1, L"本机", L"1", 0, 0, 1);
        AddSourceTypeRow(7, L"环境传感器", L"3", 0x1234, 0x5678, 2);
        Exec(L"insert into tHealthElementSource values ('devTemperature',7,1,3,'0','1','n','');");
        LoadAll();
        ASSERT_TRUE(m_page.Open([this](CScriptVM* pVM) {
            return m_pTypes->RegisterScriptClass(pVM) == 1 && m_pSourceTypes->RegisterScriptClass(pVM) == 1 &&
                   m_pSources->RegisterScriptClass(pVM) == 1;
        }));
    }
    void TearDown() override {
        m_page.Close();
        HealthTest::TearDown();
    }
    std::wstring Eval(const std::wstring& strCode) { return m_page.Eval(strCode).GetString(L"<no text>"); }

    CScriptPage m_page;
};

TEST_F(ScriptClassTest, ReadMethodsAnswerTheCatalogues) {
    struct {
        const wchar_t* code;
        const wchar_t* answer;
    } cases[] = {
        {L"var t = healthElementType.ReadHealthElementType(-1); t.length + ':' + t[0].healthElementType + "
         L"':' + "
         L"t[3].healthElementTypeName",
         L"6:10:室外天气"},
        {L"healthElementType.ReadHealthElementType(20)[0].dispNo + ':' + "
         L"healthElementType.ReadHealthElementType(21).length",
         L"2:0"},
        {L"var s = healthElementSourceType.ReadHealthElementSourceType(-1); s.length + ':' + s[1].sourceNo + "
         L"':' + "
         L"s[1]['interface'] + ':' + s[1].vendorID + ':' + (s[1].sourceStatus === undefined)",
         L"2:7:halvair.dll:4660:true"},
        {L"healthElementSourceType.ReadHealthElementSourceType(5).length + ''", L"0"},
        {L"var l = healthElementSource.ReadHealthElementSource(); l.length + ':' + l[0].healthElementID + "
         L"':' + "
         L"l[0].sourceStatus + ':' + l[0].lastRecNo + ':' + typeof l[0].sourceNo",
         L"1:devTemperature:-1:3:number"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.code), c.answer) << c.code;
}

TEST_F(ScriptClassTest, WrongArgumentRaisesAScriptError) {
    EXPECT_EQ(Eval(L"try { healthElementType.ReadHealthElementType('x'); 'no error' } catch (e) { 'error' }"),
              L"error");
    EXPECT_EQ(Eval(L"try { healthElementSourceType.ReadHealthElementSourceType(); 'no error' } catch (e) { "
                   L"'error' }"),
              L"error");
}

} // namespace
