// CPopWin: a pop-up panel of the floating bar (note pad, surroundings,
// article navigation, computer use, today's reminders). The panel loads its
// configured page; its pin state decides whether it closes with the bar.
// Workers tell a panel of news by its posters, which only post a command to
// the panel's window; the panel's thread then calls the page function.
#pragma once

#include "ui/SciterWindow.h"

// Pin states: normal (opens and closes with the bar), pinned, topmost.
enum { POP_STATE_NORMAL = 0, POP_STATE_PINNED = 1, POP_STATE_TOPMOST = 2 };

class CPopWin : public CSciterWindow {
public:
    // Finds the panel's root; a panel keeps its window state at 1.
    void Init() override { m_heRoot = GetRootElement(); }
    void SetState(int nState) { m_nPinState = nState; }
    int GetState() const { return m_nPinState; }
    // The page's root, found by Init (usable from any thread for page calls).
    HELEMENT GetRoot() const { return m_heRoot; }

    // The surroundings panel's refreshes (any thread).
    void PostFloatUserEnvRealWeather();
    void PostFloatUserEnvWeatherForecast();
    void PostFloatUserEnvLifeIndex();

protected:
    LRESULT OnCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

private:
    void Post(UINT nId);

    int m_nPinState = POP_STATE_NORMAL;
    HELEMENT m_heRoot{};
};
