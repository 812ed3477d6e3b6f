// The engine's page on the test display: a screenshot shows a border, a
// table's cells, an image, text in two fonts (Chinese too) in their colours
// at their laid-out places; the real mouse wheel (SendInput) over a long list
// scrolls it, and the screen shows the rows that moved up.
#include "engine/DomElement.h"
#include "engine/LayoutBox.h"
#include "engine/nimboUI.h"
#include "tests/common/ScreenInput.h"
#include "tests/common/WaitFor.h"
#include "tests/engine/EngineHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const int kWindowX = 8, kWindowY = 8; // a corner other test programs' centred windows leave free

const char kPage[] = R"HTML(<html><head><style>
body { background-color: #ffffff }
#box { position: absolute; left: 10px; top: 10px; width: 100px; height: 40px; border: 4px solid #ff0000;
       background-color: #00ff00 }
table { position: absolute; left: 10px; top: 70px; border-spacing: 0 }
td { width: 60px; height: 30px; padding: 0 }
.latin { font-family: "DejaVu Serif", serif; font-size: 20px; color: #000000 }
.cjk { font-family: 'WenQuanYi Micro Hei'; font-size: 20px; color: #000000 }
#list { position: absolute; left: 250px; top: 100px; width: 120px; height: 100px; overflow: auto }
.row { height: 20px; background-color: #8080ff }
.first { background-color: #ff8080 }
</style></head><body>
<div id=box></div>
<table><tr><td id=blue style='background-color:#0000ff'></td><td id=yellow style='background-color:#ffff00'></td>
</tr></table>
<img id=pic src='pic.bmp' style='position:absolute;left:200px;top:10px'>
<div style='position:absolute;left:10px;top:120px;width:220px'><span id=latin class=latin>Hello</span>
<span id=latin2 class=cjk>Hello</span><div id=chinese class=cjk>中文测试</div></div>
<div id=list>ROWS</div>
</body></html>)HTML";

class EngineScreenTest : public testing::Test {
protected:
    void SetUp() override {
        std::string rows;
        for (int i = 0; i < 20; ++i)
            rows += std::string("<div class='row") + (i < 2 ? " first" : "") + "' id=row" +
                    std::to_string(i) + "></div>";
        std::string page = kPage;
        page.replace(page.find("ROWS"), 4, rows);
        m_host.m_mapServed[L"file://C:/pages/pic.bmp"] = SolidBmp(20, 20, RGB(255, 0, 255));
        SetWindowPos(m_host.m_hWnd, HWND_TOPMOST, kWindowX, kWindowY, 0, 0, SWP_NOSIZE);
        ShowWindow(m_host.m_hWnd, SW_SHOW);
        ASSERT_TRUE(m_host.LoadHtml(page));
        SetForegroundWindow(m_host.m_hWnd);
        SetFocus(m_host.m_hWnd);
        UpdateWindow(m_host.m_hWnd);
    }
    POINT Screen(int x, int y) {
        POINT pt{x, y};
        ClientToScreen(m_host.m_hWnd, &pt);
        return pt;
    }
    RECT Rect(const wchar_t* szSelector) {
        RECT rc{};
        SciterGetElementLocation(SciterSelectElement(m_host.Root(), szSelector), &rc);
        return rc;
    }
    // True when every point shows this window (other programs share the display).
    bool OwnsPoints(const std::vector<POINT>& points) {
        SetWindowPos(m_host.m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        PumpMessages();
        for (const POINT& pt : points)
            if (WindowFromPoint(pt) != m_host.m_hWnd)
                return false;
        return true;
    }
    // The colours at the client points once the window shows them all.
    std::vector<std::string> Colors(const std::vector<POINT>& client,
                                    const std::vector<std::string>& expected) {
        std::vector<POINT> points;
        for (const POINT& pt : client)
            points.push_back(Screen(pt.x, pt.y));
        std::vector<std::string> colors;
        WaitFor(
            [&] {
                PumpMessages();
                return OwnsPoints(points) && (colors = ScreenColors(points)) == expected;
            },
            20000);
        return colors;
    }
    CEngineHost m_host{true, 400, 300};
};

bool IsDark(const std::string& color) {
    return color.size() == 6 && std::stoi(color.substr(0, 2), nullptr, 16) < 0x80 &&
           std::stoi(color.substr(2, 2), nullptr, 16) < 0x80 &&
           std::stoi(color.substr(4, 2), nullptr, 16) < 0x80;
}

// Whether the screen shows dark (text) pixels inside the client rect.
bool ShowsText(const RECT& rc, const std::function<POINT(int, int)>& screen) {
    std::vector<POINT> points;
    for (int y = rc.top + 2; y < rc.bottom - 1; y += 2)
        for (int x = rc.left + 1; x < rc.right; x += 2)
            points.push_back(screen(x, y));
    for (const std::string& color : ScreenColors(points))
        if (IsDark(color))
            return true;
    return false;
}

} // namespace

TEST_F(EngineScreenTest, AScreenshotShowsBordersCellsAnImageAndTextInTwoFonts) {
    RECT box = Rect(L"#box"), blue = Rect(L"#blue"), yellow = Rect(L"#yellow"), pic = Rect(L"#pic");
    EXPECT_EQ(box.right - box.left, 108);
    EXPECT_EQ(pic.right - pic.left, 20);
    std::vector<POINT> points = {
        {box.left + 1, box.top + 1},   // the border
        {box.left + 50, box.top + 20}, // inside it
        {(blue.left + blue.right) / 2, (blue.top + blue.bottom) / 2},
        {(yellow.left + yellow.right) / 2, (yellow.top + yellow.bottom) / 2},
        {pic.left + 10, pic.top + 10},
        {300, 250}, // the body
    };
    const std::vector<std::string> expected = {"FF0000", "00FF00", "0000FF", "FFFF00", "FF00FF", "FFFFFF"};
    EXPECT_EQ(Colors(points, expected), expected);
    // The same word in two fonts takes two widths: the layout measured each.
    RECT latin = Rect(L"#latin"), latin2 = Rect(L"#latin2"), chinese = Rect(L"#chinese");
    EXPECT_NE(latin.right - latin.left, latin2.right - latin2.left);
    EXPECT_GT(chinese.bottom - chinese.top, 15);
    auto screen = [&](int x, int y) { return Screen(x, y); };
    EXPECT_TRUE(ShowsText(latin, screen)) << "Latin text painted";
    RECT chineseText = chinese;
    chineseText.right = chineseText.left + 80; // four characters of 20px
    EXPECT_TRUE(ShowsText(chineseText, screen)) << "Chinese text painted";
    // Beside the text, nothing but the body.
    RECT beside{latin.left, chinese.bottom + 4, latin.left + 60, chinese.bottom + 14};
    EXPECT_FALSE(ShowsText(beside, screen));
}

TEST_F(EngineScreenTest, TheMouseWheelOverALongListScrollsIt) {
    RECT list = Rect(L"#list");
    std::vector<POINT> top = {{list.left + 20, list.top + 5}};
    EXPECT_EQ(Colors(top, {"FF8080"}), std::vector<std::string>{"FF8080"}) << "the first rows at the top";
    POINT over = Screen(list.left + 20, list.top + 50);
    ASSERT_TRUE(WaitFor([&] { return OwnsPoints({over}); }, 20000));
    SetCursorPos(over.x, over.y);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_WHEEL;
    input.mi.mouseData = static_cast<DWORD>(-WHEEL_DELTA);
    ASSERT_EQ(SendInput(1, &input, sizeof input), 1u);
    ASSERT_TRUE(WaitFor(
        [&] {
            PumpMessages();
            return Rect(L"#row0").top < list.top;
        },
        10000))
        << "the wheel scrolled the list";
    EXPECT_EQ(Rect(L"#row0").top, list.top - 48);
    EXPECT_EQ(Colors(top, {"8080FF"}), std::vector<std::string>{"8080FF"}) << "later rows moved up";
    // The body around the list does not move.
    EXPECT_EQ(Rect(L"#box").top, 10);
}
