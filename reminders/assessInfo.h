// CAssessInfo: placeholder until its data area is built; answers the loader's
// success value so that start-up and loading run to their end, and takes the
// score-to-rank tables the parameters hand it without keeping them yet.
#pragma once

#include "core/UserDataObject.h"
#include "engine/nimboUI.h"

#include <string>

struct struParameter;

class CAssessInfo : public CUserDataObject {
public:
    int LoadFromDB();
    int RegisterScriptClass(HVM vm) override;
    // Applies one server reply; answers 0 (nothing applied yet).
    int BussDataProc(const std::wstring& strReply) override;
    // One rank table ("assessPoint_..." parameter); answers 0.
    int SetAssessOrderTable(const struParameter& record);
};

extern CAssessInfo* g_pAssessInfo;
