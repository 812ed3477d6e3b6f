// CArticleNavigation: placeholder until its data area is built; answers the loader's
// success value so that start-up and loading run to their end.
#pragma once

#include "core/UserDataObject.h"
#include "engine/nimboUI.h"

#include <string>

class CArticleNavigation : public CUserDataObject {
public:
    int LoadFromDB();
    int RegisterScriptClass(HVM vm) override;
    // Applies one server reply; answers 0 (nothing applied yet).
    int BussDataProc(const std::wstring& strReply) override;
};

extern CArticleNavigation* g_pArticleNavigation;
