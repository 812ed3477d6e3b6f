// CAlertMessageWin; see AlertMessageWin.h.
#include "ui/AlertMessageWin.h"

#include "core/Config.h"
#include "ui/CommandIds.h"
#include "ui/ShellServices.h"

CAlertMessageWin* g_pAlertMessageWin = nullptr;

namespace {

// The command that destroys a reminder window.
const UINT ID_REMINDER_DESTROY = 18;

} // namespace

CAlertMessageWin::CAlertMessageWin() {
    m_strWinName = L"AlertMessageWin";
    m_strPagePath = ShellPagePath(g_Config.m_strAlertPopPage, L"content/assistant/alert-popwin/default.htm");
    m_bOwnThread = false;
    m_dwStyle = 0x900A0000;
    m_dwExStyle = 0x00080088;
    m_bVisible = false;
}

void CAlertMessageWin::AddAlertInfo(const CScriptValue& info) {
    bool bPost = false;
    {
        std::lock_guard<std::mutex> lock(m_csQueue);
        m_queue.push_back(info);
        bool bHidden = !(m_hWnd && IsWindowVisible(m_hWnd));
        if (bHidden && !m_bShowNextPending)
            bPost = m_bShowNextPending = true;
    }
    if (bPost && !(m_hWnd && PostMessageW(m_hWnd, WM_COMMAND, ID_ALERTMSG_SHOWNEXT, 0))) {
        // No window yet: the next alert tries again.
        std::lock_guard<std::mutex> lock(m_csQueue);
        m_bShowNextPending = false;
    }
}

void CAlertMessageWin::PostShowNext() {
    if (m_hWnd)
        PostMessageW(m_hWnd, WM_COMMAND, ID_ALERTMSG_SHOWNEXT, 0);
}

size_t CAlertMessageWin::GetQueueSize() {
    std::lock_guard<std::mutex> lock(m_csQueue);
    return m_queue.size();
}

// The pending flag stays set until the alert is visible, so that an alert
// queued meanwhile does not post a second show-next that would replace this
// one before the user saw it.
void CAlertMessageWin::ShowNextAlert() {
    CScriptValue info;
    {
        std::lock_guard<std::mutex> lock(m_csQueue);
        if (m_queue.empty()) {
            m_bShowNextPending = false;
        } else {
            info = m_queue.front();
            m_queue.pop_front();
        }
    }
    if (info.IsUndefined()) {
        Show(false);
        return;
    }
    CSciterWindow::CallScriptFunctionArg(m_heRoot, "AlertPopwinBandAlertInfo", info);
    if (m_hWnd && !IsWindowVisible(m_hWnd))
        Show(true);
    std::lock_guard<std::mutex> lock(m_csQueue);
    m_bShowNextPending = false;
}

void CAlertMessageWin::Init() {
    CSciterWindow::Init();
    BeforeShow();
    m_heRoot = GetRootElement();
    m_heCaption = m_heRoot ? SciterSelectElement(m_heRoot, L"[id='caption']") : HELEMENT();
    m_heClose = m_heRoot ? SciterSelectElement(m_heRoot, L"[id='window-close']") : HELEMENT();
}

// Command 18 destroys this window only: the main frame's thread, which it
// shares, keeps running.
LRESULT CAlertMessageWin::OnCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    switch (LOWORD(wParam)) {
    case ID_REMINDER_DESTROY:
        DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
        return 1;
    case ID_ALERTMSG_SHOWNEXT:
        ShowNextAlert();
        return 0;
    }
    return CSciterWindow::OnCommand(msg, wParam, lParam, bHandled);
}

bool CAlertMessageWin::OnBehaviorEvent(HELEMENT, HELEMENT heTarget, UINT nCode, UINT_PTR) {
    if (nCode == NIMBO_DOCUMENT_COMPLETE) {
        Init();
        return true;
    }
    if (nCode == (NIMBO_BUTTON_CLICK | NIMBO_SINKING) && heTarget && m_heClose && heTarget == m_heClose) {
        PostShowNext();
        return true;
    }
    return false;
}

LRESULT CAlertMessageWin::OnNcHitTest(int x, int y) {
    RECT rect;
    POINT point = {x, y};
    ScreenToClient(m_hWnd, &point);
    if (m_heCaption && SciterGetElementLocation(m_heCaption, &rect) && PtInRect(&rect, point))
        return HTCAPTION;
    return HTCLIENT;
}

void CAlertMessageWin::BeforeShow() {
    MoveToBottomRight();
}
