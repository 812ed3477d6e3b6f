// CHealthElementDataGraph; see HealthElementDataGraph.h.
#include "ui/HealthElementDataGraph.h"

#include "engine/ScriptValue.h"
#include "health/HealthResources.h"

#include <tinyxml2.h>

#include <cmath>

namespace {

// A time label shows "yyyy-mm-dd hh:mm:ss", without fractions of a second.
const size_t kTimeLabelLength = 19;
// The axis reaches 30 % of the values' span beyond each end.
const double kAxisMargin = 0.3;
// Where the search for the smallest and the largest value starts.
const double kSmallestStart = 999999;
const double kLargestStart = NODATA_VALUE;

} // namespace

void CHealthElementDataGraph::Init() {
    m_strMoviePath = "../content/graph/healthElementData/healthElementData.swf";
    m_strDataPath = "../content/graph/healthElementData/data.xml";
}

int CHealthElementDataGraph::BuildXMLData(const CScriptValue& settings, const CScriptValue& records,
                                          std::wstring& strXML) {
    if (records.Length() == 0)
        return -1;
    const CScriptValue& setting = settings.GetItem(0);
    std::wstring strCaption = MapText(setting, L"caption", L"");
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* pRoot = doc.NewElement("chart");
    doc.InsertEndChild(pRoot);
    SetAttributes(pRoot, {{"caption", strCaption},
                          {"animation", MapText(setting, L"animation", L"1")},
                          {"showValues", MapText(setting, L"showValues", L"1")},
                          {"bgAlpha", L"1"},
                          {"showBorder", L"0"},
                          {"numDivLines", L"0"},
                          {"showCanvasBg", L"1"},
                          {"formatNumberScale", L"0"},
                          {"canvaspadding", L"0"},
                          {"canvasBgAlpha", L"1"},
                          {"canvasBorderAlpha", L"1"},
                          {"showYAxisValues", L"0"},
                          {"showLegend", MapText(setting, L"showLegend", L"1")},
                          {"legendBgAlpha", L"100"},
                          {"palette", L"1"},
                          {"lineColor", L"EE30A7"}});
    tinyxml2::XMLElement* pCategories = doc.NewElement("categories");
    tinyxml2::XMLElement* pDataset = doc.NewElement("dataset");
    pRoot->InsertEndChild(pCategories);
    pRoot->InsertEndChild(pDataset);
    SetAttribute(pDataset, "seriesName", strCaption);
    std::wstring strUnit = MapText(records.GetItem(0), L"unitName", L"");
    double dSmallest = kSmallestStart;
    double dLargest = kLargestStart;
    int nDecLen = 0;
    for (int i = 0; i < records.Length(); ++i) {
        const CScriptValue& record = records.GetItem(i);
        tinyxml2::XMLElement* pCategory = doc.NewElement("category");
        pCategories->InsertEndChild(pCategory);
        SetAttribute(pCategory, "label", MapText(record, L"recDate", L""));
        std::wstring strTime = MapText(record, L"valueGeneratedTime", L"").substr(0, kTimeLabelLength);
        nDecLen = MapInt(record, L"decLen", 0);
        double dValue = MapInt(record, L"valueNo", NODATA_VALUE);
        for (int n = 0; n < nDecLen; ++n)
            dValue /= 10;
        dSmallest = std::fmin(dSmallest, dValue);
        dLargest = std::fmax(dLargest, dValue);
        tinyxml2::XMLElement* pSet = doc.NewElement("set");
        pDataset->InsertEndChild(pSet);
        SetAttributes(pSet, {{"label", strTime},
                             {"value", FormatDecimals(dValue, nDecLen)},
                             {"tooltext", L"发生时间: " + strTime + L"{br}最新值: " +
                                              MapText(record, L"value", L"") + strUnit}});
    }
    double dSpan = (dLargest - dSmallest) * kAxisMargin;
    SetAttribute(pRoot, "yAxisMinValue", FormatDecimals(dSmallest - dSpan, nDecLen));
    SetAttribute(pRoot, "yAxisMaxValue", FormatDecimals(dLargest + dSpan, nDecLen));
    strXML = PrintDocument(doc);
    return 0;
}
