// nimboUI's chart element on the test display: the XML of the program's own
// writers drawn as a gauge, a pie (with and without slices), a trend and a
// history line, checked by screenshot at points whose colours follow from
// the documented geometry (engine/README.md, "Charts").
#include "engine/ChartView.h"
#include "engine/DomElement.h"
#include "engine/ScriptValue.h"
#include "health/HealthResources.h"
#include "tests/common/ScreenInput.h"
#include "tests/common/ScriptValues.h"
#include "tests/common/WaitFor.h"
#include "tests/engine/EngineHost.h"
#include "ui/BmiTool.h"
#include "ui/HealthElementDataGraph.h"
#include "ui/HomePageAssessGraph.h"
#include "ui/UserOpPopGraph.h"

#include <gtest/gtest.h>

namespace {

const char kPage[] =
    "<html><body style=\"background-color:#ffffff\">"
    "<chart id=\"gauge\" kind=\"gauge\" style=\"left:0px;top:0px;width:300px;height:100px\"></chart>"
    "<chart id=\"pie\" style=\"left:320px;top:0px;width:300px;height:140px\"></chart>"
    "<chart id=\"trend\" kind=\"trend\" style=\"left:0px;top:160px;width:300px;height:140px\"></chart>"
    "<chart id=\"line\" style=\"left:320px;top:160px;width:300px;height:140px\"></chart>"
    "<chart id=\"empty\" kind=\"pie\" style=\"left:0px;top:320px;width:300px;height:140px\"></chart>"
    "</body></html>";

class ChartViewScreenTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_host.LoadHtml(kPage));
        std::wstring xml;
        CBmiTool().BuildXMLData(
            ScriptList({ScriptMap({{L"height", NODATA_VALUE}, {L"weight", NODATA_VALUE}})}), xml);
        SetXml(L"gauge", xml);
        CUserOpPopGraph().BuildXMLData({{L"浏览器", L"60", L"3600"}, {L"办公", L"40", L"2400"}}, xml);
        SetXml(L"pie", xml);
        CUserOpPopGraph().BuildXMLData({}, xml);
        SetXml(L"empty", xml);
        CHomePageAssessGraph().BuildXMLData(
            {{L"", L"3", L"85", L"75"}, {L"", L"2", L"90", L"70"}, {L"", L"1", L"80", L"60"}}, xml);
        SetXml(L"trend", xml);
        auto record = [](int nValueNo) {
            return ScriptMap(
                {{L"valueNo", nValueNo}, {L"decLen", 1}, {L"valueGeneratedTime", L"2010-06-15 08:30:00"}});
        };
        CHealthElementDataGraph().BuildXMLData(ScriptList({ScriptMap({{L"caption", L"体温"}})}),
                                               ScriptList({record(365), record(375)}), xml);
        SetXml(L"line", xml);
        SetWindowPos(m_host.m_hWnd, HWND_TOPMOST, 0, 0, 640, 480, SWP_SHOWWINDOW);
        SciterUpdateWindow(m_host.m_hWnd);
        PumpMessages();
    }
    void SetXml(const wchar_t* szId, const std::wstring& xml) {
        HELEMENT he = SciterSelectElement(m_host.Root(), (std::wstring(L"#") + szId).c_str());
        ASSERT_NE(he, nullptr) << szId;
        he->SetAttribute(L"value", xml);
    }
    // The colours once the window is drawn and on top (other test programs
    // share the display and may cover it for a while).
    std::vector<std::string> ColorsWhenShown(const std::vector<POINT>& points,
                                             const std::vector<std::string>& expected) {
        std::vector<std::string> colors;
        WaitFor(
            [&] {
                SetWindowPos(m_host.m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
                InvalidateRect(m_host.m_hWnd, nullptr, TRUE);
                PumpMessages();
                return (colors = ScreenColors(points)) == expected;
            },
            20000);
        return colors;
    }
    CEngineHost m_host{true, 640, 480};
};

TEST_F(ChartViewScreenTest, KindsFollowTheAttributeOrTheXml) {
    const struct {
        const wchar_t* szId;
        ChartKind eKind;
    } cases[] = {{L"gauge", CHART_GAUGE},
                 {L"pie", CHART_PIE},
                 {L"trend", CHART_TREND},
                 {L"line", CHART_LINE},
                 {L"empty", CHART_PIE}};
    for (const auto& c : cases)
        EXPECT_EQ(GetChartKind(SciterSelectElement(m_host.Root(), (std::wstring(L"#") + c.szId).c_str())),
                  c.eKind)
            << c.szId;
    SetXml(L"pie", L"<chart><set value=");
    EXPECT_EQ(GetChartKind(SciterSelectElement(m_host.Root(), L"#pie")), CHART_NONE)
        << "broken XML draws nothing";
}

TEST_F(ChartViewScreenTest, EachChartKindShowsItsColoursAtItsPlaces) {
    const struct {
        POINT pt;
        const char* szColor;
        const char* szWhat;
    } points[] = {
        {{40, 50}, "3399FF", "gauge: underweight band"},
        {{110, 50}, "33CC66", "gauge: normal band"},
        {{160, 50}, "FF9933", "gauge: overweight band"},
        {{250, 50}, "EE3333", "gauge: obese band"},
        {{98, 45}, "000000", "gauge: marker at BMI 19.5 (165 cm, 53.0 kg)"},
        {{404, 71}, "3366CC", "pie: first slice (60 %) at three o'clock"},
        {{354, 71}, "FF9900", "pie: second slice (40 %) at nine o'clock"},
        {{442, 26}, "3366CC", "pie: the first slice's legend swatch"},
        {{59, 391}, "DDDDDD", "empty pie: a grey disc"},
        {{55, 214}, "3366CC", "trend: the oldest score 80 on the axis 60..90"},
        {{55, 280}, "FF9900", "trend: the oldest lead rate 60 at the axis' bottom"},
        {{150, 182}, "3366CC", "trend: the score 90 at the axis' top"},
        {{399, 263}, "EE30A7", "line: 36.5 on the axis 36.2..37.8 in the line colour"},
        {{541, 199}, "EE30A7", "line: 37.5"},
        {{200, 130}, "FFFFFF", "the page between the charts"},
    };
    std::vector<POINT> at;
    std::vector<std::string> expected;
    for (const auto& p : points) {
        at.push_back(p.pt);
        expected.push_back(p.szColor);
    }
    std::vector<std::string> colors = ColorsWhenShown(at, expected);
    ASSERT_EQ(colors.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(colors[i], expected[i]) << points[i].szWhat;
}

} // namespace
