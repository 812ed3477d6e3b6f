// CHealthElementDataGraph: the writer of one health element's history line:
// one point per record, labelled by its time, with an axis a little wider
// than the values (see CGraphFlash for the text rules).
#pragma once

#include "ui/GraphFlash.h"

class CHealthElementDataGraph : public CGraphFlash {
public:
    CHealthElementDataGraph() { CHealthElementDataGraph::Init(); }
    void Init() override;

    // settings: its first value is a map with "caption", "animation",
    // "showValues" and "showLegend". records: maps with "recDate",
    // "valueGeneratedTime", "valueNo", "decLen" and "value"; the first also
    // gives "unitName". Answers 0, or -1 when there are no records (strXML
    // untouched).
    int BuildXMLData(const CScriptValue& settings, const CScriptValue& records, std::wstring& strXML);
};
