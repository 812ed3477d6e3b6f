// CUserOperation: placeholder until its data area is built; answers the loader's
// success value so that start-up and loading run to their end.
#pragma once

#include "core/UserDataObject.h"
#include "engine/nimboUI.h"

#include <string>

class CUserOperation : public CUserDataObject {
public:
    int StartWork();
    bool GetUseSecondByName(const wchar_t* name, int& seconds);
    int RegisterScriptClass(HVM vm) override;
    // Applies one server reply; answers 0 (nothing applied yet).
    int BussDataProc(const std::wstring& strReply) override;
    // One computer-use sample (the main frame's timer 50); answers 0.
    virtual int RecordUserOpertion() { return 0; }
    virtual ~CUserOperation() = default;
    int m_nRecordPeriod = 180000;
};

extern CUserOperation* g_pUserOperation;
