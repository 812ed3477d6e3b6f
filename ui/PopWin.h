// CPopWin: a pop-up panel of the floating bar (note pad, surroundings,
// article navigation, computer use, today's reminders). The bar makes the
// five panels, opens one when the mouse rests on its item and closes it when
// the mouse has left both the bar and the panel; a pinned (or topmost)
// panel stays until the user unpins it with the page's "cancellock" item.
//
// Threads. "NoteWin" runs on a UI thread of its own, the other four on the
// main frame's thread with the bar. The bar shows, hides and places the
// panels from its thread (window calls work across threads); the pin state
// is atomic because both threads read and write it. Posters may be called
// from any thread: they only post a command id to the panel's window.
#pragma once

#include "ui/SciterWindow.h"

#include <atomic>

class CFloatBarWin;

// Pin states: normal (opens and closes with the bar), pinned, topmost.
enum { POP_STATE_NORMAL = 0, POP_STATE_PINNED = 1, POP_STATE_TOPMOST = 2 };

// The gap the bar, its panels and the work area's edges keep.
enum { POP_BAR_GAP = 4, POP_EDGE_GAP = 2 };

// Moves the proposed position of pPos so that the window stays inside the
// work area rcWork, POP_EDGE_GAP pixels in; where the window is larger than
// the area its right (bottom) edge wins. rcWindow is the window's current
// rectangle (for the parts a SWP_NOMOVE or SWP_NOSIZE change leaves alone).
void ClampToWorkArea(WINDOWPOS* pPos, const RECT& rcWindow, const RECT& rcWork);
// The clamp of a window's own WM_WINDOWPOSCHANGING, in the current work area.
void ClampWindowPosToWorkArea(HWND hWnd, WINDOWPOS* pPos);
// True when the cursor is over the window's rectangle (false without a window).
bool IsCursorOverWindow(HWND hWnd);

class CPopWin : public CSciterWindow {
public:
    CPopWin() {
        m_dwStyle = 0x900A0000;
        m_dwExStyle = 0x80080;
    }

    // Rounded corners, the pin state reset, the page's elements found; a
    // panel keeps its window state at 1.
    void Init() override;
    LRESULT OnNcHitTest(int x, int y) override;
    bool OnBehaviorEvent(HELEMENT he, HELEMENT heTarget, UINT nCode, UINT_PTR nReason) override;
    LRESULT OnCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT OnMouseMove(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT OnTimer(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT OnWindowPosChanging(UINT msg, WPARAM wParam, WINDOWPOS* pPos, BOOL& bHandled) override;

    // Moves the panel beside the bar's window (see PlaceBeside).
    void PlaceByFloatBar();
    // Where a w x h panel goes beside the bar rectangle rcBar: above it,
    // right-aligned; below it when there is no room above, left-aligned when
    // there is none to the left.
    static POINT PlaceBeside(const RECT& rcBar, int w, int h);

    void SetState(int nState) { m_nPinState = nState; }
    int GetState() const { return m_nPinState.load(); }
    // The page's root, found by Init.
    HELEMENT GetRoot() const { return m_heRoot; }
    bool IsLeaveTimerRunning() const { return m_bLeaveTimerRunning; }

    // Posters of the panel commands (ui/CommandIds.h).
    void PostShowNavigationTip();
    void PostFloatUserenvUserOpInfo();
    void PostFloatNavigationArticle();
    void PostFloatUserEnvUserEnv();
    void PostFloatUserEnvWeatherForecast();
    void PostFloatUserEnvLifeIndex();
    void PostFloatUserEnvRealWeather();
    void PostFloatAlertTodayAlertInfo();
    // Only when charts are available.
    void PostLoadFlashTrend();

    // The bar that opens and closes this panel (set by the bar).
    CFloatBarWin* m_pFloatBar = nullptr;

private:
    void Post(UINT nId);
    // The page-item clicks "lock", "mosttop" and "cancellock".
    bool OnPinItem(const HELEMENT& heTarget);

    std::atomic<int> m_nPinState{POP_STATE_NORMAL};
    bool m_bLeaveTimerRunning = false;
    HELEMENT m_heRoot;
    HELEMENT m_heBody;
    HELEMENT m_heCaption;
    HELEMENT m_heLock;
    HELEMENT m_heMostTop;
    HELEMENT m_heCancelLock;
};
