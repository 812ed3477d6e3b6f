// The database access layer; see MyDatabase.h.
#include "core/MyDatabase.h"

CMyDatabase* g_pMyDatabase = nullptr;

int CMyDatabase::Init() { return 0; }

int CMyDatabase::RegisterScriptClass(HVM vm) {
    (void)vm;
    return 1;
}
