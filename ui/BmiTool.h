// CBmiTool: the writer of the body-mass-index gauge's data: sex, height and
// weight of the person and the gauge's caption, as the attributes of one
// element "halvora" (see CGraphFlash for the text rules).
#pragma once

#include "ui/GraphFlash.h"

class CBmiTool : public CGraphFlash {
public:
    CBmiTool() { CBmiTool::Init(); }
    void Init() override;

    // list: its first value is a map with "sex" (1 male), "height" (cm),
    // "weight" (tenths of a kg) and "caption". Answers 0, or -1 when the
    // list is empty (strXML untouched).
    int BuildXMLData(const CScriptValue& list, std::wstring& strXML);
};
