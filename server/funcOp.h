// CFuncOp: placeholder until its data area is built; answers the loader's
// success value so that start-up and loading run to their end.
#pragma once

#include "core/UserDataObject.h"
#include "engine/nimboUI.h"

#include <string>

class CFuncOp : public CUserDataObject {
public:
    int ReadFuncOpFromDB();
    // Applies one server reply; answers 0 (nothing applied yet).
    int BussDataProc(const std::wstring& strReply) override;
};

extern CFuncOp* g_pFuncOp;
