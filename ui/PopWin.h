// CPopWin: a pop-up panel of the floating bar (note pad, surroundings,
// article navigation, computer use, today's reminders). The panel loads its
// configured page; its pin state decides whether it closes with the bar.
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

private:
    int m_nPinState = POP_STATE_NORMAL;
    HELEMENT m_heRoot;
};
