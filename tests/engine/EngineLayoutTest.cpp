// The page layout: boxes checked by their laid-out rectangles (block flow,
// margins, padding, borders, box sizing, inline wrapping at blanks and
// between CJK characters with the real font's widths, tables, positioned
// boxes, a hidden box shown again, a scroll box and its range), the cascade
// and inheritance, malformed style sheets, deep nesting and images.
#include "engine/DomElement.h"
#include "engine/EngineWindow.h"
#include "engine/ImageCache.h"
#include "engine/LayoutBox.h"
#include "engine/nimboUI.h"
#include "tests/engine/EngineHost.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

const int kAny = INT_MIN; // a side the case does not check

RECT RectOf(CEngineHost& host, const wchar_t* szSelector) {
    RECT rc{-1, -1, -1, -1};
    HELEMENT he = SciterSelectElement(host.Root(), szSelector);
    if (he)
        SciterGetElementLocation(he, &rc);
    return rc;
}

std::string Narrow(const std::wstring& text) {
    int len = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                  nullptr, nullptr);
    std::string out(static_cast<size_t>(len), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], len, nullptr,
                        nullptr);
    return out;
}

// The width GDI gives text in a font of the given family and pixel size,
// and the font's ascent + descent: the numbers the layout must use.
struct struTextMetrics {
    int nWidth;
    int nHeight;
};
struTextMetrics Measure(const wchar_t* szFamily, int nSize, const std::wstring& text) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font =
        CreateFontW(-nSize, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, szFamily);
    HGDIOBJ old = SelectObject(dc, font);
    int width = 0;
    for (wchar_t c : text) {
        SIZE size{};
        GetTextExtentPoint32W(dc, &c, 1, &size);
        width += size.cx;
    }
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return {width, tm.tmAscent + tm.tmDescent};
}

struct struBoxCase {
    const char* szName;
    std::string strHtml;
    std::vector<std::pair<const wchar_t*, RECT>> vecBoxes;
};

void ExpectBoxes(const struBoxCase& c) {
    CEngineHost host(false, 400, 300);
    ASSERT_TRUE(host.LoadHtml(c.strHtml)) << c.szName;
    for (const auto& box : c.vecBoxes) {
        RECT rc = RectOf(host, box.first);
        const LONG* got = &rc.left;
        const LONG* want = &box.second.left;
        static const char* kSides[] = {"left", "top", "right", "bottom"};
        for (int i = 0; i < 4; ++i)
            if (want[i] != kAny) {
                EXPECT_EQ(got[i], want[i]) << c.szName << " " << Narrow(box.first) << " " << kSides[i];
            }
    }
}

std::string Page(const std::string& body, const std::string& head = "") {
    return "<html><head>" + head + "</head><body style='width:400px'>" + body + "</body></html>";
}

} // namespace

TEST(EngineLayout, BoxesTakeTheirPlaces) {
    const struBoxCase cases[] = {
        {"block flow",
         Page("<div id=a style='height:20px'></div><div id=b style='height:30px'></div>"),
         {{L"#a", {0, 0, 400, 20}}, {L"#b", {0, 20, 400, 50}}}},
        {"margins, adjacent ones collapsed",
         Page("<div id=a style='height:10px;margin:5px 10px 20px'></div><div id=b "
              "style='height:10px;margin-top:8px'>"
              "</div>"),
         {{L"#a", {10, 5, 390, 15}}, {L"#b", {0, 35, 400, 45}}}},
        {"padding and border",
         Page("<div id=a style='width:100px;height:20px;padding:5px;border:2px solid red'>"
              "<div id=b style='height:10px'></div></div>"),
         {{L"#a", {0, 0, 114, 34}}, {L"#b", {7, 7, 107, 17}}}},
        {"border-box sizing",
         Page("<div id=a style='width:100px;height:30px;padding:5px;border:2px solid "
              "red;box-sizing:border-box'>"
              "<div id=b style='height:4px'></div></div>"),
         {{L"#a", {0, 0, 100, 30}}, {L"#b", {7, 7, 93, 11}}}},
        {"min and max width",
         Page("<div id=a style='max-width:150px;height:5px'></div><div id=b style='width:50px;min-width:80px;"
              "height:5px'></div><div id=c style='width:50%;height:5px;margin:0 auto'></div>"),
         {{L"#a", {0, 0, 150, 5}}, {L"#b", {0, 5, 80, 10}}, {L"#c", {100, 10, 300, 15}}}},
        {"inline-blocks wrap and centre",
         Page(
             "<div style='width:100px'><span id=a style='display:inline-block;width:60px;height:10px'></span>"
             "<span id=b style='display:inline-block;width:60px;height:10px'></span></div>"
             "<div style='width:200px;text-align:center'><span id=c style='display:inline-block;width:50px;"
             "height:10px'></span></div>"),
         {{L"#a", {0, kAny, 60, kAny}}, {L"#b", {0, kAny, 60, kAny}}, {L"#c", {75, kAny, 125, kAny}}}},
        {"absolute inside relative",
         Page(
             "<div id=r style='position:relative;left:10px;top:5px;margin-top:20px;width:200px;height:100px'>"
             "<div id=a style='position:absolute;left:30px;top:40px;width:50px;height:10px'></div>"
             "<div id=c style='position:absolute;right:10px;bottom:10px;width:20px;height:20px'></div></div>"
             "<div id=after style='height:5px'></div>"),
         {{L"#r", {10, 25, 210, 125}},
          {L"#a", {40, 65, 90, 75}},
          {L"#c", {180, 95, 200, 115}},
          {L"#after", {0, 120, 400, 125}}}},
        {"placed by left and top from the parent, as pages always were",
         Page("<div id=p style='left:10px;top:20px;width:100px;height:50px'>"
              "<div id=c style='left:5px;top:6px;width:10px;height:10px'></div>"
              "<div id=d style='top:30px;width:10px;height:10px'></div></div>"
              "<div id=flow style='height:7px'></div>"),
         {{L"#p", {10, 20, 110, 70}},
          {L"#c", {15, 26, 25, 36}},
          {L"#d", {10, 50, 20, 60}},
          {L"#flow", {0, 0, 400, 7}}}},
        {"table columns from widths and content",
         Page(
             "<table id=t><tr><td id=a style='width:80px;padding:0'></td><td id=b "
             "style='width:40px;padding:0'>"
             "</td></tr><tr><td id=c style='padding:0;height:15px'></td><td id=d style='padding:0'></td></tr>"
             "</table>"),
         {{L"#t", {0, 0, 120, kAny}},
          {L"#a", {0, 0, 80, kAny}},
          {L"#b", {80, 0, 120, kAny}},
          {L"#c", {0, kAny, 80, kAny}},
          {L"#d", {80, kAny, 120, kAny}}}},
        {"a wide table shares its width by the columns' widths",
         Page("<table style='width:300px;border-spacing:0'><tr><td id=a style='width:100px;padding:0'></td>"
              "<td id=b style='width:50px;padding:0'></td></tr></table>"),
         {{L"#a", {0, 0, 200, kAny}}, {L"#b", {200, 0, 300, kAny}}}},
        {"cells share the row's height and centre their content",
         Page("<table style='border-spacing:2px'><tr><td id=a style='padding:0'><div id=in style='width:5px;"
              "height:10px'></div></td><td id=b style='padding:0'><div style='width:10px;height:60px'></div>"
              "</td></tr></table>"),
         {{L"#a", {2, 2, 7, 62}}, {L"#b", {9, 2, 19, 62}}, {L"#in", {2, 27, 7, 37}}}},
        {"a cell's content aligns within the cell's own height",
         Page("<table style='border-spacing:0'><tr><td id=a "
              "style='padding:0;height:40px;vertical-align:bottom'>"
              "<div id=low style='width:5px;height:10px'></div></td><td id=b style='padding:0;height:40px'>"
              "<div id=mid style='width:5px;height:10px'></div></td></tr></table>"),
         {{L"#a", {0, 0, 5, 40}}, {L"#low", {0, 30, 5, 40}}, {L"#mid", {5, 15, 10, 25}}}},
        {"hidden boxes take no room",
         Page("<div id=x style='display:none;height:50px'></div><div id=y hidden style='height:50px'></div>"
              "<div id=z style='height:5px'></div>"),
         {{L"#x", {0, 0, 0, 0}}, {L"#z", {0, 0, 400, 5}}}},
        {"replaced elements keep their default sizes",
         Page("<div style='width:500px'><chart id=c></chart><input id=i type=text></div>"),
         {{L"#c", {0, kAny, 300, kAny}}, {L"#i", {300, kAny, 420, kAny}}}},
    };
    for (const struBoxCase& c : cases)
        ExpectBoxes(c);
}

TEST(EngineLayout, ButtonLabelsAreCentred) {
    CEngineHost host(false, 400, 300);
    ASSERT_TRUE(host.LoadHtml(Page("<button id=b style='left:0px;top:0px;width:200px;height:40px'>"
                                   "<span id=s style='display:inline-block;width:20px;height:10px'></span>"
                                   "</button>")));
    RECT span = RectOf(host, L"#s");
    EXPECT_EQ(span.left, 90);
    RECT button = RectOf(host, L"#b");
    EXPECT_NEAR((span.top + span.bottom) / 2.0, (button.top + button.bottom) / 2.0, 4.0);
}

// A check box on a line of text, as browsers place it: its small margin
// around it (4 pixels before it, 3 after), its border box standing on the
// text's baseline, its middle near the middle of the text beside it. A
// button's width and height hold its padding and border.
TEST(EngineLayout, ACheckBoxOnALineStandsOnTheBaselineBesideItsText) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font =
        CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma");
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    CEngineHost host(false, 400, 300);
    ASSERT_TRUE(host.LoadHtml(Page("<div style='font-family:Tahoma;font-size:13px;line-height:18px'>"
                                   "<input type=checkbox id=c><span id=t>Enabled</span></div>"
                                   "<button id=b style='left:0px;top:40px;width:80px;height:24px;"
                                   "padding:2px 10px;border:1px solid red'>x</button>")));
    RECT box = RectOf(host, L"#c"), text = RectOf(host, L"#t");
    EXPECT_EQ(box.left, 4);
    EXPECT_EQ(box.right - box.left, 13);
    EXPECT_EQ(box.bottom - box.top, 13);
    EXPECT_EQ(text.left, box.right + 3);
    EXPECT_EQ(box.bottom, text.bottom - tm.tmDescent) << "on the baseline";
    EXPECT_NEAR((box.top + box.bottom) / 2.0, (text.top + text.bottom) / 2.0, 3.0);
    RECT button = RectOf(host, L"#b");
    EXPECT_EQ(button.right - button.left, 80);
    EXPECT_EQ(button.bottom - button.top, 24);
}

TEST(EngineLayout, TextWrapsAtBlanksAndBetweenCjkCharactersWithTheFontsWidths) {
    const wchar_t* family = L"Tahoma";
    struTextMetrics word = Measure(family, 12, L"aaaa");
    struTextMetrics twoWords = Measure(family, 12, L"aaaa bbbb");
    struTextMetrics space = Measure(family, 12, L" ");
    std::string style = "font-family:Tahoma;font-size:12px";
    CEngineHost host(false, 400, 300);
    ASSERT_TRUE(
        host.LoadHtml(Page("<div id=d style='" + style + ";width:" + std::to_string(twoWords.nWidth + 2) +
                           "px'><span id=w1>aaaa</span> <span id=w2>bbbb</span> <span id=w3>cccc</span>"
                           "</div>")));
    RECT w1 = RectOf(host, L"#w1"), w2 = RectOf(host, L"#w2"), w3 = RectOf(host, L"#w3");
    EXPECT_EQ(w1.left, 0);
    EXPECT_EQ(w1.right - w1.left, word.nWidth);
    EXPECT_EQ(w2.left, word.nWidth + space.nWidth);
    EXPECT_EQ(w2.top, w1.top);
    EXPECT_EQ(w3.left, 0) << "the third word goes to the next line";
    EXPECT_EQ(w3.top, w1.top + word.nHeight);
    EXPECT_EQ(RectOf(host, L"#d").bottom, 2 * word.nHeight);

    // Chinese text has no blanks: it breaks between any two characters.
    const wchar_t* cjkFamily = L"WenQuanYi Micro Hei";
    struTextMetrics three = Measure(cjkFamily, 16, L"\x4e2d\x6587\x4e2d");
    CEngineHost cjk(false, 400, 300);
    ASSERT_TRUE(
        cjk.LoadHtml(Page("<div id=d style=\"font-family:'WenQuanYi Micro Hei';font-size:16px;width:" +
                          std::to_string(three.nWidth + 1) +
                          "px\"><span id=c1>\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad</span><span id=c2>"
                          "\xe6\x96\x87\xe4\xb8\xad\xe6\x96\x87</span></div>")));
    RECT c1 = RectOf(cjk, L"#c1"), c2 = RectOf(cjk, L"#c2");
    EXPECT_EQ(c1.right - c1.left, three.nWidth);
    EXPECT_EQ(c2.left, 0);
    EXPECT_EQ(c2.top, c1.top + three.nHeight);

    // white-space:nowrap keeps a line whole however narrow the box.
    CEngineHost nowrap(false, 400, 300);
    ASSERT_TRUE(nowrap.LoadHtml(Page("<div id=d style='" + style +
                                     ";width:10px;white-space:nowrap'>"
                                     "<span id=w1>aaaa</span> <span id=w3>bbbb</span></div>")));
    EXPECT_EQ(RectOf(nowrap, L"#w3").top, RectOf(nowrap, L"#w1").top);
    EXPECT_EQ(RectOf(nowrap, L"#w3").left, word.nWidth + space.nWidth);
}

TEST(EngineLayout, AHiddenBoxShownFromAScriptTakesItsPlaceAndStyleChangesReplaceTheirValue) {
    CEngineHost host(false, 400, 300);
    ASSERT_TRUE(
        host.LoadHtml(Page("<div id=a style='display:none;height:20px'></div><div id=b style='height:5px'>"
                           "<input id=field type=text></div>")));
    HELEMENT a = SciterSelectElement(host.Root(), L"#a");
    HELEMENT field = SciterSelectElement(host.Root(), L"#field");
    EXPECT_FALSE(CEngineWindow::IsElementRendered(a));
    EXPECT_TRUE(CEngineWindow::IsElementRendered(field));
    EXPECT_EQ(RectOf(host, L"#b").top, 0);
    host.Eval(L"document.$('#a').style('display', 'block')");
    EXPECT_TRUE(CEngineWindow::IsElementRendered(a));
    EXPECT_EQ(RectOf(host, L"#a").bottom, 20);
    EXPECT_EQ(RectOf(host, L"#b").top, 20);
    host.Eval(L"document.$('#b').style('display', 'none')");
    EXPECT_FALSE(CEngineWindow::IsElementRendered(field)) << "an ancestor hidden hides it";
    host.Eval(L"document.$('#a').style('height', '30px'); document.$('#a').style('height', '40px')");
    EXPECT_EQ(RectOf(host, L"#a").bottom, 40);
    std::wstring style = host.Eval(L"document.$('#a').attr('style')").GetString();
    EXPECT_EQ(style.find(L"30px"), std::wstring::npos) << "the earlier value is gone: " << Narrow(style);
    EXPECT_EQ(style.find(L"height"), style.rfind(L"height"));
}

TEST(EngineLayout, AScrollBoxScrollsItsContentWithTheWheelWithinItsRange) {
    CEngineHost host(true, 400, 300);
    std::string rows;
    for (int i = 0; i < 10; ++i)
        rows += "<button id=r" + std::to_string(i) + " style='display:block;height:30px'></button>";
    ASSERT_TRUE(
        host.LoadHtml(Page("<div id=s style='top:20px;width:200px;height:100px;overflow:auto'>" + rows +
                           "</div><div id=plain style='top:150px;width:100px;height:40px;"
                           "overflow:hidden'><div id=deep style='height:100px'></div></div>")));
    HELEMENT list = SciterSelectElement(host.Root(), L"#s");
    EXPECT_EQ(RectOf(host, L"#r0").top, 20);
    EXPECT_EQ(RectOf(host, L"#r0").right, 200 - 12) << "beside the scroll bar";
    ASSERT_TRUE(list->m_pBox);
    EXPECT_EQ(list->m_pBox->MaxScroll(), 200);
    auto wheel = [&](int x, int y, int delta) {
        POINT pt{x, y};
        ClientToScreen(host.m_hWnd, &pt);
        SendMessageW(host.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(pt.x, pt.y));
    };
    wheel(50, 50, -WHEEL_DELTA); // one notch down
    EXPECT_EQ(RectOf(host, L"#r0").top, 20 - 48);
    EXPECT_FALSE(CEngineWindow::IsElementRendered(SciterSelectElement(host.Root(), L"#r0")))
        << "scrolled out";
    EXPECT_TRUE(CEngineWindow::IsElementRendered(SciterSelectElement(host.Root(), L"#r1"))) << "partly shown";
    for (int i = 0; i < 10; ++i)
        wheel(50, 50, -WHEEL_DELTA);
    EXPECT_EQ(RectOf(host, L"#r0").top, 20 - 200) << "stops at the end of its range";
    EXPECT_EQ(RectOf(host, L"#r9").bottom, 120);
    // A click under the scrolled list hits the row shown there.
    host.m_vecEvents.clear();
    SendMessageW(host.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 110));
    SendMessageW(host.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(50, 110));
    ASSERT_FALSE(host.m_vecEvents.empty());
    EXPECT_EQ(host.m_vecEvents.back(), L"0:click:r9");
    wheel(50, 50, 30 * WHEEL_DELTA);
    EXPECT_EQ(RectOf(host, L"#r0").top, 20);
    // A box with overflow hidden neither scrolls nor shows a bar.
    wheel(50, 170, -WHEEL_DELTA);
    EXPECT_EQ(RectOf(host, L"#deep").top, 150);
    EXPECT_EQ(RectOf(host, L"#deep").right, 100);
}

namespace {

// Every element's box of two pages whose trees have the same shape.
void ExpectSameBoxes(const HELEMENT& changed, const HELEMENT& fresh, const char* szCase) {
    ASSERT_EQ(changed->GetChildren().size(), fresh->GetChildren().size()) << szCase;
    {
        RECT a{}, b{};
        SciterGetElementLocation(changed, &a);
        SciterGetElementLocation(fresh, &b);
        if (changed->IsText() && changed->m_pBox && fresh->m_pBox) { // a text's box: its lines
            a = changed->m_pBox->m_rcBorder;
            b = fresh->m_pBox->m_rcBorder;
        }
        EXPECT_TRUE(EqualRect(&a, &b))
            << szCase << ": <" << Narrow(changed->GetTag()) << " id=" << Narrow(changed->GetAttribute(L"id"))
            << "> " << a.left << "," << a.top << "," << a.right << "," << a.bottom << " fresh " << b.left
            << "," << b.top << "," << b.right << "," << b.bottom;
    }
    for (size_t i = 0; i < changed->GetChildren().size(); ++i)
        ExpectSameBoxes(changed->GetChildren()[i], fresh->GetChildren()[i], szCase);
}

std::string ListPage(const std::string& cell, const std::string& rowClass, const std::string& hidden) {
    std::string rows;
    for (int i = 0; i < 6; ++i)
        rows += "<tr" + std::string(i == 2 ? " id=r2 class='" + rowClass + "'" : "") + "><td id=c" +
                std::to_string(i) + ">" + (i == 1 ? cell : "cell " + std::to_string(i)) + "</td><td>" +
                "<span style='display:inline-block;width:20px;height:30px'></span> x</td></tr>";
    return Page("<style>.tall td { height: 40px } td { vertical-align: middle }</style>"
                "<div style='width:300px'><table id=t style='width:100%'>" +
                rows +
                "</table>"
                "<div id=h style='display:" +
                hidden +
                ";height:25px'></div><p id=after>after</p>"
                "<div style='position:relative;height:20px'><div id=abs style='position:absolute;bottom:0;"
                "right:0;width:10px;height:10px'></div></div></div>");
}

} // namespace

// The layout redoes only what changed; the result must be what a fresh load
// of the changed page lays out.
TEST(EngineLayout, AChangedPageLaysOutAsAFreshLoadOfIt) {
    const std::string longText = "a much longer text that wraps over several lines of the narrow cell";
    struct {
        const char* szCase;
        const wchar_t* szScript;
        std::string strFresh;
    } cases[] = {
        {"a cell's text grows",
         L"document.$('#c1').text = 'a much longer text that wraps over several lines of "
         L"the narrow cell'",
         ListPage(longText, "", "none")},
        {"a row's class makes it taller", L"document.$('#r2').attr('class', 'tall')",
         ListPage("cell 1", "tall", "none")},
        {"a hidden block is shown", L"document.$('#h').style('display', 'block')",
         ListPage("cell 1", "", "block")},
    };
    for (const auto& c : cases) {
        CEngineHost changed(false, 400, 300);
        ASSERT_TRUE(changed.LoadHtml(ListPage("cell 1", "", "none")));
        RECT rc;
        SciterGetElementLocation(changed.Root(), &rc); // laid out before the change
        changed.Eval(c.szScript);
        CEngineHost fresh(false, 400, 300);
        ASSERT_TRUE(fresh.LoadHtml(c.strFresh));
        ExpectSameBoxes(changed.Root(), fresh.Root(), c.szCase);
    }
}
