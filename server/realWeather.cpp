// Placeholder of CRealWeather; see realWeather.h.
#include "server/realWeather.h"

#include "core/ScriptClassBinder.h"

CRealWeather* g_pRealWeather = nullptr;

int CRealWeather::LoadFromDB(int nAreaCodeNo) { (void)nAreaCodeNo; return 0; }

int CRealWeather::RegisterScriptClass(HVM vm) { return BindEmptyScriptClass(vm, "realWeather"); }

int CRealWeather::BussDataProc(const std::wstring& strReply) {
    (void)strReply;
    return 0;
}
