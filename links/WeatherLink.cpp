// The program's own weather link; see WeatherLink.h.
#include "server/WeatherLink.h"

#include "health/HealthResources.h"
#include "ui/FloatBarWin.h"
#include "ui/MainFrame.h"
#include "ui/PopWin.h"

#include <atomic>

namespace {

CWeatherLink g_ProgramLink;
std::atomic<CWeatherLink*> g_pLink{&g_ProgramLink};

// The floating bar's surroundings panel, null while there is none.
CPopWin* SurroundWin() {
    return g_pFloatBarWin ? g_pFloatBarWin->m_pSurroundWin : nullptr;
}

} // namespace

CWeatherLink* GetWeatherLink() {
    return g_pLink.load();
}

void SetWeatherLink(CWeatherLink* pLink) {
    g_pLink = pLink ? pLink : &g_ProgramLink;
}

int CWeatherLink::SetElementValueBatch(const CScriptValue& list) {
    return g_pHealthResources ? g_pHealthResources->SetHealthElementValue_Batch(list) : -1;
}

std::wstring CWeatherLink::FormatElementValue(const std::wstring& strID, int nValueNo) {
    return g_pHealthResources ? g_pHealthResources->GetElementValueByValueNo(strID, nValueNo)
                              : std::wstring();
}

// The main frame keeps what is posted before its window exists.
void CWeatherLink::PostHomePageRealWeather() {
    if (g_pMainFrame)
        g_pMainFrame->PostHomePageRealWeather();
}

void CWeatherLink::PostHomePageLifeIndex() {
    if (g_pMainFrame)
        g_pMainFrame->PostHomePageLifeIndex();
}

void CWeatherLink::PostFloatUserEnvRealWeather() {
    if (CPopWin* pPanel = SurroundWin())
        pPanel->PostFloatUserEnvRealWeather();
}

void CWeatherLink::PostFloatUserEnvWeatherForecast() {
    if (CPopWin* pPanel = SurroundWin())
        pPanel->PostFloatUserEnvWeatherForecast();
}

void CWeatherLink::PostFloatUserEnvLifeIndex() {
    if (CPopWin* pPanel = SurroundWin())
        pPanel->PostFloatUserEnvLifeIndex();
}
