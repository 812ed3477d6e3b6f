// CHomePageAssessGraph; see HomePageAssessGraph.h.
#include "ui/HomePageAssessGraph.h"

#include <tinyxml2.h>

#include <algorithm>

namespace {

// The row fields (from 0) and the axis the scores start from.
enum { FIELD_TIME = 1, FIELD_SCORE = 2, FIELD_LEAD_RATE = 3 };
const int kAxisStartMin = 100;
const int kAxisStartMax = 0;

} // namespace

void CHomePageAssessGraph::Init() {
    m_strMoviePath = "../content/graph/homePageAssess/homePageAssess.swf";
    m_strDataPath = "../content/graph/homePageAssess/data.xml";
}

int CHomePageAssessGraph::BuildXMLData(const GraphRows& rows, std::wstring& strXML) {
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* pRoot = NewRoot(doc, "chart",
                                          {PlainChartFrame(L"近期健康评估趋势", L"0", L"0"),
                                           {{"formatNumberScale", L"0"},
                                            {"canvaspadding", L"0"},
                                            {"lineThickness", L"1"},
                                            {"canvasBgAlpha", L"0"},
                                            {"canvasBorderAlpha", L"0"},
                                            {"showYAxisValues", L"0"},
                                            {"showLegend", L"1"}}});
    tinyxml2::XMLElement* pCategories = doc.NewElement("categories");
    tinyxml2::XMLElement* pScores = doc.NewElement("dataset");
    tinyxml2::XMLElement* pLeadRates = doc.NewElement("dataset");
    pRoot->InsertEndChild(pCategories);
    pRoot->InsertEndChild(pScores);
    pRoot->InsertEndChild(pLeadRates);
    SetAttribute(pScores, "seriesName", L"评估得分");
    SetAttribute(pLeadRates, "seriesName", L"评估领先率");
    int nMin = kAxisStartMin;
    int nMax = kAxisStartMax;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        int nTime = RowInt(*row, FIELD_TIME);
        int nScore = RowInt(*row, FIELD_SCORE);
        int nLeadRate = RowInt(*row, FIELD_LEAD_RATE);
        tinyxml2::XMLElement* pCategory = doc.NewElement("category");
        pCategories->InsertEndChild(pCategory);
        SetAttribute(pCategory, "label", L"");
        tinyxml2::XMLElement* pScore = doc.NewElement("set");
        pScores->InsertEndChild(pScore);
        SetAttributes(pScore, {{"label", FormatInt(nTime)},
                               {"value", FormatInt(nScore)},
                               {"tooltext", Format(L"评估时间: %d{br}评估得分: %d", nTime, nScore)}});
        tinyxml2::XMLElement* pLeadRate = doc.NewElement("set");
        pLeadRates->InsertEndChild(pLeadRate);
        SetAttributes(pLeadRate,
                      {{"label", FormatInt(nTime)},
                       {"value", FormatInt(nLeadRate)},
                       {"tooltext", Format(L"评估时间: %d{br}评估领先率: %d％", nTime, nLeadRate)}});
        nMin = std::min({nMin, nScore, nLeadRate});
        nMax = std::max({nMax, nScore, nLeadRate});
    }
    SetAttribute(pRoot, "yAxisMinValue", FormatInt(nMin));
    SetAttribute(pRoot, "yAxisMaxValue", FormatInt(nMax));
    strXML = PrintDocument(doc);
    return 0;
}
