// Pages in the engine: loading from memory, from a file and from the host,
// scripts and their errors, page functions called by name (and the names
// that are refused), the thread rule, frames, events and the page API.
#include "engine/nimboUI.h"
#include "tests/common/TempFolder.h"
#include "tests/engine/EngineHost.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace {

std::wstring UrlOf(const std::wstring& path) {
    std::wstring url = L"file://" + path;
    for (wchar_t& c : url)
        if (c == L'\\')
            c = L'/';
    return url;
}

void WriteText(const std::wstring& path, const std::string& text) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

} // namespace

TEST(EnginePage, PageFunctionsAreCalledByNameWithTheirResult) {
    CEngineHost host;
    ASSERT_TRUE(host.LoadHtml("<html><script>var calls = 0;\n"
                              "function Twice(n) { calls++; return n * 2; }\n"
                              "function NoArgs() { calls++; return 'done'; }</script></html>"));
    CScriptValue arg(21), result;
    EXPECT_EQ(SciterCallScriptFunction(host.Root(), "Twice", &arg, 1, &result), NIMBO_OK);
    EXPECT_EQ(result.GetInt(), 42);
    EXPECT_EQ(SciterCallScriptFunction(host.Root(), "NoArgs", nullptr, 0, &result), NIMBO_OK);
    EXPECT_EQ(result.GetString(), L"done");
    EXPECT_EQ(host.Eval(L"calls").GetInt(), 2);
}

TEST(EnginePage, OnlyFunctionsThePageDefinedCanBeCalledByName) {
    CEngineHost host;
    ASSERT_TRUE(
        host.LoadHtml("<html><script>var notAFunction = 3; function Mine() { return 1; }</script></html>"));
    struct {
        const char* szName;
        int nExpected;
    } cases[] = {
        {"Mine", NIMBO_OK},
        {"eval", NIMBO_E_REFUSED},
        {"parseInt", NIMBO_E_REFUSED},
        {"Object", NIMBO_E_REFUSED},
        {"ArrayBuffer", NIMBO_E_REFUSED},
        {"debug", NIMBO_E_REFUSED},
        {"__nimboDispatch", NIMBO_E_REFUSED},
        {"notAFunction", NIMBO_E_REFUSED},
        {"Missing", NIMBO_E_NOT_FOUND},
        {"Mine()", NIMBO_E_REFUSED},
        {"a.b", NIMBO_E_REFUSED},
        {"", NIMBO_E_REFUSED},
        {"1abc", NIMBO_E_REFUSED},
    };
    for (const auto& c : cases) {
        CScriptValue result;
        EXPECT_EQ(SciterCallScriptFunction(host.Root(), c.szName, nullptr, 0, &result), c.nExpected)
            << c.szName;
    }
}

TEST(EnginePage, AThrowingScriptIsReportedAndThePageStillLoads) {
    ClearDebugOutput();
    CEngineHost host;
    ASSERT_TRUE(
        host.LoadHtml("<html><div id=a>x</div><script>var before = 1; throw new Error('boom-load');</script>"
                      "<script>var after = 2; function Fails() { null.x(); }</script></html>"));
    EXPECT_TRUE(DebugOutputContains(L"boom-load"));
    EXPECT_EQ(host.Eval(L"before + after").GetInt(), 3);
    CScriptValue result(5);
    EXPECT_EQ(SciterCallScriptFunction(host.Root(), "Fails", nullptr, 0, &result), NIMBO_E_SCRIPT);
    EXPECT_TRUE(result.IsUndefined());
    EXPECT_TRUE(DebugOutputContains(L"Fails"));
    ClearDebugOutput();
    ASSERT_TRUE(host.LoadHtml("<html><script>function (</script></html>"));
    EXPECT_TRUE(DebugOutputContains(L"SyntaxError"));
}

TEST(EnginePage, ACallFromAnotherThreadIsRefused) {
    CEngineHost host;
    ASSERT_TRUE(host.LoadHtml("<html><script>var n = 0; function Touch() { return ++n; }</script></html>"));
    HELEMENT root = host.Root();
    int answer = 0;
    std::wstring selected = L"unset";
    std::thread([&] {
        CScriptValue result;
        answer = SciterCallScriptFunction(root, "Touch", nullptr, 0, &result);
        selected = SciterGetElementText(root);
    }).join();
    EXPECT_EQ(answer, NIMBO_E_WRONG_THREAD);
    EXPECT_EQ(selected, L"");
    EXPECT_EQ(host.Eval(L"n").GetInt(), 0);
}

TEST(EnginePage, ResourcesComeFromTheHostOrTheFileAndOtherSchemesAreRefused) {
    CTempFolder folder;
    WriteText(folder.File(L"page.htm"),
              "<html><script src='lib.tis'></script><script src='served.tis'></script>"
              "<script src='http://example.com/x.tis'></script><div id=d>file page</div></html>");
    WriteText(folder.File(L"lib.tis"), "var fromFile = 'lib';");
    ClearDebugOutput();
    CEngineHost host;
    host.m_mapServed[UrlOf(folder.File(L"served.tis"))] = "var fromHost = 'served';";
    ASSERT_TRUE(SciterLoadFile(host.m_hWnd, folder.File(L"page.htm").c_str()));
    EXPECT_EQ(host.Eval(L"fromFile + '/' + fromHost").GetString(), L"lib/served");
    EXPECT_EQ(host.Eval(L"document.$('#d').text").GetString(), L"file page");
    ASSERT_EQ(host.m_vecAsked.size(), 3u) << "the page, lib.tis and served.tis; never the http URL";
    EXPECT_EQ(host.m_vecAsked[0], UrlOf(folder.File(L"page.htm")));
    EXPECT_TRUE(DebugOutputContains(L"refused resource (not a file URL): http://example.com/x.tis"));

    host.m_vecRefused.push_back(UrlOf(folder.File(L"page.htm")));
    EXPECT_FALSE(SciterLoadFile(host.m_hWnd, folder.File(L"page.htm").c_str()));
    EXPECT_FALSE(SciterLoadFile(host.m_hWnd, folder.File(L"missing.htm").c_str()));
    EXPECT_TRUE(DebugOutputContains(L"cannot read resource"));
    EXPECT_EQ(host.Eval(L"fromFile").GetString(), L"lib") << "a failed load keeps the page that was there";
}

TEST(EnginePage, FramesHoldTheirOwnDocumentsAndGlobals) {
    CEngineHost host;
    host.m_mapServed[L"file://C:/pages/inner.htm"] =
        "<html><div id=inside>in frame</div><script>var where = 'inner'; function Who() { return where; "
        "}</script></html>";
    ASSERT_TRUE(
        host.LoadHtml("<html><frame id=f src='inner.htm' style='left:10px;top:20px;width:100px;height:50px'>"
                      "<script>var where = 'outer';</script></html>"));
    HELEMENT frame = SciterSelectElement(host.Root(), L"#f");
    HELEMENT inner = SciterGetFrameDocument(frame);
    ASSERT_TRUE(inner);
    EXPECT_EQ(SciterGetElementText(SciterSelectElement(inner, L"#inside")), L"in frame");
    CScriptValue result;
    EXPECT_EQ(SciterCallScriptFunction(inner, "Who", nullptr, 0, &result), NIMBO_OK);
    EXPECT_EQ(result.GetString(), L"inner");
    EXPECT_EQ(SciterCallScriptFunction(host.Root(), "Who", nullptr, 0, &result), NIMBO_E_NOT_FOUND);
    EXPECT_EQ(host.Eval(L"where").GetString(), L"outer");
    RECT rc;
    ASSERT_TRUE(SciterGetElementLocation(SciterSelectElement(inner, L"#inside"), &rc));
    EXPECT_EQ(rc.left, 10);
    EXPECT_EQ(rc.top, 20);
}

TEST(EnginePage, EventsGoWindowSinkingThenPageHandlersUpwardThenWindow) {
    CEngineHost host;
    ASSERT_TRUE(
        host.LoadHtml("<html><div id=outer><button id=b>ok</button></div><script>"
                      "var order = [];"
                      "document.$('#b').on('click', function (e) { order.push('button:' + e.target.id); });"
                      "document.$('#outer').on('click', function () { order.push('outer'); });"
                      "</script></html>"));
    host.m_vecEvents.clear();
    HELEMENT button = SciterSelectElement(host.Root(), L"#b");
    EXPECT_EQ(SciterFireEvent(button, NIMBO_BUTTON_CLICK, L"click"), NIMBO_OK);
    EXPECT_EQ(host.Eval(L"order.join(',')").GetString(), L"button:b,outer");
    ASSERT_EQ(host.m_vecEvents.size(), 2u);
    EXPECT_EQ(host.m_vecEvents[0], std::to_wstring(NIMBO_SINKING) + L":click:b");
    EXPECT_EQ(host.m_vecEvents[1], L"0:click:b");

    // A page handler answering true ends the event before the window's second turn.
    host.Eval(L"document.$('#b').on('click', function () { return true; })");
    host.m_vecEvents.clear();
    SciterFireEvent(button, NIMBO_BUTTON_CLICK, L"click");
    EXPECT_EQ(host.m_vecEvents.size(), 1u);
    // The window's sinking turn answering true keeps it from the page.
    host.m_fnOnEvent = [](const struNimboBehaviorEvent& e) { return (e.nCode & NIMBO_SINKING) != 0; };
    host.Eval(L"order = []");
    SciterFireEvent(button, NIMBO_BUTTON_CLICK, L"click");
    EXPECT_EQ(host.Eval(L"order.length").GetInt(), 0);
}

TEST(EnginePage, DocumentCompleteReachesTheWindowOnce) {
    CEngineHost host;
    host.m_mapServed[L"file://C:/pages/f.htm"] = "<html></html>";
    ASSERT_TRUE(host.LoadHtml("<html><frame src='f.htm'></html>"));
    int complete = 0;
    for (const std::wstring& e : host.m_vecEvents)
        if (e.find(std::to_wstring(NIMBO_DOCUMENT_COMPLETE) + L":") == 0)
            ++complete;
    EXPECT_EQ(complete, 1);
}

TEST(EnginePage, PageApiReadsAndChangesTheTree) {
    CEngineHost host;
    ASSERT_TRUE(host.LoadHtml("<html><body><ul id=list><li class=x>one</li><li>two</li></ul>"
                              "<input id=field value=start><div id=d title='t'>old</div></body></html>"));
    EXPECT_EQ(host.Eval(L"document.$$('li').length").GetInt(), 2);
    EXPECT_EQ(host.Eval(L"document.$('li.x').text").GetString(), L"one");
    EXPECT_EQ(host.Eval(L"document.$('#list').children[1].text").GetString(), L"two");
    EXPECT_EQ(host.Eval(L"document.$('#list').parent.tag").GetString(), L"body");
    EXPECT_EQ(host.Eval(L"document.getElementById('d').attr('title')").GetString(), L"t");
    EXPECT_TRUE(host.Eval(L"document.$('#d').attr('nope')").IsUndefined());
    EXPECT_TRUE(host.Eval(L"document.$('#none') === null").GetBool());
    host.Eval(L"document.$('#d').text = 'new'; document.$('#d').attr('title', 'u')");
    EXPECT_EQ(SciterGetElementText(SciterSelectElement(host.Root(), L"#d")), L"new");
    EXPECT_EQ(SciterGetAttribute(SciterSelectElement(host.Root(), L"#d"), L"title"), L"u");
    EXPECT_EQ(host.Eval(L"document.$('#field').value").GetString(), L"start");
    host.Eval(L"document.$('#field').value = 'typed'");
    EXPECT_EQ(host.Eval(L"document.$('#field').value").GetString(), L"typed");
    EXPECT_EQ(host.Eval(L"document.$('#d') === document.$('#d')").GetBool(), true);
    EXPECT_EQ(host.Eval(L"view.xcall('sum', 2, 3, 4)").GetInt(), 9);
    EXPECT_EQ(host.Eval(L"try { view.xcall('unknown'); 'no' } catch (e) { 'error' }").GetString(), L"error");
}

TEST(EnginePage, WindowsOfOneThreadShareTheVMAndOtherThreadsHaveTheirOwn) {
    CEngineHost first, second;
    EXPECT_EQ(SciterGetVM(first.m_hWnd), SciterGetVM(second.m_hWnd));
    HVM other = nullptr;
    std::thread([&other] {
        CEngineHost host;
        other = SciterGetVM(host.m_hWnd);
        EXPECT_NE(other, nullptr);
    }).join();
    EXPECT_NE(other, SciterGetVM(first.m_hWnd));
}

TEST(EnginePage, MouseClicksReachButtonsAndMenuItemsOnly) {
    CEngineHost host;
    ASSERT_TRUE(
        host.LoadHtml("<html><body><button id=b style='left:10px;top:10px;width:50px;height:20px'>ok</button>"
                      "<menu id=m style='left:100px;top:0px;width:80px;height:60px'>"
                      "<li id=item style='left:0px;top:20px;width:80px;height:20px'>item</li></menu>"
                      "<button id=off disabled style='left:10px;top:40px;width:50px;height:20px'>no</button>"
                      "<div id=plain style='left:10px;top:70px;width:50px;height:20px'></div>"
                      "<script>var clicks = [];"
                      "document.on('click', function (e) { clicks.push(e.target.id); });</script>"
                      "</body></html>"));
    auto click = [&](int x, int y) {
        SendMessageW(host.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageW(host.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    };
    host.m_vecEvents.clear();
    click(20, 15);   // the button, on its text
    click(150, 30);  // the menu item
    click(20, 45);   // the disabled button
    click(20, 75);   // a plain box
    click(300, 200); // nothing
    EXPECT_EQ(host.Eval(L"clicks.join(',')").GetString(), L"b,item");
    ASSERT_EQ(host.m_vecEvents.size(), 4u);
    EXPECT_EQ(host.m_vecEvents[1], L"0:click:b");
    EXPECT_EQ(host.m_vecEvents[3], std::to_wstring(NIMBO_MENU_ITEM_CLICK) + L":click:item");
    // A press on one button released over another is no click.
    SendMessageW(host.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 15));
    SendMessageW(host.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(150, 30));
    EXPECT_EQ(host.Eval(L"clicks.length").GetInt(), 2);
}
