// The catalogues' script classes, called from a page script.
#include "engine/DomDocument.h"
#include "engine/ScriptVM.h"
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
        m_pVM = CScriptVM::AcquireForThread();
        ASSERT_TRUE(m_pVM);
        EXPECT_EQ(m_pTypes->RegisterScriptClass(m_pVM), 1);
        EXPECT_EQ(m_pSourceTypes->RegisterScriptClass(m_pVM), 1);
        EXPECT_EQ(m_pSources->RegisterScriptClass(m_pVM), 1);
        m_pDoc = std::make_shared<CDomDocument>();
        m_nEnv = m_pVM->CreateEnv(m_pDoc);
        ASSERT_GT(m_nEnv, 0);
    }
    void TearDown() override {
        if (m_pVM) {
            m_pVM->DestroyEnv(m_nEnv);
            m_pVM->Release();
        }
        HealthTest::TearDown();
    }
    std::wstring Eval(const std::wstring& strCode) {
        CScriptValue result;
        if (m_pVM->Eval(m_nEnv, strCode, L"test.js", &result) != NIMBO_OK)
            return L"<script error>";
        return result.GetString(L"<no text>");
    }

    CScriptVM* m_pVM = nullptr;
    std::shared_ptr<CDomDocument> m_pDoc;
    int m_nEnv = 0;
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
