// Placeholder of CWeatherForecast; see weatherForecast.h.
#include "server/weatherForecast.h"

#include "core/ScriptClassBinder.h"

CWeatherForecast* g_pWeatherForecast = nullptr;

int CWeatherForecast::LoadFromDB(int nAreaCodeNo) { (void)nAreaCodeNo; return 0; }

int CWeatherForecast::RegisterScriptClass(HVM vm) { return BindEmptyScriptClass(vm, "weatherForecast"); }

int CWeatherForecast::BussDataProc(const std::wstring& strReply) {
    (void)strReply;
    return 0;
}
