// The cascade as a table: which declaration wins (defaults, sheets by
// specificity and order, the style attribute, !important, state
// pseudo-classes) and what children inherit; linked style sheets asked of the
// host; malformed CSS skipped and logged once; nesting beyond the limit cut;
// images decoded or, when unreadable, taking no room.
#include "engine/DomElement.h"
#include "engine/EngineWindow.h"
#include "engine/LayoutBox.h"
#include "engine/nimboUI.h"
#include "tests/engine/EngineHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

const struComputedStyle& StyleOf(CEngineHost& host, const wchar_t* szSelector) {
    static const struComputedStyle s_none;
    HELEMENT he = SciterSelectElement(host.Root(), szSelector);
    RECT rc;
    if (!he || !SciterGetElementLocation(he, &rc) || !he->m_pBox)
        return s_none;
    return he->m_pBox->Style();
}

int CountDebugLines(const std::wstring& strPart) {
    int count = 0;
    for (const std::wstring& line : DebugOutputLines())
        count += line.find(strPart) != std::wstring::npos ? 1 : 0;
    return count;
}

} // namespace

TEST(EngineStyle, TheCascadeAndInheritanceDecideEachProperty) {
    CEngineHost host;
    host.m_mapServed[L"file://C:/pages/linked.css"] = "#linked { color: #0a0b0c } .late { color: #111111 }";
    ASSERT_TRUE(host.LoadHtml(
        "<html><head><link rel='stylesheet' href='linked.css'><style>"
        "div { color: red; font-size: 20px }"
        ".c { color: blue }"
        "#i { color: green }"
        "div.c { color: #123456 }"
        ".late { color: #222222 }"
        ".late { color: #333333 }"
        "p { color: #010203 !important }"
        ".box { background-color: yellow; border: 3px solid #00ff00; padding: 1em }"
        "button:hover { color: #aa0000 } button:disabled { color: #00aa00 } .cur:current { color: #0000aa }"
        "span { font-weight: bold }"
        "</style></head><body>"
        "<div id=plain>x</div><div class=c id=cls>x</div><div class=c id=i>x</div><span class=c "
        "id=spanc>x</span>"
        "<div id=late class=late>x</div><div id=attr style='color:#445566'>x</div>"
        "<p id=imp style='color:#999999'>x</p><div id=linked>x</div>"
        "<div class=box id=box><span id=child>x</span></div>"
        "<button id=hover>x</button><button id=off disabled>x</button><div class=cur id=cur>x</div>"
        "<div "
        "style='font-family:Tahoma;font-style:italic;text-align:right;line-height:30px;white-space:nowrap'>"
        "<i id=inh>x</i></div>"
        "</body></html>"));
    HELEMENT hover = SciterSelectElement(host.Root(), L"#hover");
    hover->m_nState |= NIMBO_STATE_HOVER;
    HELEMENT cur = SciterSelectElement(host.Root(), L"#cur");
    cur->m_nState |= NIMBO_STATE_CURRENT;
    CEngineWindow::UpdateElement(hover);
    struct {
        const wchar_t* szSelector;
        std::function<bool(const struComputedStyle&)> fnCheck;
        const char* szWhy;
    } cases[] = {
        {L"#plain", [](const struComputedStyle& s) { return s.crColor == RGB(255, 0, 0); }, "tag rule"},
        {L"#cls", [](const struComputedStyle& s) { return s.crColor == RGB(0x12, 0x34, 0x56); },
         "tag.class beats .class"},
        {L"#i", [](const struComputedStyle& s) { return s.crColor == RGB(0, 128, 0); }, "id beats classes"},
        {L"#spanc", [](const struComputedStyle& s) { return s.crColor == RGB(0, 0, 255); },
         ".class on a span"},
        {L"#late", [](const struComputedStyle& s) { return s.crColor == RGB(0x33, 0x33, 0x33); },
         "the later of equal rules, and the page's sheet after the linked one"},
        {L"#attr", [](const struComputedStyle& s) { return s.crColor == RGB(0x44, 0x55, 0x66); },
         "the style attribute beats rules"},
        {L"#imp", [](const struComputedStyle& s) { return s.crColor == RGB(1, 2, 3); },
         "!important beats the attribute"},
        {L"#linked", [](const struComputedStyle& s) { return s.crColor == RGB(10, 11, 12); }, "linked sheet"},
        {L"#box",
         [](const struComputedStyle& s) {
             return s.bHasBackground && s.crBackground == RGB(255, 255, 0) && s.nBorderWidth[0] == 3 &&
                    s.crBorder[2] == RGB(0, 255, 0) && s.padding[1].Resolve(0, s.nFontSize, 0) == 20;
         },
         "background, border shorthand, padding in em of the font size"},
        {L"#child",
         [](const struComputedStyle& s) {
             return !s.bHasBackground && s.nBorderWidth[0] == 0 && s.crColor == RGB(255, 0, 0) &&
                    s.nFontSize == 20 && s.nFontWeight == 700;
         },
         "colour and font inherited, background and border not"},
        {L"#hover", [](const struComputedStyle& s) { return s.crColor == RGB(0xaa, 0, 0); }, ":hover state"},
        {L"#off", [](const struComputedStyle& s) { return s.crColor == RGB(0, 0xaa, 0); },
         ":disabled from the attribute"},
        {L"#cur", [](const struComputedStyle& s) { return s.crColor == RGB(0, 0, 0xaa); }, ":current state"},
        {L"#inh",
         [](const struComputedStyle& s) {
             return s.strFontFamily == L"Tahoma" && s.bItalic && s.eTextAlign == ETextAlign::Right &&
                    s.lineHeight.Resolve(0, s.nFontSize, 0) == 30 && s.bNoWrap;
         },
         "text properties inherited"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(c.fnCheck(StyleOf(host, c.szSelector))) << c.szWhy;
    // A state change restyles: the hover colour goes with the state.
    hover->m_nState &= ~NIMBO_STATE_HOVER;
    CEngineWindow::UpdateElement(hover);
    EXPECT_EQ(StyleOf(host, L"#hover").crColor, RGB(0, 0, 0));
    bool askedForSheet = false;
    for (const std::wstring& url : host.m_vecAsked)
        askedForSheet = askedForSheet || url == L"file://C:/pages/linked.css";
    EXPECT_TRUE(askedForSheet) << "the sheet comes through the host's resource request";
}

TEST(EngineStyle, MalformedCssIsSkippedDeclarationByDeclarationAndLoggedOnce) {
    ClearDebugOutput();
    CEngineHost host;
    ASSERT_TRUE(
        host.LoadHtml("<html><head><style>"
                      "div { color: ; width: 10qx; height: 20px; foo: bar; background-color: notacolour; "
                      "border: 2px solid blue }"
                      "@media print { div { height: 5px } }"
                      "p color red }"
                      "div[ { height: 99px }"
                      "/* unclosed { comment */ .ok { width: 30px"
                      "</style></head><body><div id=a style='height:;;width:40px;color:rgb(1,2'>x</div>"
                      "<div class=ok id=b style='height:5px'></div></body></html>"));
    RECT rc;
    ASSERT_TRUE(SciterGetElementLocation(SciterSelectElement(host.Root(), L"#a"), &rc));
    EXPECT_EQ(rc.bottom - rc.top, 24) << "20px and the 2px border survive";
    EXPECT_EQ(rc.right - rc.left, 44);
    ASSERT_TRUE(SciterGetElementLocation(SciterSelectElement(host.Root(), L"#b"), &rc));
    EXPECT_EQ(rc.right - rc.left, 34) << "a rule cut off by the end of the sheet still applies";
    host.Eval(L"document.$('#a').style('width', 'bogus'); document.$('#a').update()");
    ASSERT_TRUE(SciterGetElementLocation(SciterSelectElement(host.Root(), L"#a"), &rc));
    EXPECT_EQ(CountDebugLines(L"CSS skipped"), 1) << "once per page";
}

TEST(EngineStyle, NestingBeyondTheLimitIsCutAndLogged) {
    ClearDebugOutput();
    CEngineHost host;
    std::string html = "<html><body>";
    for (int i = 0; i < 400; ++i)
        html += "<div>";
    html += "<span id=deepest>x</span>";
    for (int i = 0; i < 400; ++i)
        html += "</div>";
    html += "<div id=after style='height:5px'></div></body></html>";
    ASSERT_TRUE(host.LoadHtml(html));
    HELEMENT deepest = SciterSelectElement(host.Root(), L"#deepest");
    ASSERT_TRUE(deepest);
    EXPECT_FALSE(CEngineWindow::IsElementRendered(deepest));
    EXPECT_TRUE(CEngineWindow::IsElementRendered(SciterSelectElement(host.Root(), L"#after")));
    EXPECT_EQ(CountDebugLines(L"nested deeper"), 1);
}

TEST(EngineStyle, ImagesTakeTheirSizeAndUnreadableOnesTakeNoRoom) {
    CEngineHost host;
    host.m_mapServed[L"file://C:/pages/pic.bmp"] = SolidBmp(7, 5, RGB(1, 2, 3));
    host.m_mapServed[L"file://C:/pages/bad.png"] = "\x89PNG not really an image";
    ASSERT_TRUE(host.LoadHtml(
        "<html><body><img id=pic src='pic.bmp'><img id=bad src='bad.png'>"
        "<img id=sized src='pic.bmp' width=14><img id=missing src='none.png'>"
        "<div id=bg style=\"background-image:url('pic.bmp');height:3px\"></div></body></html>"));
    RECT rc;
    ASSERT_TRUE(SciterGetElementLocation(SciterSelectElement(host.Root(), L"#pic"), &rc));
    EXPECT_EQ(rc.right - rc.left, 7);
    EXPECT_EQ(rc.bottom - rc.top, 5);
    ASSERT_TRUE(SciterGetElementLocation(SciterSelectElement(host.Root(), L"#bad"), &rc));
    EXPECT_EQ(rc.right - rc.left, 0);
    ASSERT_TRUE(SciterGetElementLocation(SciterSelectElement(host.Root(), L"#sized"), &rc));
    EXPECT_EQ(rc.right - rc.left, 14);
    EXPECT_EQ(rc.bottom - rc.top, 10) << "the height follows the width";
    ASSERT_TRUE(SciterGetElementLocation(SciterSelectElement(host.Root(), L"#missing"), &rc));
    EXPECT_EQ(rc.right - rc.left, 0);
    // Painting what cannot be read is no crash.
    UpdateWindow(host.m_hWnd);
    RedrawWindow(host.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}
