// CUserEnv: the user-environment record and the script class "userEnv"; see
// UserEnv.h.
#include "health/UserEnv.h"

#include "core/ScriptClassBinder.h"

CUserEnv* g_pUserEnv = nullptr;

int CUserEnv::LoadFromDB() {
    return 0;
}

int CUserEnv::AirQualityLevelOf(int nAirQuality) {
    // A level of 1, "best", for a figure the program does not hold would be a false reading.
    if (nAirQuality < 0)
        return -1;
    const int kLevelTops[] = {200, 400, 600, 800};
    int nLevel = 1;
    for (int nTop : kLevelTops) {
        if (nAirQuality <= nTop)
            return nLevel;
        ++nLevel;
    }
    return nLevel;
}

int CUserEnv::GetAirQualityLevel() const {
    return AirQualityLevelOf(m_nDevAirQuality);
}

int CUserEnv::BussDataProc(const std::wstring& strReply) {
    (void)strReply;
    return 0;
}

namespace {

// One read-only property, read from g_pUserEnv at the time of the read.
template <class T> ScriptHandler EnvProperty(T (*pfnRead)(const CUserEnv&), T failure) {
    return [pfnRead, failure](struScriptCall&) {
        return CScriptValue(g_pUserEnv ? pfnRead(*g_pUserEnv) : failure);
    };
}

ScriptHandler RowInt(int struUserEnvironment::*pMember) {
    return [pMember](struScriptCall&) {
        return CScriptValue(g_pUserEnv ? g_pUserEnv->GetUserEnvironment().*pMember : -1);
    };
}

ScriptHandler RowText(std::wstring struUserEnvironment::*pMember) {
    return [pMember](struScriptCall&) {
        return CScriptValue(g_pUserEnv ? g_pUserEnv->GetUserEnvironment().*pMember : std::wstring());
    };
}

ScriptClassPtr BuildUserEnvClass() {
    using E = struUserEnvironment;
    return CScriptClassBinder("userEnv")
        .Method("GetDevStatus", [](struScriptCall&) { return CScriptValue(0); })
        .Property("devAirQuality",
                  EnvProperty<int>([](const CUserEnv& e) { return e.GetAirQualityLevel(); }, -1))
        .Property("devHumidity", EnvProperty<int>([](const CUserEnv& e) { return e.GetDevHumidity(); }, -1))
        .Property("devTemperature",
                  EnvProperty<int>([](const CUserEnv& e) { return e.GetDevTemperature(); }, USERENV_NO_VALUE))
        .Property("userNo", RowInt(&E::userNo))
        .Property("recNo", RowInt(&E::recNo))
        .Property("recDate", RowInt(&E::recDate))
        .Property("lastTime", RowText(&E::lastTime))
        .Property("thisTime", RowText(&E::thisTime))
        .Property("duration", RowInt(&E::duration))
        .Property("averageTemperature", RowInt(&E::averageTemperature))
        .Property("averageHumidity", RowInt(&E::averageHumidity))
        .Property("averageAirQuality", RowInt(&E::averageAirQuality))
        .Property("averageAirQualityLevel", RowInt(&E::averageAirQualityLevel))
        .Property("status", RowText(&E::status))
        .Property("note", RowText(&E::note))
        .Property("modifyTime", RowText(&E::modifyTime))
        .Build();
}

} // namespace

int CUserEnv::RegisterScriptClass(HVM vm) {
    static const ScriptClassPtr s_pClass = BuildUserEnvClass();
    return BindScriptClass(vm, s_pClass);
}
