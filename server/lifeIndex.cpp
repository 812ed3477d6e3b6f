// Placeholder of CLifeIndex; see lifeIndex.h.
#include "server/lifeIndex.h"

#include "core/ScriptClassBinder.h"

CLifeIndex* g_pLifeIndex = nullptr;

int CLifeIndex::LoadFromDB(int nAreaCodeNo) { (void)nAreaCodeNo; return 0; }

int CLifeIndex::RegisterScriptClass(HVM vm) { return BindEmptyScriptClass(vm, "lifeIndex"); }

int CLifeIndex::BussDataProc(const std::wstring& strReply) {
    (void)strReply;
    return 0;
}
