// Native classes whose instances native code makes: a class method answering
// an instance, instances without a constructor, a constructor that always
// refuses, errors that carry the method's answer, the end-of-VM hook, and
// records that do not grow with instances or documents; values that must
// keep their kind across the boundary (null and undefined, integers and
// floats, bytes).
#include "engine/ScriptVM.h"
#include "engine/nimboUI.h"
#include "tests/engine/EngineHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

std::atomic<int> g_nClosed{0};
std::vector<uint64_t> g_vecEndedVMs;

struct struHandle {
    int nId;
};

std::shared_ptr<const struScriptClassDef> MakeHandleClass() {
    auto def = std::make_shared<struScriptClassDef>();
    def->strName = "Handle";
    def->vecMethods.push_back({"open", [](struScriptCall& call) {
                                   if (call.vecArgs.empty() || !call.vecArgs[0].IsInt())
                                       return CScriptValue::MakeNull();
                                   return call.ReturnInstance("Handle",
                                                              new struHandle{call.vecArgs[0].GetInt()});
                               }});
    def->vecMethods.push_back(
        {"openOther", [](struScriptCall& call) { return call.ReturnInstance("Plain", new struHandle{0}); }});
    def->vecMethods.push_back(
        {"fail", [](struScriptCall&) -> CScriptValue { throw CScriptError("failed with an answer", 101); }});
    def->vecMethods.push_back(
        {"kind", [](struScriptCall& call) {
             static const wchar_t* const kNames[] = {L"undefined", L"null",   L"bool",     L"int",
                                                     L"float",     L"string", L"array",    L"map",
                                                     L"bytes",     L"symbol", L"function", L"object"};
             return CScriptValue(call.vecArgs.empty() ? L"none" : kNames[call.vecArgs[0].GetType()]);
         }});
    def->vecMethods.push_back({"bytes", [](struScriptCall&) {
                                   const unsigned char data[] = {0, 1, 254, 255};
                                   return CScriptValue::MakeBytes(data, sizeof data);
                               }});
    def->vecMethods.push_back({"echo", [](struScriptCall& call) {
                                   return call.vecArgs.empty() ? CScriptValue() : call.vecArgs[0];
                               }});
    def->fnFinalize = [](void* p) {
        delete static_cast<struHandle*>(p);
        ++g_nClosed;
    };
    def->vecInstanceMethods.push_back({"id", [](struScriptCall& call) {
                                           return CScriptValue(static_cast<struHandle*>(call.pNative)->nId);
                                       }});
    def->fnVMEnd = [](CScriptVM* pVM) { g_vecEndedVMs.push_back(pVM->GetSerial()); };
    return def;
}

std::shared_ptr<const struScriptClassDef> MakeRefusingClass() {
    auto def = std::make_shared<struScriptClassDef>();
    def->strName = "Row";
    def->fnConstruct = [](struScriptCall&) -> void* {
        throw CScriptError("Row is creatable only by Handle");
    };
    def->fnFinalize = [](void*) {};
    return def;
}

class EngineNativeInstance : public ::testing::Test {
protected:
    void SetUp() override {
        g_nClosed = 0;
        g_vecEndedVMs.clear();
        m_pHost.reset(new CEngineHost);
        ASSERT_TRUE(m_pHost->LoadHtml("<html></html>"));
        ASSERT_EQ(SciterDefineClass(VM(), MakeHandleClass()), NIMBO_OK);
        ASSERT_EQ(SciterDefineClass(VM(), MakeRefusingClass()), NIMBO_OK);
    }
    HVM VM() const { return SciterGetVM(m_pHost->m_hWnd); }
    CScriptValue Eval(const wchar_t* szScript) { return m_pHost->Eval(szScript); }

    std::unique_ptr<CEngineHost> m_pHost;
};

TEST_F(EngineNativeInstance, AClassMethodAnswersALiveInstance) {
    EXPECT_EQ(Eval(L"var h = Handle.open(7); h.id()").GetInt(), 7);
    EXPECT_TRUE(Eval(L"Handle.open('x') === null").GetBool());
    EXPECT_TRUE(Eval(L"Object.getPrototypeOf(h) === Handle.prototype").GetBool());
    EXPECT_EQ(Eval(L"try { new Handle(); 'made' } catch (e) { 'refused' }").GetString(), L"refused")
        << "a class without a constructor has no `new`";
    EXPECT_EQ(Eval(L"var saved = Handle; Handle = null; var k = saved.open(3); k.id()").GetInt(), 3)
        << "a page replacing the class's global does not change what native code makes";
}

TEST_F(EngineNativeInstance, AnInstanceOfAClassWithoutInstancesIsRefused) {
    EXPECT_EQ(Eval(L"try { Handle.openOther(); 'made' } catch (e) { e.message }").GetString(),
              L"Plain: no instances of this class can be made");
}

TEST_F(EngineNativeInstance, TheForgottenInstancesAreFinalisedWhenCollectedAndAtTheEnd) {
    Eval(L"var keep = Handle.open(1); for (var i = 0; i < 50; i++) Handle.open(i); Duktape.gc(); null");
    EXPECT_EQ(g_nClosed.load(), 50) << "collected instances run their finaliser";
    uint64_t nSerial = VM()->GetSerial();
    m_pHost.reset();
    EXPECT_EQ(g_nClosed.load(), 51) << "the kept one goes with the VM";
    ASSERT_EQ(g_vecEndedVMs.size(), 1u);
    EXPECT_EQ(g_vecEndedVMs[0], nSerial) << "the class hears of its VM's end";
}

TEST_F(EngineNativeInstance, RecordsDoNotGrowWithInstancesOrDocuments) {
    size_t nRecords = VM()->BoundRecordCount();
    Eval(L"for (var i = 0; i < 2000; i++) Handle.open(i); Duktape.gc(); null");
    EXPECT_EQ(VM()->BoundRecordCount(), nRecords) << "instances";
    // As every window does: the one description of the process bound again.
    std::shared_ptr<const struScriptClassDef> pOnce = MakeHandleClass();
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(m_pHost->LoadHtml("<html><script>var h = Handle.open(2);</script></html>"));
        SciterDefineClass(VM(), pOnce);
    }
    EXPECT_EQ(Eval(L"h.id()").GetInt(), 2);
    EXPECT_EQ(VM()->BoundRecordCount(), nRecords + pOnce->vecMethods.size() + 2)
        << "documents and repeated bindings add none; a new description adds its members once";
}

TEST_F(EngineNativeInstance, AConstructorThatRefusesAndAnErrorWithAnAnswer) {
    EXPECT_EQ(Eval(L"try { new Row(); 'made' } catch (e) { e.message }").GetString(),
              L"Row is creatable only by Handle");
    EXPECT_EQ(Eval(L"try { Handle.fail(); 'no error' } catch (e) { e.message + '/' + e.result }").GetString(),
              L"failed with an answer/101");
    EXPECT_TRUE(Eval(L"try { Row(); } catch (e) { e.result === undefined }").GetBool())
        << "an error without an answer carries none";
}

TEST_F(EngineNativeInstance, ValuesKeepTheirKindAcrossTheBoundary) {
    struct {
        const wchar_t* szArg;
        const wchar_t* szKind;
    } cases[] = {
        {L"undefined", L"undefined"},
        {L"null", L"null"},
        {L"1", L"int"},
        {L"2.0", L"int"},
        {L"2.5", L"float"},
        {L"4294967296", L"float"},
        {L"-2147483648", L"int"},
        {L"'x'", L"string"},
        {L"new Uint8Array([1, 2])", L"bytes"},
        {L"[1, [2]]", L"array"},
        {L"({a: 1})", L"map"},
        {L"function () {}", L"function"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval((std::wstring(L"Handle.kind(") + c.szArg + L")").c_str()).GetString(), c.szKind)
            << c.szArg;
    EXPECT_EQ(Eval(L"var b = Handle.bytes(); b.length + ':' + b[0] + ',' + b[2] + ',' + b[3]").GetString(),
              L"4:0,254,255");
    EXPECT_EQ(Eval(L"Handle.kind(Handle.echo(Handle.bytes()))").GetString(), L"bytes");
    EXPECT_TRUE(Eval(L"Handle.echo(null) === null && Handle.echo(undefined) === undefined").GetBool());
    EXPECT_TRUE(Eval(L"Handle.echo(9007199254740992) === 9007199254740992").GetBool());
}

} // namespace
