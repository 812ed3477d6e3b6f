// Native classes on a VM: methods, read-only properties and constants of a
// static class; instances with a native pointer, a constructor that may
// refuse, a finaliser, an indexer and iteration; handler errors as script
// errors; classes defined once reach every document of the VM.
#include "engine/nimboUI.h"
#include "tests/engine/EngineHost.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

std::atomic<int> g_nFinalized{0};

struct struCounter {
    int nValue;
};

std::shared_ptr<const struScriptClassDef> MakeStaticClass() {
    auto def = std::make_shared<struScriptClassDef>();
    def->strName = "calc";
    def->vecMethods.push_back({"Add", [](struScriptCall& call) {
                                   if (call.vecArgs.size() < 2 || !call.vecArgs[0].IsInt() ||
                                       !call.vecArgs[1].IsInt())
                                       throw CScriptError("Add needs two integers");
                                   return CScriptValue(call.vecArgs[0].GetInt() + call.vecArgs[1].GetInt());
                               }});
    def->vecMethods.push_back({"Crash", [](struScriptCall&) -> CScriptValue { throw 42; }});
    def->vecMethods.push_back({"Echo", [](struScriptCall& call) {
                                   return call.vecArgs.empty() ? CScriptValue() : call.vecArgs[0];
                               }});
    def->vecProperties.push_back({"version", [](struScriptCall&) { return CScriptValue(L"1.0"); }});
    def->vecConstants.push_back({"ERROR", -1});
    return def;
}

std::shared_ptr<const struScriptClassDef> MakeInstanceClass() {
    auto def = std::make_shared<struScriptClassDef>();
    def->strName = "Counter";
    def->fnConstruct = [](struScriptCall& call) -> void* {
        if (call.vecArgs.empty() || !call.vecArgs[0].IsInt())
            return nullptr;
        return new struCounter{call.vecArgs[0].GetInt()};
    };
    def->fnFinalize = [](void* p) {
        delete static_cast<struCounter*>(p);
        ++g_nFinalized;
    };
    def->vecInstanceMethods.push_back({"Inc", [](struScriptCall& call) {
                                           return CScriptValue(
                                               ++static_cast<struCounter*>(call.pNative)->nValue);
                                       }});
    def->vecInstanceProperties.push_back(
        {"value",
         [](struScriptCall& call) { return CScriptValue(static_cast<struCounter*>(call.pNative)->nValue); }});
    def->fnGetItem = [](void* p, const CScriptValue& key) {
        if (key.IsInt())
            return CScriptValue(static_cast<struCounter*>(p)->nValue * 100 + key.GetInt());
        return CScriptValue(L"key:" + key.GetString());
    };
    def->fnCount = [](void* p) { return static_cast<struCounter*>(p)->nValue; };
    return def;
}

} // namespace

TEST(EngineClass, StaticClassMembersAndHandlerErrors) {
    CEngineHost host;
    ASSERT_TRUE(host.LoadHtml("<html></html>"));
    ASSERT_EQ(SciterDefineClass(SciterGetVM(host.m_hWnd), MakeStaticClass()), NIMBO_OK);
    EXPECT_TRUE(SciterHasClass(SciterGetVM(host.m_hWnd), "calc"));
    EXPECT_EQ(host.Eval(L"calc.Add(2, 40)").GetInt(), 42);
    EXPECT_EQ(host.Eval(L"calc.version").GetString(), L"1.0");
    EXPECT_EQ(host.Eval(L"calc.ERROR").GetInt(), -1);
    EXPECT_EQ(host.Eval(L"calc.ERROR = 5; calc.version = 'x'; calc.ERROR + '/' + calc.version").GetString(),
              L"-1/1.0");
    EXPECT_EQ(host.Eval(L"try { calc.Add('a'); 'no error' } catch (e) { e.message }").GetString(),
              L"Add needs two integers");
    EXPECT_EQ(host.Eval(L"try { calc.Crash(); 'no error' } catch (e) { e.message }").GetString(),
              L"native handler failed");
    EXPECT_EQ(host.Eval(L"JSON.stringify(calc.Echo({a: [1, 'b'], c: null}))").GetString(),
              L"{\"a\":[1,\"b\"],\"c\":null}");
    EXPECT_EQ(host.Eval(L"calc.Add(1, 1)").GetInt(), 2) << "the VM is sound after the errors";
}

TEST(EngineClass, ClassesReachEveryDocumentOfTheVMLaterOnesToo) {
    CEngineHost first;
    ASSERT_TRUE(first.LoadHtml("<html></html>"));
    ASSERT_EQ(SciterDefineClass(SciterGetVM(first.m_hWnd), MakeStaticClass()), NIMBO_OK);
    CEngineHost second;
    ASSERT_TRUE(second.LoadHtml("<html><script>var sum = calc.Add(1, 2);</script></html>"));
    EXPECT_EQ(second.Eval(L"sum").GetInt(), 3);
    CScriptValue result;
    EXPECT_EQ(SciterCallScriptFunction(second.Root(), "calc", nullptr, 0, &result), NIMBO_E_REFUSED)
        << "a class is not a page function";
}

TEST(EngineClass, InstancesCarryTheirNativePointerAndAreFinalised) {
    g_nFinalized = 0;
    {
        CEngineHost host;
        ASSERT_TRUE(host.LoadHtml("<html></html>"));
        ASSERT_EQ(SciterDefineClass(SciterGetVM(host.m_hWnd), MakeInstanceClass()), NIMBO_OK);
        EXPECT_EQ(host.Eval(L"var c = new Counter(3); c.Inc(); c.Inc(); c.value").GetInt(), 5);
        EXPECT_EQ(host.Eval(L"c[2]").GetInt(), 502);
        EXPECT_EQ(host.Eval(L"c['name']").GetString(), L"key:name");
        EXPECT_EQ(host.Eval(L"var keys = []; for (var k in c) keys.push(k); keys.join(',')").GetString(),
                  L"0,1,2,3,4");
        EXPECT_EQ(host.Eval(L"try { new Counter('x'); 'made' } catch (e) { e.message }").GetString(),
                  L"Counter: cannot create the instance");
        EXPECT_EQ(host.Eval(L"try { Counter(1); 'made' } catch (e) { e.message }").GetString(),
                  L"Counter: use new");
        host.Eval(L"c = null; new Counter(1); null");
    }
    EXPECT_EQ(g_nFinalized.load(), 2) << "both instances are finalised by the time the VM goes";
}
