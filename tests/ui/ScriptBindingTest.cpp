// Script class binding: a class described once with the binder reaches the
// pages of every window's VM with its methods, read-only properties and
// constants; argument readers and handler failures become script errors;
// a window with its own thread binds all the program's classes at creation
// (the data classes' placeholders included) and its pages see them.
#include "core/Halvora.h"
#include "core/MyDatabase.h"
#include "server/Communication.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ScriptClassBinder.h"

#include <gtest/gtest.h>

namespace {

ScriptClassPtr SampleClass() {
    static const ScriptClassPtr s_pClass =
        CScriptClassBinder("sample")
            .Method("Join",
                    [](struScriptCall& call) {
                        return CScriptValue(ScriptArgString(call, 0) + L"/" +
                                            std::to_wstring(ScriptArgInt(call, 1)));
                    })
            .Method("Sum",
                    [](struScriptCall& call) {
                        const CScriptValue& list = ScriptArgArray(call, 0);
                        double total = 0;
                        for (int i = 0; i < list.Length(); ++i)
                            total += list.GetItem(i).GetFloat();
                        return CScriptValue(total);
                    })
            .Method("Field", [](struScriptCall& call) { return ScriptArgMap(call, 0).GetItem(L"f"); })
            .Method("Fail",
                    [](struScriptCall&) -> CScriptValue { throw std::runtime_error("database is gone"); })
            .Property("version", [](struScriptCall&) { return CScriptValue(L"1.0.3.7"); })
            .Constant("ERROR", -1)
            .Build();
    return s_pClass;
}

} // namespace

TEST(ScriptBinding, ABoundClassOffersItsMembersAndTurnsFailuresIntoScriptErrors) {
    CPageFolder pages;
    CTestWin win(pages.Page(L"test/plain.htm"), true);
    ASSERT_TRUE(win.StartAndWait());
    int bound = 0;
    win.RunOnThread([&] { bound = BindScriptClass(win.GetVM(), SampleClass()); });
    EXPECT_EQ(bound, 1);
    struct {
        const wchar_t* szScript;
        const wchar_t* szResult;
    } cases[] = {
        {L"sample.Join('a', 2)", L"a/2"},
        {L"sample.Sum([1, 2.5, 3])", L"6.5"},
        {L"sample.Field({f: 'x'})", L"x"},
        {L"sample.version + ' ' + sample.ERROR", L"1.0.3.7 -1"},
        {L"try { sample.Join('a') } catch (e) { e.message }", L"argument 2 missing"},
        {L"try { sample.Join(1, 2) } catch (e) { e.message }", L"string expected as argument 1"},
        {L"try { sample.Join('a', 'b') } catch (e) { e.message }", L"integer expected as argument 2"},
        {L"try { sample.Sum({}) } catch (e) { e.message }", L"array expected as argument 1"},
        {L"try { sample.Field([]) } catch (e) { e.message }", L"object expected as argument 1"},
        {L"try { sample.Fail() } catch (e) { e.message }", L"database is gone"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win.Eval(c.szScript).ToString(), c.szResult) << c.szScript;
    EXPECT_EQ(BindScriptClass(win.GetVM(), SampleClass()), 0) << "another thread's VM is refused";
    EXPECT_TRUE(WaitForLog(L"script class sample not bound"));
}

TEST(ScriptBinding, AWindowWithItsOwnThreadBindsEveryClassOfTheProgram) {
    ASSERT_EQ(InitMainObiect(), 0);
    if (!g_pMyDatabase)
        g_pMyDatabase = new CMyDatabase();
    if (!g_pCommunication)
        g_pCommunication = new CCommunication();
    CPageFolder pages;
    pages.Write(L"test/classes.htm",
                "<html><script>var seen = typeof share + ',' + typeof user;</script></html>");
    CTestWin win(pages.Page(L"test/classes.htm"), true);
    ASSERT_TRUE(win.StartAndWait());
    EXPECT_EQ(win.Eval(L"seen").GetString(), L"object,object") << "bound before the page's scripts run";
    const char* const classes[] = {"share",
                                   "comm",
                                   "user",
                                   "userExp",
                                   "articleNavigation",
                                   "focusArticle",
                                   "publicMess",
                                   "userMess",
                                   "userTypeMess",
                                   "userGroupMess",
                                   "realWeather",
                                   "weatherForecast",
                                   "lifeIndex",
                                   "healthResources",
                                   "healthElementSourceType",
                                   "healthElementSource",
                                   "healthElementType",
                                   "userEnv",
                                   "alert",
                                   "testing",
                                   "userOp",
                                   "assess"};
    std::vector<std::string> missing;
    win.RunOnThread([&] {
        for (const char* name : classes)
            if (!SciterHasClass(win.GetVM(), name))
                missing.push_back(name);
    });
    EXPECT_TRUE(missing.empty()) << missing.size()
                                 << " missing, first: " << (missing.empty() ? "" : missing[0]);

    // A window without a thread of its own binds nothing: it shares its thread's VM.
    CTestWin child(pages.Page(L"test/classes.htm"), false);
    win.RunOnThread([&] { child.StartWin(); });
    EXPECT_EQ(child.GetVM(), win.GetVM());
    EXPECT_EQ(child.GetWinState(), 2);
    win.RunOnThread([&] { DestroyWindow(child.m_hWnd); });
}
