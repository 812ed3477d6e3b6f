// CBmiTool; see BmiTool.h.
#include "ui/BmiTool.h"

#include "engine/ScriptValue.h"
#include "health/HealthResources.h"

#include <tinyxml2.h>

namespace {

// A missing weight shows 4.5 kg and an unmeasured one 53.0 kg; a missing or
// unmeasured height shows 165 cm (the gauge's own defaults).
const int kMissingWeight = 45;
const int kNoDataWeight = 530;
const int kDefaultHeight = 165;

} // namespace

void CBmiTool::Init() {
    m_strMoviePath = "../content/graph/healthElementData/healthElementData.swf";
    m_strDataPath = "../content/graph/healthElementData/data.xml";
}

int CBmiTool::BuildXMLData(const CScriptValue& list, std::wstring& strXML) {
    if (list.Length() == 0)
        return -1;
    const CScriptValue& person = list.GetItem(0);
    int nWeight = MapInt(person, L"weight", kMissingWeight);
    if (nWeight == NODATA_VALUE)
        nWeight = kNoDataWeight;
    int nHeight = MapInt(person, L"height", kDefaultHeight);
    if (nHeight == NODATA_VALUE)
        nHeight = kDefaultHeight;
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* pRoot = doc.NewElement("halvora");
    doc.InsertEndChild(pRoot);
    SetAttributes(pRoot, {{"caption", MapText(person, L"caption", L"体重指数")},
                          {"sex", MapInt(person, L"sex", 0) == 1 ? L"1" : L"0"},
                          {"weight", Format(L"%.1f", nWeight / 10.0)},
                          {"height", FormatInt(nHeight)}});
    strXML = PrintDocument(doc);
    return 0;
}
