// CHealthNote: placeholder until its data area is built; answers the loader's
// success value so that start-up and loading run to their end.
#pragma once

#include "core/UserDataObject.h"
#include "engine/nimboUI.h"

#include <string>

class CHealthNote : public CUserDataObject {
public:
    int LoadFromDB();
    // Applies one server reply; answers 0 (nothing applied yet).
    int BussDataProc(const std::wstring& strReply) override;
};

extern CHealthNote* g_pHealthNote;
