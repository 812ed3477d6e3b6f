// CPopWin; see PopWin.h.
#include "ui/PopWin.h"

#include "ui/CommandIds.h"
#include "ui/FloatBarWin.h"
#include "ui/ShellServices.h"

#include <algorithm>

namespace {

const int kCornerSize = 18;
// The engine's pop-up-dismissed event, answered so nothing else reacts.
const UINT kPopupDismissed = 9;

// The panel commands and the page function each calls on the panel's root.
const struct {
    UINT nId;
    const char* szFunc;
} kPanelCommands[] = {
    {ID_POP_REALWEATHER, "FloatUserEnvRealWeather"},
    {ID_POP_LIFEINDEX, "FloatUserEnvLifeIndex"},
    {ID_POP_WEATHERFORECAST, "FloatUserEnvWeatherForecast"},
    {ID_POP_USERENV, "FloatUserEnvUserEnv"},
    {ID_POP_NAVIGATIONARTICLE, "FloatNavigationArticle"},
    {ID_POP_USEROPINFO, "FloatUserenvUserOpInfo"},
    {ID_POP_TODAYALERT, "FloatAlertTodayAlertInfo"},
    {ID_SHOW_NAVIGATIONTIP, "ShowNavigationTip"},
    {ID_POP_FLASHTREND, "LoadFlashTrend"},
};

// One axis of the clamp: the start raised to the near edge, then pulled in
// from the far edge (which wins for a window larger than the area).
int ClampAxis(int nStart, int nSize, int nNear, int nFar) {
    if (nStart < nNear + POP_EDGE_GAP)
        nStart = nNear + POP_EDGE_GAP;
    if (nStart + nSize > nFar - POP_EDGE_GAP)
        nStart = nFar - nSize - POP_EDGE_GAP;
    return nStart;
}

} // namespace

void ClampToWorkArea(WINDOWPOS* pPos, const RECT& rcWindow, const RECT& rcWork) {
    if (!pPos)
        return;
    bool bMove = !(pPos->flags & SWP_NOMOVE);
    bool bSize = !(pPos->flags & SWP_NOSIZE);
    int x = bMove ? pPos->x : rcWindow.left;
    int y = bMove ? pPos->y : rcWindow.top;
    int cx = bSize ? pPos->cx : rcWindow.right - rcWindow.left;
    int cy = bSize ? pPos->cy : rcWindow.bottom - rcWindow.top;
    int nx = ClampAxis(x, cx, rcWork.left, rcWork.right);
    int ny = ClampAxis(y, cy, rcWork.top, rcWork.bottom);
    if (nx == x && ny == y)
        return;
    pPos->x = nx;
    pPos->y = ny;
    pPos->flags &= ~static_cast<UINT>(SWP_NOMOVE);
}

void ClampWindowPosToWorkArea(HWND hWnd, WINDOWPOS* pPos) {
    RECT window{}, work{};
    if (!hWnd || !GetWindowRect(hWnd, &window) || !SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
        return;
    ClampToWorkArea(pPos, window, work);
}

bool IsCursorOverWindow(HWND hWnd) {
    RECT rc{};
    POINT pt{};
    return hWnd && GetWindowRect(hWnd, &rc) && GetCursorPos(&pt) && PtInRect(&rc, pt);
}

// ---- page ----

void CPopWin::Init() {
    SetRoundRgn(kCornerSize);
    m_nPinState = POP_STATE_NORMAL;
    m_heRoot = GetRootElement();
    m_heBody = m_heRoot ? SciterSelectElement(m_heRoot, L"body") : HELEMENT();
    auto byId = [this](const wchar_t* szId) {
        return m_heRoot ? SciterSelectElement(m_heRoot, (std::wstring(L"[id='") + szId + L"']").c_str())
                        : HELEMENT();
    };
    m_heCaption = byId(L"window-caption");
    m_heLock = byId(L"lock");
    m_heMostTop = byId(L"mosttop");
    m_heCancelLock = byId(L"cancellock");
}

LRESULT CPopWin::OnNcHitTest(int x, int y) {
    RECT rc{};
    POINT pt{x, y};
    if (m_heCaption && m_hWnd && ScreenToClient(m_hWnd, &pt) && SciterGetElementLocation(m_heCaption, &rc) &&
        PtInRect(&rc, pt))
        return HTCAPTION;
    return HTCLIENT;
}

bool CPopWin::OnBehaviorEvent(HELEMENT he, HELEMENT heTarget, UINT nCode, UINT_PTR nReason) {
    if (nCode == kPopupDismissed)
        return true;
    if (nCode == NIMBO_MENU_ITEM_CLICK && heTarget)
        return OnPinItem(heTarget);
    return CSciterWindow::OnBehaviorEvent(he, heTarget, nCode, nReason);
}

bool CPopWin::OnPinItem(const HELEMENT& heTarget) {
    if (heTarget == m_heLock) {
        if (m_pFloatBar)
            m_pFloatBar->ClearActivePopWin();
        SetWindowPos(m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        m_nPinState = POP_STATE_PINNED;
        return true;
    }
    if (heTarget == m_heMostTop) {
        if (m_pFloatBar)
            m_pFloatBar->ClearActivePopWin();
        SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        m_nPinState = POP_STATE_TOPMOST;
        return true;
    }
    if (heTarget == m_heCancelLock) {
        // Back to the panel's own styles and out of the topmost band.
        SetWindowLongW(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(m_dwExStyle));
        SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        Show(false);
        m_nPinState = POP_STATE_NORMAL;
        return true;
    }
    return false;
}

LRESULT CPopWin::OnCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    UINT nId = LOWORD(wParam);
    for (const auto& command : kPanelCommands) {
        if (command.nId != nId)
            continue;
        if (m_heRoot)
            CallScriptFunction(m_heRoot, command.szFunc);
        return 0;
    }
    return CSciterWindow::OnCommand(msg, wParam, lParam, bHandled);
}

// ---- the leave check ----

LRESULT CPopWin::OnMouseMove(UINT, WPARAM, LPARAM, BOOL&) {
    if (m_nPinState == POP_STATE_NORMAL && !m_bLeaveTimerRunning) {
        StartLeaveCheckTimer();
        m_bLeaveTimerRunning = true;
    }
    return 0;
}

LRESULT CPopWin::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL&) {
    if (wParam != LEAVE_CHECK_TIMER_ID)
        return 0;
    if (m_nPinState == POP_STATE_NORMAL) {
        CFloatBarWin* pBar = m_pFloatBar;
        if (!pBar || !pBar->GetActivePopWin() || IsCursorOverWindow(m_hWnd) ||
            IsCursorOverWindow(pBar->m_hWnd))
            return 0;
        pBar->ShowPopWin(nullptr, false);
    }
    m_bLeaveTimerRunning = false;
    StopLeaveCheckTimer();
    return 0;
}

LRESULT CPopWin::OnWindowPosChanging(UINT, WPARAM, WINDOWPOS* pPos, BOOL&) {
    ClampWindowPosToWorkArea(m_hWnd, pPos);
    return 0;
}

// ---- placing ----

POINT CPopWin::PlaceBeside(const RECT& rcBar, int w, int h) {
    POINT pt;
    pt.y = rcBar.top - POP_BAR_GAP - h;
    if (pt.y < POP_EDGE_GAP)
        pt.y = rcBar.bottom + POP_BAR_GAP;
    pt.x = rcBar.right - w;
    if (pt.x < POP_EDGE_GAP)
        pt.x = rcBar.left;
    return pt;
}

void CPopWin::PlaceByFloatBar() {
    RECT bar{}, panel{};
    if (!m_pFloatBar || !m_pFloatBar->m_hWnd || !m_hWnd || !GetWindowRect(m_pFloatBar->m_hWnd, &bar) ||
        !GetWindowRect(m_hWnd, &panel))
        return;
    int w = panel.right - panel.left;
    int h = panel.bottom - panel.top;
    POINT pt = PlaceBeside(bar, w, h);
    MoveWindow(m_hWnd, pt.x, pt.y, w, h, FALSE);
}

// ---- posters ----

void CPopWin::Post(UINT nId) {
    HWND hWnd = m_hWnd;
    if (hWnd)
        PostMessageW(hWnd, WM_COMMAND, nId, 0);
}

void CPopWin::PostShowNavigationTip() {
    Post(ID_SHOW_NAVIGATIONTIP);
}
void CPopWin::PostFloatUserenvUserOpInfo() {
    Post(ID_POP_USEROPINFO);
}
void CPopWin::PostFloatNavigationArticle() {
    Post(ID_POP_NAVIGATIONARTICLE);
}
void CPopWin::PostFloatUserEnvUserEnv() {
    Post(ID_POP_USERENV);
}
void CPopWin::PostFloatUserEnvWeatherForecast() {
    Post(ID_POP_WEATHERFORECAST);
}
void CPopWin::PostFloatUserEnvLifeIndex() {
    Post(ID_POP_LIFEINDEX);
}
void CPopWin::PostFloatUserEnvRealWeather() {
    Post(ID_POP_REALWEATHER);
}
void CPopWin::PostFloatAlertTodayAlertInfo() {
    Post(ID_POP_TODAYALERT);
}
void CPopWin::PostLoadFlashTrend() {
    if (ShellFlashInstalled())
        Post(ID_POP_FLASHTREND);
}
