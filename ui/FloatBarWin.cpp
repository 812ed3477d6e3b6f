// CFloatBarWin; see FloatBarWin.h.
#include "ui/FloatBarWin.h"

#include "core/Config.h"
#include "core/CxLog.h"
#include "core/global.h"
#include "ui/CommandIds.h"
#include "ui/PopWin.h"
#include "ui/ShellServices.h"
#include "ui/SystemActions.h"

#include <new>

CFloatBarWin* g_pFloatBarWin = nullptr;

namespace {

// Hover: how long the mouse rests on the bar before its item opens, and the
// quicker re-arm once the bar is in use.
const DWORD kFirstHoverMs = 1000;
const DWORD kNextHoverMs = 50;
const int kPanelCount = 5;

// The five panels: what the bar makes, which item opens each, the root id
// RemoteCall knows it by, and the refresh commands it gets when opened.
const struct {
    const wchar_t* szName;
    std::wstring CConfig::*pPage;
    const wchar_t* szDefaultPage;
    bool bOwnThread;
    const wchar_t* szItemID;
    const wchar_t* szRootID;
    CPopWin* CFloatBarWin::*pMember;
    UINT nRefresh[3]; // 0 ends the list
} kPanels[kPanelCount] = {
    {L"NoteWin",
     &CConfig::m_strFloatNotePage,
     L"content/float-h-note/default.htm",
     true,
     L"float_td_healthnote",
     L"popWin_note",
     &CFloatBarWin::m_pNoteWin,
     {0}},
    {L"SurroundWin",
     &CConfig::m_strFloatUserEnvPage,
     L"content/float-userenv/default.htm",
     false,
     L"float_td_surround",
     L"popWin_surround",
     &CFloatBarWin::m_pSurroundWin,
     {ID_POP_REALWEATHER, ID_POP_LIFEINDEX, ID_POP_WEATHERFORECAST}},
    {L"NavigateWin",
     &CConfig::m_strFloatNavigationPage,
     L"content/float-navigation/default.htm",
     false,
     L"float_td_navigate",
     L"popWin_navigate",
     &CFloatBarWin::m_pNavigateWin,
     {ID_POP_NAVIGATIONARTICLE}},
    {L"AppWin",
     &CConfig::m_strFloatUserOpPage,
     L"content/float-userop/default.htm",
     false,
     L"float_td_app",
     L"popWin_app",
     &CFloatBarWin::m_pAppWin,
     {ID_POP_USEROPINFO, ID_POP_FLASHTREND}},
    {L"NotifyWin",
     &CConfig::m_strFloatAlertPage,
     L"content/float-alert/default.htm",
     false,
     L"float_td_notify",
     L"popWin_notify",
     &CFloatBarWin::m_pNotifyWin,
     {ID_POP_TODAYALERT}},
};

bool IsVisible(const CPopWin* p) {
    return p && p->m_hWnd && IsWindowVisible(p->m_hWnd);
}

} // namespace

CFloatBarWin::CFloatBarWin() {
    m_strWinName = L"FloatBar";
    m_strPagePath = ShellPagePath(g_Config.m_strFloatBarPage, L"content/popNimbo.htm");
    m_bOwnThread = false;
    m_dwStyle = 0x900A0000;
    m_dwExStyle = 0x80088;
    m_bVisible = true;
    m_bTrackArmed = true;
}

HWND CFloatBarWin::ShownBarWindow() {
    CFloatBarWin* pBar = g_pFloatBarWin;
    HWND hWnd = pBar ? pBar->GetHwnd() : nullptr;
    return hWnd && IsWindowVisible(hWnd) ? hWnd : nullptr;
}

void CFloatBarWin::Init() {
    MoveToBottomRight();
    if (!CreatePanels())
        return;
    FindItems();
    PostShowNavigationTip();
    CSciterWindow::Init();
}

// Each panel is made once (Init may run twice). False when one cannot be
// allocated: the bar then goes on without the rest.
bool CFloatBarWin::CreatePanels() {
    for (const auto& spec : kPanels) {
        CPopWin*& pPanel = this->*spec.pMember;
        if (pPanel)
            continue;
        pPanel = new (std::nothrow) CPopWin();
        if (!pPanel) {
            HLOG(LOG_LEVEL_ERROR, L"%ls == NULL!!!", spec.szName);
            return false;
        }
        pPanel->m_strWinName = spec.szName;
        pPanel->m_strPagePath = ShellPagePath(g_Config.*spec.pPage, spec.szDefaultPage);
        pPanel->m_bOwnThread = spec.bOwnThread;
        pPanel->m_bVisible = false;
        pPanel->m_hOwnerWnd = m_hWnd;
        pPanel->m_pFloatBar = this;
        pPanel->StartWin();
        pPanel->PlaceByFloatBar();
    }
    return true;
}

void CFloatBarWin::FindItems() {
    m_heRoot = GetRootElement();
    for (int i = 0; i < kPanelCount; ++i)
        m_heItems[i] =
            m_heRoot ? SciterSelectElement(m_heRoot,
                                           (std::wstring(L"[id='") + kPanels[i].szItemID + L"']").c_str())
                     : HELEMENT();
}

void CFloatBarWin::PostShowNavigationTip() {
    if (m_hWnd)
        PostMessageW(m_hWnd, WM_COMMAND, ID_SHOW_NAVIGATIONTIP, 0);
}

// ---- panels ----

void CFloatBarWin::ShowPopWin(CPopWin* pPopWin, bool bShow) {
    if (pPopWin && pPopWin->GetState() != POP_STATE_NORMAL)
        return;
    if (!bShow) {
        CPopWin* pHide = pPopWin ? pPopWin : m_pActivePopWin.exchange(nullptr);
        m_pActivePopWin = nullptr;
        if (IsVisible(pHide) && pHide->GetState() == POP_STATE_NORMAL)
            pHide->Show(false);
        return;
    }
    if (!pPopWin)
        return;
    CPopWin* pActive = m_pActivePopWin.load();
    if (pActive == pPopWin && IsVisible(pPopWin))
        return;
    // Active before it shows, so that whoever sees it open sees it active.
    m_pActivePopWin = pPopWin;
    if (pActive && pActive != pPopWin)
        pActive->Show(false);
    pPopWin->PlaceByFloatBar();
    pPopWin->Show(true);
    // A panel that was already the active one has shown its tip.
    if (pActive != pPopWin)
        pPopWin->PostShowNavigationTip();
    PlaySwitchSound();
    PostRefreshCommands(pPopWin);
}

void CFloatBarWin::PlaySwitchSound() {
    if (!g_Config.m_bCloseAllSound && !g_Config.m_bCloseSwitchItemSound)
        GetSystemActions()->PlaySoundSlot(0);
}

void CFloatBarWin::PostRefreshCommands(CPopWin* pPopWin) {
    for (const auto& spec : kPanels) {
        if (this->*spec.pMember != pPopWin || !pPopWin->m_hWnd)
            continue;
        for (UINT nId : spec.nRefresh)
            if (nId == ID_POP_FLASHTREND)
                pPopWin->PostLoadFlashTrend();
            else if (nId)
                PostMessageW(pPopWin->m_hWnd, WM_COMMAND, nId, 0);
    }
}

CPopWin* CFloatBarWin::PanelAt(POINT ptClient) const {
    for (int i = 0; i < kPanelCount; ++i) {
        RECT rc{};
        if (m_heItems[i] && SciterGetElementLocation(m_heItems[i], &rc) && PtInRect(&rc, ptClient))
            return this->*kPanels[i].pMember;
    }
    return nullptr;
}

void CFloatBarWin::ShowPopWinAt(LPARAM lParam) {
    POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    CPopWin* pPanel = PanelAt(pt);
    ShowPopWin(pPanel, pPanel != nullptr);
}

// ---- hooks ----

LRESULT CFloatBarWin::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&) {
    if (LOWORD(wParam) == ID_SHOW_NAVIGATIONTIP && m_heRoot)
        CallScriptFunction(m_heRoot, "ShowNavigationTip");
    return 0;
}

LRESULT CFloatBarWin::OnMouseMove(UINT, WPARAM, LPARAM, BOOL&) {
    TrackMouse(TME_HOVER | TME_LEAVE, kFirstHoverMs);
    return 0;
}

LRESULT CFloatBarWin::OnMouseHover(UINT, WPARAM, LPARAM lParam, BOOL&) {
    ShowPopWinAt(lParam);
    m_bTrackArmed = true;
    TrackMouse(TME_HOVER | TME_LEAVE, kNextHoverMs);
    return 0;
}

LRESULT CFloatBarWin::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&) {
    ShowPopWinAt(lParam);
    return 0;
}

LRESULT CFloatBarWin::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&) {
    m_bTrackArmed = true;
    if (IsCursorOverWindow(m_hWnd))
        TrackMouse(TME_HOVER | TME_LEAVE, kNextHoverMs);
    else
        StartLeaveCheckTimer();
    return 0;
}

LRESULT CFloatBarWin::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL&) {
    if (wParam != LEAVE_CHECK_TIMER_ID)
        return 0;
    m_bTrackArmed = true;
    StopLeaveCheckTimer();
    CPopWin* pActive = m_pActivePopWin.load();
    if (pActive && !IsCursorOverWindow(m_hWnd) && !IsCursorOverWindow(pActive->m_hWnd))
        ShowPopWin(nullptr, false);
    return 0;
}

LRESULT CFloatBarWin::OnWindowPosChanging(UINT, WPARAM, WINDOWPOS* pPos, BOOL&) {
    ClampWindowPosToWorkArea(m_hWnd, pPos);
    return 0;
}

LRESULT CFloatBarWin::OnNcHitTest(int, int) {
    return HTCLIENT;
}

// ---- page calls ----

int CFloatBarWin::RemoteCall(const std::wstring& strRootID, const std::wstring& strFuncName, bool bHasPara,
                             const std::wstring& strPara) {
    HELEMENT heTarget;
    bool bKnown = strRootID == L"popWin";
    if (bKnown)
        heTarget = m_heRoot;
    for (const auto& spec : kPanels) {
        if (strRootID != spec.szRootID)
            continue;
        bKnown = true;
        if (CPopWin* pPanel = this->*spec.pMember)
            heTarget = pPanel->GetRoot();
    }
    if (!bKnown) {
        HLOG(LOG_LEVEL_MESSAGE, L"rootID=[%ls]", strRootID.c_str());
        return -1;
    }
    if (strFuncName == L"ShowNavigationTip" && !(m_hWnd && IsWindowVisible(m_hWnd)))
        return -1;
    if (!heTarget || strFuncName.empty()) {
        HLOG(LOG_LEVEL_MESSAGE, L"pageID=[%ls],funcName=[%ls].", strRootID.c_str(), strFuncName.c_str());
        return -1;
    }
    std::string strName = WideToCodePage(strFuncName);
    CScriptValue result = bHasPara ? CallScriptFunctionArg(heTarget, strName.c_str(), CScriptValue(strPara))
                                   : CallScriptFunction(heTarget, strName.c_str());
    return result.GetInt(0);
}
