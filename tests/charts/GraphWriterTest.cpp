// The chart writers: the whole XML text each writer gives for the cases the
// charts must get right (defaults, empty lists, order, decimals, the axis).
#include "engine/ScriptValue.h"
#include "health/HealthResources.h"
#include "tests/common/ScriptValues.h"
#include "ui/BmiTool.h"
#include "ui/HealthElementDataGraph.h"
#include "ui/HomePageAssessGraph.h"
#include "ui/UserOpPopGraph.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace {

struct struBmiCase {
    const char* szName;
    CScriptValue person;
    const wchar_t* szExpected;
};

TEST(BmiToolTest, GaugeAttributesWithTheirDefaults) {
    const struBmiCase cases[] = {
        {"nothing given", ScriptMap({}),
         L"<halvora caption=\"体重指数\" sex=\"0\" weight=\"4.5\" height=\"165\"/>\n"},
        {"height and weight not measured", ScriptMap({{L"height", NODATA_VALUE}, {L"weight", NODATA_VALUE}}),
         L"<halvora caption=\"体重指数\" sex=\"0\" weight=\"53.0\" height=\"165\"/>\n"},
        {"height not measured, no weight", ScriptMap({{L"height", NODATA_VALUE}}),
         L"<halvora caption=\"体重指数\" sex=\"0\" weight=\"4.5\" height=\"165\"/>\n"},
        {"a man of 178 cm and 72.4 kg",
         ScriptMap({{L"sex", 1}, {L"height", 178}, {L"weight", 724}, {L"caption", L"我的体重"}}),
         L"<halvora caption=\"我的体重\" sex=\"1\" weight=\"72.4\" height=\"178\"/>\n"},
        {"sex 2 counts as not male", ScriptMap({{L"sex", 2}, {L"height", 160}, {L"weight", 500}}),
         L"<halvora caption=\"体重指数\" sex=\"0\" weight=\"50.0\" height=\"160\"/>\n"},
    };
    for (const auto& c : cases) {
        std::wstring xml;
        EXPECT_EQ(CBmiTool().BuildXMLData(ScriptList({c.person}), xml), 0) << c.szName;
        EXPECT_EQ(xml, c.szExpected) << c.szName;
    }
}

TEST(BmiToolTest, EmptyListLeavesTheOldText) {
    std::wstring xml = L"old";
    EXPECT_EQ(CBmiTool().BuildXMLData(CScriptValue::MakeArray(), xml), -1);
    EXPECT_EQ(CBmiTool().BuildXMLData(CScriptValue(), xml), -1);
    EXPECT_EQ(xml, L"old");
}

const wchar_t kPieRoot[] =
    L"<chart baseFont=\"宋体\" caption=\"\" animation=\"1\" showValues=\"\" bgColor=\"0\" bgAlpha=\"0\" "
    L"showBorder=\"0\" numDivLines=\"\" showCanvasBg=\"0\" showCanvasBase=\"0\" canvasBaseDepth=\"0\" "
    L"chartLeftMargin=\"4\" chartRightMargin=\"4\" chartTopMargin=\"4\" chartBottomMargin=\"4\" "
    L"numberSuffix=\"%25\"";

TEST(UserOpPopGraphTest, EmptyPieHasTheChartAndNoSlice) {
    std::wstring xml = L"old";
    EXPECT_EQ(CUserOpPopGraph().BuildXMLData({}, xml), 0);
    EXPECT_EQ(xml, std::wstring(kPieRoot) + L"/>\n");
}

TEST(UserOpPopGraphTest, OneSlicePerCategoryInRowOrder) {
    std::wstring xml;
    EXPECT_EQ(CUserOpPopGraph().BuildXMLData(
                  {{L"浏览器", L"60", L"3600"}, {L"办公&文档", L"40", L"2400"}, {L"短行"}}, xml),
              0);
    EXPECT_EQ(
        xml,
        std::wstring(kPieRoot) +
            L">\n"
            L"    <set label=\"浏览器\" value=\"60\" tooltext=\"程序分类: 浏览器{br}所占比例: "
            L"60％{br}所占时间: 3600秒\"/>\n"
            L"    <set label=\"办公&amp;文档\" value=\"40\" tooltext=\"程序分类: 办公&amp;文档{br}所占比例: "
            L"40％{br}所占时间: 2400秒\"/>\n"
            L"    <set label=\"短行\" value=\"0\" tooltext=\"程序分类: 短行{br}所占比例: 0％{br}所占时间: "
            L"0秒\"/>\n"
            L"</chart>\n");
}

TEST(HomePageAssessGraphTest, TrendOldestFirstWithTheAxisOfAllValues) {
    // Newest first, as the assessment table gives them.
    GraphRows rows = {{L"r3", L"20100603", L"85", L"75"},
                      {L"r2", L"20100602", L"90", L"70"},
                      {L"r1", L"20100601", L"80", L"60"}};
    std::wstring xml;
    EXPECT_EQ(CHomePageAssessGraph().BuildXMLData(rows, xml), 0);
    EXPECT_EQ(
        xml,
        L"<chart caption=\"近期健康评估趋势\" animation=\"1\" showValues=\"0\" bgColor=\"0\" bgAlpha=\"0\" "
        L"showBorder=\"0\" numDivLines=\"0\" showCanvasBg=\"0\" showCanvasBase=\"0\" canvasBaseDepth=\"0\" "
        L"chartLeftMargin=\"4\" chartRightMargin=\"4\" chartTopMargin=\"4\" chartBottomMargin=\"4\" "
        L"formatNumberScale=\"0\" canvaspadding=\"0\" lineThickness=\"1\" canvasBgAlpha=\"0\" "
        L"canvasBorderAlpha=\"0\" showYAxisValues=\"0\" showLegend=\"1\" yAxisMinValue=\"60\" "
        L"yAxisMaxValue=\"90\">\n"
        L"    <categories>\n"
        L"        <category label=\"\"/>\n"
        L"        <category label=\"\"/>\n"
        L"        <category label=\"\"/>\n"
        L"    </categories>\n"
        L"    <dataset seriesName=\"评估得分\">\n"
        L"        <set label=\"20100601\" value=\"80\" tooltext=\"评估时间: 20100601{br}评估得分: 80\"/>\n"
        L"        <set label=\"20100602\" value=\"90\" tooltext=\"评估时间: 20100602{br}评估得分: 90\"/>\n"
        L"        <set label=\"20100603\" value=\"85\" tooltext=\"评估时间: 20100603{br}评估得分: 85\"/>\n"
        L"    </dataset>\n"
        L"    <dataset seriesName=\"评估领先率\">\n"
        L"        <set label=\"20100601\" value=\"60\" tooltext=\"评估时间: 20100601{br}评估领先率: "
        L"60％\"/>\n"
        L"        <set label=\"20100602\" value=\"70\" tooltext=\"评估时间: 20100602{br}评估领先率: "
        L"70％\"/>\n"
        L"        <set label=\"20100603\" value=\"75\" tooltext=\"评估时间: 20100603{br}评估领先率: "
        L"75％\"/>\n"
        L"    </dataset>\n"
        L"</chart>\n");
}

TEST(HomePageAssessGraphTest, AxisTable) {
    const struct {
        GraphRows rows;
        const wchar_t* szMinMax;
    } cases[] = {
        {{}, L"yAxisMinValue=\"100\" yAxisMaxValue=\"0\""},
        {{{L"r", L"1", L"120", L"-5"}}, L"yAxisMinValue=\"-5\" yAxisMaxValue=\"120\""},
        {{{L"short row"}}, L"yAxisMinValue=\"0\" yAxisMaxValue=\"0\""},
    };
    for (const auto& c : cases) {
        std::wstring xml;
        CHomePageAssessGraph().BuildXMLData(c.rows, xml);
        EXPECT_NE(xml.find(c.szMinMax), std::wstring::npos) << xml;
    }
}

CScriptValue Record(int nValueNo, int nDecLen, const wchar_t* szTime) {
    return ScriptMap({{L"recDate", 20100615},
                      {L"valueGeneratedTime", szTime},
                      {L"valueNo", nValueNo},
                      {L"decLen", nDecLen},
                      {L"value", L"shown"},
                      {L"unitName", L"℃"}});
}

const wchar_t kHistoryRoot[] =
    L"<chart caption=\"体温\" animation=\"0\" showValues=\"1\" bgAlpha=\"1\" showBorder=\"0\" "
    L"numDivLines=\"0\" "
    L"showCanvasBg=\"1\" formatNumberScale=\"0\" canvaspadding=\"0\" canvasBgAlpha=\"1\" "
    L"canvasBorderAlpha=\"1\" "
    L"showYAxisValues=\"0\" showLegend=\"1\" legendBgAlpha=\"100\" palette=\"1\" lineColor=\"EE30A7\" ";

TEST(HealthElementDataGraphTest, HistoryLineWithItsLabelsTooltipsAndAxis) {
    CScriptValue settings = ScriptList({ScriptMap({{L"caption", L"体温"}, {L"animation", L"0"}})});
    CScriptValue records =
        ScriptList({Record(365, 1, L"2010-06-15 08:30:00.123"), Record(375, 1, L"2010-06-15 09:30:00")});
    std::wstring xml;
    EXPECT_EQ(CHealthElementDataGraph().BuildXMLData(settings, records, xml), 0);
    EXPECT_EQ(
        xml, std::wstring(kHistoryRoot) +
                 L"yAxisMinValue=\"36.2\" yAxisMaxValue=\"37.8\">\n"
                 L"    <categories>\n"
                 L"        <category label=\"20100615\"/>\n"
                 L"        <category label=\"20100615\"/>\n"
                 L"    </categories>\n"
                 L"    <dataset seriesName=\"体温\">\n"
                 L"        <set label=\"2010-06-15 08:30:00\" value=\"36.5\" tooltext=\"发生时间: 2010-06-15 "
                 L"08:30:00{br}最新值: shown℃\"/>\n"
                 L"        <set label=\"2010-06-15 09:30:00\" value=\"37.5\" tooltext=\"发生时间: 2010-06-15 "
                 L"09:30:00{br}最新值: shown℃\"/>\n"
                 L"    </dataset>\n"
                 L"</chart>\n");
}

TEST(HealthElementDataGraphTest, ValueAndAxisDecimalsTable) {
    const struct {
        int nValueNo;
        int nDecLen;
        const wchar_t* szValue;
        const wchar_t* szAxis;
    } cases[] = {
        {365, 1, L"value=\"36.5\"", L"yAxisMinValue=\"36.5\" yAxisMaxValue=\"36.5\""},
        {365, 0, L"value=\"365\"", L"yAxisMinValue=\"365\" yAxisMaxValue=\"365\""},
        {365, -1, L"value=\"365\"", L"yAxisMinValue=\"365\" yAxisMaxValue=\"365\""},
        {1234, 2, L"value=\"12.34\"", L"yAxisMinValue=\"12.34\" yAxisMaxValue=\"12.34\""},
    };
    for (const auto& c : cases) {
        std::wstring xml;
        CHealthElementDataGraph().BuildXMLData(ScriptList({ScriptMap({})}),
                                               ScriptList({Record(c.nValueNo, c.nDecLen, L"t")}), xml);
        EXPECT_NE(xml.find(c.szValue), std::wstring::npos) << xml;
        EXPECT_NE(xml.find(c.szAxis), std::wstring::npos) << xml;
    }
}

TEST(HealthElementDataGraphTest, MissingFieldsTakeTheDefaults) {
    std::wstring xml;
    EXPECT_EQ(CHealthElementDataGraph().BuildXMLData(CScriptValue(), ScriptList({ScriptMap({})}), xml), 0);
    EXPECT_EQ(
        xml,
        L"<chart caption=\"\" animation=\"1\" showValues=\"1\" bgAlpha=\"1\" showBorder=\"0\" "
        L"numDivLines=\"0\" "
        L"showCanvasBg=\"1\" formatNumberScale=\"0\" canvaspadding=\"0\" canvasBgAlpha=\"1\" "
        L"canvasBorderAlpha=\"1\" showYAxisValues=\"0\" showLegend=\"1\" legendBgAlpha=\"100\" palette=\"1\" "
        L"lineColor=\"EE30A7\" yAxisMinValue=\"-29999\" yAxisMaxValue=\"-29999\">\n"
        L"    <categories>\n"
        L"        <category label=\"\"/>\n"
        L"    </categories>\n"
        L"    <dataset seriesName=\"\">\n"
        L"        <set label=\"\" value=\"-29999\" tooltext=\"发生时间: {br}最新值: \"/>\n"
        L"    </dataset>\n"
        L"</chart>\n");
}

TEST(HealthElementDataGraphTest, NoRecordsLeavesTheOldText) {
    std::wstring xml = L"old";
    EXPECT_EQ(
        CHealthElementDataGraph().BuildXMLData(ScriptList({ScriptMap({})}), CScriptValue::MakeArray(), xml),
        -1);
    EXPECT_EQ(xml, L"old");
}

TEST(GraphFlashTest, WritersNameTheirMovies) {
    EXPECT_EQ(CBmiTool().GetMoviePath(), "../content/graph/healthElementData/healthElementData.swf");
    EXPECT_EQ(CUserOpPopGraph().GetDataPath(), "../content/graph/UserOpPop/data.xml");
    EXPECT_EQ(CHomePageAssessGraph().GetMoviePath(), "../content/graph/homePageAssess/homePageAssess.swf");
    EXPECT_EQ(CHealthElementDataGraph().GetDataPath(), "../content/graph/healthElementData/data.xml");
}

} // namespace
