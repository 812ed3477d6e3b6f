// CUserOpPopGraph; see UserOpPopGraph.h.
#include "ui/UserOpPopGraph.h"

#include <tinyxml2.h>

void CUserOpPopGraph::Init() {
    m_strMoviePath = "../content/graph/UserOpPop/UserOpPop.swf";
    m_strDataPath = "../content/graph/UserOpPop/data.xml";
}

int CUserOpPopGraph::BuildXMLData(const GraphRows& rows, std::wstring& strXML) {
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* pRoot = NewRoot(
        doc, "chart", {{{"baseFont", L"宋体"}}, PlainChartFrame(L"", L"", L""), {{"numberSuffix", L"%25"}}});
    for (const auto& row : rows) {
        std::wstring strName = RowField(row, 0);
        int nShare = RowInt(row, 1);
        int nSeconds = RowInt(row, 2);
        tinyxml2::XMLElement* pSet = doc.NewElement("set");
        pRoot->InsertEndChild(pSet);
        SetAttributes(pSet,
                      {{"label", strName},
                       {"value", FormatInt(nShare)},
                       {"tooltext", L"程序分类: " + strName +
                                        Format(L"{br}所占比例: %d％{br}所占时间: %d秒", nShare, nSeconds)}});
    }
    strXML = PrintDocument(doc);
    return 0;
}
