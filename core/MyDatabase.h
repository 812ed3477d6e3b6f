// CMyDatabase: the database access layer with the process-wide write lock.
#pragma once

#include "engine/nimboUI.h"

class CMyDatabase {
public:
    // Starts the SQL thread on the user database and makes writes usable.
    int Init();
    // Binds the database script classes on a window's script engine.
    int RegisterScriptClass(HVM vm);
};

extern CMyDatabase* g_pMyDatabase;
