// Pages changing their own tree from script: new elements appended,
// inserted and removed, markup in and out, text that stays text, the
// native controls following the tree (made, kept, hidden with their
// container, dropped with their element), the check box, radio and
// <select> values, clicks on handlers and links, and Tab and Enter, and
// elements out of the tree let go once nothing holds them.
#include "engine/DomDocument.h"
#include "engine/DomElement.h"
#include "engine/nimboUI.h"
#include "tests/engine/EngineHost.h"

#include <gtest/gtest.h>

namespace {

const char kListPage[] = "<html><body><ul id=list><li id=a>A</li><li id=b>B</li></ul>"
                         "<div id=box style='left:0px;top:0px;width:200px;height:100px'></div></body></html>";

// The ids of the list's children, in order.
std::wstring ListIds(CEngineHost& host) {
    return host.Eval(L"document.$('#list').children.map(function (e) { return e.id; }).join(',')")
        .GetString();
}

bool IsShown(HWND hControl) {
    return hControl && (GetWindowLongW(hControl, GWL_STYLE) & WS_VISIBLE) != 0;
}

HWND ControlOf(CEngineHost& host, const wchar_t* szSelector) {
    return SciterGetElementControl(SciterSelectElement(host.Root(), szSelector));
}

} // namespace

TEST(EngineDom, ScriptsAppendInsertMoveAndRemoveElements) {
    CEngineHost host;
    ASSERT_TRUE(host.LoadHtml(kListPage));
    host.Eval(L"var list = document.$('#list');"
              L"function item(id) { var e = document.createElement('LI'); e.attr('id', id); e.text = id; "
              L"return e; }");
    struct struCase {
        const wchar_t* szScript;
        const wchar_t* szIds;
    };
    const struCase cases[] = {
        {L"list.append(item('c'))", L"a,b,c"},
        {L"list.insert(item('first'), 0)", L"first,a,b,c"},
        {L"list.insert(item('mid'), 2)", L"first,a,mid,b,c"},
        {L"list.insert(item('end'), 99)", L"first,a,mid,b,c,end"},
        {L"list.insert(item('beforeB'), document.$('#b'))", L"first,a,mid,beforeB,b,c,end"},
        {L"document.$('#mid').remove()", L"first,a,beforeB,b,c,end"},
        {L"list.insert(document.$('#end'), 0)", L"end,first,a,beforeB,b,c"}, // moved, not copied
        {L"list.append(document.$('#a'))", L"end,first,beforeB,b,c,a"},
        {L"list.insert(document.$('#b'), document.$('#b'))", L"end,first,beforeB,b,c,a"},
    };
    for (const struCase& c : cases) {
        host.Eval(c.szScript);
        EXPECT_EQ(ListIds(host), c.szIds) << c.szScript;
    }
    // A removed element stays usable and comes back.
    host.Eval(L"var gone = document.$('#c'); gone.remove();");
    EXPECT_TRUE(host.Eval(L"gone.parent === null && gone.text === 'c'").GetBool());
    host.Eval(L"list.append(gone)");
    EXPECT_EQ(ListIds(host), L"end,first,beforeB,b,a,c");
    EXPECT_EQ(host.Eval(L"document.$('#c').parent.id").GetString(), L"list");
}

TEST(EngineDom, ChangesThatWouldBreakTheTreeAreRefused) {
    CEngineHost host;
    ASSERT_TRUE(host.LoadHtml(kListPage));
    const wchar_t* refused[] = {
        L"document.$('#a').append(document.$('#list'))", // into its own descendant
        L"document.$('#list').append(document.$('#list'))",
        L"document.$('#list').append(document)",
        L"document.$('#list').append('<li>x</li>')",
        L"document.createElement('a b')",
        L"document.createElement('')",
        L"document.$('#list').insert(document.createElement('li'), document.createElement('li'))",
    };
    for (const wchar_t* szScript : refused)
        EXPECT_EQ(
            host.Eval((std::wstring(L"try { ") + szScript + L"; 'done' } catch (e) { 'refused' }").c_str())
                .GetString(),
            L"refused")
            << szScript;
    EXPECT_EQ(ListIds(host), L"a,b");
    EXPECT_EQ(host.Eval(L"document.$('#list').parent.tag").GetString(), L"body");
}

TEST(EngineDom, InnerHtmlIsReadTolerantlyAndTextIsNeverMarkup) {
    CEngineHost host;
    ASSERT_TRUE(host.LoadHtml(kListPage));
    host.Eval(
        L"document.$('#list').innerHTML = '<li id=x class=\"k\">X &amp; Y<li id=y><b>bold</b></ul></ul>'");
    EXPECT_EQ(ListIds(host), L"x,y") << "the open <li> closed by its sibling, stray end tags ignored";
    EXPECT_EQ(host.Eval(L"document.$('#x').text").GetString(), L"X & Y");
    EXPECT_EQ(host.Eval(L"document.$('#list').parent.id").GetString(), L"") << "the list stays in <body>";
    EXPECT_EQ(host.Eval(L"document.$('#list').innerHTML").GetString(),
              L"<li id=\"x\" class=\"k\">X &amp; Y</li><li id=\"y\"><b>bold</b></li>");
    EXPECT_TRUE(host.Eval(L"document.$('#list b').tag === 'b'").GetBool());

    host.Eval(L"document.$('#box').text = '<b>not bold</b> & <script>x = 1</script>'");
    EXPECT_EQ(host.Eval(L"document.$('#box').text").GetString(), L"<b>not bold</b> & <script>x = 1</script>");
    EXPECT_EQ(host.Eval(L"document.$('#box').children.length").GetInt(), 0);
    EXPECT_EQ(host.Eval(L"document.$('#box').innerHTML").GetString(),
              L"&lt;b&gt;not bold&lt;/b&gt; &amp; &lt;script&gt;x = 1&lt;/script&gt;");
    EXPECT_EQ(host.Eval(L"typeof x").GetString(), L"undefined");
    host.Eval(L"document.$('#box').innerHTML = ''");
    EXPECT_EQ(host.Eval(L"document.$('#box').text").GetString(), L"");
}

TEST(EngineDom, EveryChangeAsksForARepaint) {
    CEngineHost host(true, 300, 200);
    ASSERT_TRUE(host.LoadHtml(kListPage));
    ShowWindow(host.m_hWnd, SW_SHOWNOACTIVATE); // a hidden window has nothing to repaint
    const wchar_t* changes[] = {
        L"document.$('#list').append(document.createElement('li'))",
        L"document.$('#a').remove()",
        L"document.$('#list').insert(document.createElement('li'), 0)",
        L"document.$('#box').innerHTML = '<p>p</p>'",
        L"document.$('#box').text = 'plain'",
    };
    for (const wchar_t* szScript : changes) {
        ValidateRect(host.m_hWnd, nullptr);
        host.Eval(szScript);
        EXPECT_TRUE(GetUpdateRect(host.m_hWnd, nullptr, FALSE)) << szScript;
    }
}

TEST(EngineDom, ControlsFollowTheTreeAndTheirContainersVisibility) {
    CEngineHost host;
    ASSERT_TRUE(host.LoadHtml("<html><body><div id=panel style='left:10px;top:10px;width:300px;height:100px'>"
                              "<input id=name style='left:5px;top:5px;width:100px;height:20px'></div>"
                              "<div id=later style='left:10px;top:150px;width:300px;height:40px'></div>"
                              "</body></html>"));
    HWND name = ControlOf(host, L"#name");
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(IsShown(name));
    RECT rc;
    GetWindowRect(name, &rc);
    EXPECT_EQ(rc.right - rc.left, 100);

    host.Eval(
        L"document.$('#panel').attr('style', 'left:10px;top:10px;width:300px;height:100px;display:none')");
    PumpMessages();
    EXPECT_FALSE(IsShown(name)) << "hidden with its container";
    host.Eval(L"document.$('#panel').attr('style', 'left:10px;top:10px;width:300px;height:100px')");
    PumpMessages();
    EXPECT_TRUE(IsShown(name)) << "shown again with it";
    host.Eval(L"document.$('#name').attr('style', 'left:5px;top:5px;width:150px;height:24px')");
    PumpMessages();
    GetWindowRect(name, &rc);
    EXPECT_EQ(rc.right - rc.left, 150) << "moved and sized with its box";

    // Markup that brings a form element brings its control.
    host.Eval(L"document.$('#later').innerHTML = '<input type=checkbox id=agree checked><select id=pick>"
              L"<option value=1>one<option value=2 selected>two</select>'");
    PumpMessages();
    ASSERT_NE(ControlOf(host, L"#agree"), nullptr);
    ASSERT_NE(ControlOf(host, L"#pick"), nullptr);
    EXPECT_EQ(host.Eval(L"document.$('#pick').value").GetString(), L"2");

    // A removed element's control goes; what was typed stays with the element.
    SetWindowTextW(name, L"typed");
    host.Eval(L"var kept = document.$('#name'); kept.remove()");
    PumpMessages();
    EXPECT_FALSE(IsWindow(name));
    EXPECT_EQ(host.Eval(L"kept.value").GetString(), L"typed");
    host.Eval(L"document.$('#panel').append(kept)");
    PumpMessages();
    HWND again = ControlOf(host, L"#name");
    ASSERT_NE(again, nullptr);
    wchar_t text[32] = {};
    GetWindowTextW(again, text, 32);
    EXPECT_STREQ(text, L"typed");
}

TEST(EngineDom, CheckBoxRadioAndSelectValuesGoThroughTheValueApi) {
    CEngineHost host;
    ASSERT_TRUE(host.LoadHtml(
        "<html><body><input type=checkbox id=c1 style='left:0px;top:0px;width:16px;height:16px'>"
        "<input type=radio name=r id=r1 value=a checked style='left:0px;top:20px;width:16px;height:16px'>"
        "<input type=radio name=r id=r2 value=b style='left:0px;top:40px;width:16px;height:16px'>"
        "<input type=radio name=other id=o1 checked style='left:0px;top:60px;width:16px;height:16px'>"
        "<select id=s style='left:30px;top:0px;width:100px;height:22px'><option value=x>X</option>"
        "<option>Y</option></select></body></html>"));
    HWND box = ControlOf(host, L"#c1");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(host.Eval(L"document.$('#c1').value").GetString(), L"false");
    host.Eval(L"document.$('#c1').value = true");
    EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(host.Eval(L"document.$('#c1').checked").GetBool());
    EXPECT_TRUE(SciterGetElementState(SciterSelectElement(host.Root(), L"#c1")) & NIMBO_STATE_CHECKED);

    // One radio button of a name at a time; other names keep theirs.
    host.Eval(L"document.$('#r2').checked = true");
    EXPECT_EQ(host.Eval(L"[document.$('#r1').value, document.$('#r2').value, document.$('#o1').value].join()")
                  .GetString(),
              L"false,true,true");
    EXPECT_EQ(SendMessageW(ControlOf(host, L"#r1"), BM_GETCHECK, 0, 0), BST_UNCHECKED);

    // The user's click on the real control: the element follows and hears "change".
    host.Eval(
        L"var changes = []; document.$('#r1').on('change', function (e) { changes.push(e.target.id); })");
    SendMessageW(ControlOf(host, L"#r1"), BM_CLICK, 0, 0);
    EXPECT_EQ(host.Eval(L"document.$('#r1').value + ',' + document.$('#r2').value").GetString(),
              L"true,false");
    EXPECT_EQ(host.Eval(L"changes.join()").GetString(), L"r1");

    EXPECT_EQ(host.Eval(L"document.$('#s').value").GetString(), L"x");
    host.Eval(L"document.$('#s').value = 'Y'");
    EXPECT_EQ(SendMessageW(ControlOf(host, L"#s"), CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(host.Eval(L"document.$('#s').value").GetString(), L"Y");
    host.Eval(L"document.$('#s').value = 'none'");
    EXPECT_EQ(host.Eval(L"document.$('#s').value").GetString(), L"");
}

TEST(EngineDom, ClicksReachElementsWithHandlersAndLinksGoToTheHost) {
    CEngineHost host;
    ASSERT_TRUE(
        host.LoadHtml("<html><body><div id=card style='left:0px;top:0px;width:100px;height:50px'>"
                      "<span id=inner style='left:10px;top:10px;width:20px;height:20px'>x</span></div>"
                      "<div id=marked role=button style='left:0px;top:60px;width:100px;height:20px'></div>"
                      "<a id=link href='https://example.com/help' "
                      "style='left:0px;top:90px;width:100px;height:20px'>help</a>"
                      "<a id=kept href='https://example.com/kept' "
                      "style='left:0px;top:120px;width:100px;height:20px'>kept</a>"
                      "<script>var hits = [];"
                      "document.$('#card').on('click', function (e) { hits.push('card:' + e.target.id); });"
                      "document.$('#kept').on('click', function () { hits.push('kept'); return true; });"
                      "</script></body></html>"));
    auto click = [&](int x, int y) {
        SendMessageW(host.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageW(host.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    };
    host.m_vecEvents.clear();
    click(50, 40);  // the card itself
    click(15, 15);  // its child: the card's handler is the nearest
    click(50, 70);  // a box marked as a button: the window hears it
    click(50, 95);  // a link
    click(50, 125); // a link whose page handler takes the click
    EXPECT_EQ(host.Eval(L"hits.join()").GetString(), L"card:card,card:card,kept");
    ASSERT_EQ(host.m_vecShellExec.size(), 1u);
    EXPECT_EQ(host.m_vecShellExec[0], L"https://example.com/help");
    std::wstring events;
    for (const std::wstring& e : host.m_vecEvents)
        events += e + L" ";
    EXPECT_NE(events.find(L"0:click:marked"), std::wstring::npos) << events;
}

TEST(EngineDom, TabMovesTheFocusInDocumentOrderAndEnterPressesTheDefaultButton) {
    CEngineHost host(true, 400, 300);
    ASSERT_TRUE(host.LoadHtml(
        "<html><body><input id=first style='left:0px;top:0px;width:100px;height:20px'>"
        "<div style='display:none'><input id=hidden style='left:0px;top:30px;width:100px;height:20px'></div>"
        "<button id=cancel style='left:0px;top:60px;width:60px;height:20px'>cancel</button>"
        "<input type=checkbox id=check style='left:0px;top:90px;width:16px;height:16px'>"
        "<button id=off disabled style='left:0px;top:120px;width:60px;height:20px'>off</button>"
        "<button id=ok type=submit style='left:0px;top:150px;width:60px;height:20px'>ok</button>"
        "<script>var pressed = []; document.on('click', function (e) { pressed.push(e.target.id); });"
        "</script></body></html>"));
    auto focused = [&] {
        return host
            .Eval(L"(function () { var all = document.$$('[id]'); for (var i = 0; i < all.length; i++)"
                  L" if (all[i].state & 8) return all[i].id; return ''; })()")
            .GetString();
    };
    auto key = [&](UINT vk) {
        HWND target = GetFocus() ? GetFocus() : host.m_hWnd;
        SendMessageW(target, WM_KEYDOWN, vk, 0);
        SendMessageW(target, WM_KEYUP, vk, 0xC0000000);
    };
    const wchar_t* order[] = {L"first", L"cancel", L"check", L"ok", L"first"};
    for (const wchar_t* szId : order) {
        key(VK_TAB);
        EXPECT_EQ(focused(), szId);
    }
    EXPECT_EQ(GetFocus(), ControlOf(host, L"#first")) << "a control takes the real focus";
    key(VK_RETURN);
    EXPECT_EQ(host.Eval(L"pressed.join()").GetString(), L"ok")
        << "Enter in an input presses the submit button";
    key(VK_TAB);
    EXPECT_EQ(focused(), L"cancel");
    key(VK_RETURN);
    EXPECT_EQ(host.Eval(L"pressed.join()").GetString(), L"ok,cancel") << "Enter on a button presses it";

    // Shift+Tab goes back, round the start to the end.
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    const wchar_t* backward[] = {L"first", L"ok", L"check"};
    for (const wchar_t* szId : backward) {
        key(VK_TAB);
        EXPECT_EQ(focused(), szId);
    }
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    // What leaves the tree or the picture gives the focus up.
    ASSERT_EQ(focused(), L"check");
    host.Eval(L"var gone = document.$('#check'); gone.remove()");
    PumpMessages();
    EXPECT_EQ(host.Eval(L"gone.state & 8").GetInt(), 0);
    EXPECT_EQ(GetFocus(), host.m_hWnd) << "the window keeps the keyboard";
}

// A page that rebuilds a list all day: the rows it took out go (their
// wrappers hold them only through their own handlers, a cycle only the
// script's full collection sees), the rows in the tree keep their handlers,
// and a row the script keeps out of the tree across runs stays usable.
TEST(EngineDom, ElementsOutOfTheTreeGoOnceNothingHoldsThem) {
    CEngineHost host;
    ASSERT_TRUE(host.LoadHtml(kListPage));
    PumpMessages();
    std::shared_ptr<CDomDocument> doc = host.Root()->GetDocument();
    ASSERT_TRUE(doc);
    size_t nLoaded = doc->TableSize();
    const wchar_t* kRebuild =
        L"var l = document.$('#list'); l.text = '';"
        L"for (var i = 0; i < 10; i++) {"
        L"  var r = document.createElement('li'); r.text = 'row' + i;"
        L"  (function (r) { r.on('click', function () { r.attr('data-hit', '1'); return true; }); })(r);"
        L"  l.append(r);"
        L"}"
        L"Duktape.gc();";
    for (int i = 0; i < 30; ++i) {
        host.Eval(kRebuild);
        PumpMessages();
    }
    // Each rebuild makes 20 elements (rows and their texts): the table holds
    // the page, the rows in the tree, and at most the last two rebuilds'
    // rows still waiting for their wrappers' collection.
    EXPECT_LE(doc->TableSize(), nLoaded + 3 * 20) << "made " << 30 * 20 << " elements";
    EXPECT_EQ(host.Eval(L"var r = document.$('#list').child(3); r.click(); r.attr('data-hit')").GetString(),
              L"1");

    host.Eval(L"var kept = document.$('#list').child(0); kept.remove();");
    for (int i = 0; i < 3; ++i) {
        host.Eval(L"Duktape.gc(); document.$('#box').text = 'x' + Math.random();");
        PumpMessages();
    }
    EXPECT_EQ(host.Eval(L"document.$('#list').append(kept); kept.click(); kept.attr('data-hit')").GetString(),
              L"1");
    EXPECT_EQ(host.Eval(L"kept.text").GetString(), L"row0");
}
