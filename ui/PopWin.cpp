// CPopWin; see PopWin.h.
#include "ui/PopWin.h"

#include "ui/CommandIds.h"

namespace {

// The panel commands that call one page function without argument on the
// panel's root.
struct struPanelCommand {
    UINT nId;
    const char* szFuncName;
};

const struPanelCommand kPanelCommands[] = {
    {ID_POP_REALWEATHER, "FloatUserEnvRealWeather"},
    {ID_POP_LIFEINDEX, "FloatUserEnvLifeIndex"},
    {ID_POP_WEATHERFORECAST, "FloatUserEnvWeatherForecast"},
};

} // namespace

void CPopWin::Post(UINT nId) {
    if (m_hWnd)
        PostMessageW(m_hWnd, WM_COMMAND, nId, 0);
}

void CPopWin::PostFloatUserEnvRealWeather() {
    Post(ID_POP_REALWEATHER);
}
void CPopWin::PostFloatUserEnvWeatherForecast() {
    Post(ID_POP_WEATHERFORECAST);
}
void CPopWin::PostFloatUserEnvLifeIndex() {
    Post(ID_POP_LIFEINDEX);
}

LRESULT CPopWin::OnCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    UINT nId = LOWORD(wParam);
    for (const struPanelCommand& command : kPanelCommands) {
        if (command.nId != nId)
            continue;
        if (m_heRoot)
            CallScriptFunction(m_heRoot, command.szFuncName);
        return 0;
    }
    return CSciterWindow::OnCommand(msg, wParam, lParam, bHandled);
}
