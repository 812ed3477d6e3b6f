// CHomePageAssessGraph: the writer of the home page's assessment trend: two
// lines over the latest assessments, the score and the lead rate, oldest
// first (see CGraphFlash for the text rules).
#pragma once

#include "ui/GraphFlash.h"

class CHomePageAssessGraph : public CGraphFlash {
public:
    CHomePageAssessGraph() { CHomePageAssessGraph::Init(); }
    void Init() override;

    // rows: the latest assessments, newest first; fields 2, 3 and 4 (from
    // 1) are the time, the score and the lead rate. Answers 0.
    int BuildXMLData(const GraphRows& rows, std::wstring& strXML);
};
