// CUserOpPopGraph: the writer of the computer-use pie's data: one slice per
// program category with its share and its seconds (see CGraphFlash for the
// text rules).
#pragma once

#include "ui/GraphFlash.h"

class CUserOpPopGraph : public CGraphFlash {
public:
    CUserOpPopGraph() { CUserOpPopGraph::Init(); }
    void Init() override;

    // rows: per category its name, share in percent and seconds. Answers 0
    // (no rows: the chart element without slices).
    int BuildXMLData(const GraphRows& rows, std::wstring& strXML);
};
