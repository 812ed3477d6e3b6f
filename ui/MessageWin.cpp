// CMessageWin; see MessageWin.h.
#include "ui/MessageWin.h"

#include "core/Config.h"
#include "ui/CommandIds.h"
#include "ui/ShellServices.h"

CMessageWin* g_pMessageWin = nullptr;

CMessageWin::CMessageWin() {
    m_strWinName = L"MessageWin";
    m_strPagePath = ShellPagePath(g_Config.m_strMessagePage, L"content/common-message/default.htm");
    m_bOwnThread = false;
    m_dwStyle = 0x900A0000;
    m_dwExStyle = 0x80088;
    m_bVisible = false;
}

void CMessageWin::AddMessage(const CScriptValue& message) {
    bool bPost = false;
    {
        std::lock_guard<std::mutex> lock(m_csMessage);
        m_queue.push_back(message);
        // Idle: nothing shown (or the user hid the toast) and no show-next waiting.
        bool bIdle = !m_bShowing || !(m_hWnd && IsWindowVisible(m_hWnd));
        if (bIdle && !m_bShowNextPending)
            bPost = m_bShowNextPending = true;
    }
    if (bPost && !(m_hWnd && PostMessageW(m_hWnd, WM_COMMAND, ID_MESSAGEWIN_SHOWNEXT, 0))) {
        // No window to show it yet: the next message tries again.
        std::lock_guard<std::mutex> lock(m_csMessage);
        m_bShowNextPending = false;
    }
}

void CMessageWin::PostShowNext() {
    if (m_hWnd)
        PostMessageW(m_hWnd, WM_COMMAND, ID_MESSAGEWIN_SHOWNEXT, 0);
}

size_t CMessageWin::GetQueueSize() {
    std::lock_guard<std::mutex> lock(m_csMessage);
    return m_queue.size();
}

// The pending flag stays set until the shown message is visible, so that a
// producer adding a message meanwhile does not post a second show-next that
// would replace this message before the user saw it.
void CMessageWin::ShowNextMessage() {
    CScriptValue message;
    bool bHave = false;
    {
        std::lock_guard<std::mutex> lock(m_csMessage);
        if (!m_queue.empty()) {
            message = m_queue.front();
            m_queue.pop_front();
            bHave = true;
            m_bShowNextPending = true;
        } else {
            m_bShowNextPending = false;
        }
        m_bShowing = bHave;
    }
    if (!bHave) {
        Show(false);
        CSciterWindow::CallScriptFunction(m_heRoot, "CloseWinAfterProc");
        return;
    }
    CSciterWindow::CallScriptFunctionArg(m_heRoot, "BandCommonMessage", message);
    if (m_hWnd && !IsWindowVisible(m_hWnd))
        Show(true);
    std::lock_guard<std::mutex> lock(m_csMessage);
    m_bShowNextPending = false;
}

void CMessageWin::Init() {
    CSciterWindow::Init();
    BeforeShow();
    m_heRoot = GetRootElement();
    m_heBody = m_heRoot ? SciterSelectElement(m_heRoot, L"body") : HELEMENT();
    m_heCaption = m_heRoot ? SciterSelectElement(m_heRoot, L"[id='caption']") : HELEMENT();
    m_heClose = m_heRoot ? SciterSelectElement(m_heRoot, L"[id='window-close']") : HELEMENT();
}

LRESULT CMessageWin::OnCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    if (LOWORD(wParam) != ID_MESSAGEWIN_SHOWNEXT)
        return CSciterWindow::OnCommand(msg, wParam, lParam, bHandled);
    ShowNextMessage();
    return 0;
}

bool CMessageWin::OnBehaviorEvent(HELEMENT, HELEMENT heTarget, UINT nCode, UINT_PTR) {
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

LRESULT CMessageWin::OnNcHitTest(int x, int y) {
    RECT rect;
    POINT point = {x, y};
    ScreenToClient(m_hWnd, &point);
    // The close box sits on the caption: it takes clicks, not drags.
    if (m_heClose && SciterGetElementLocation(m_heClose, &rect) && PtInRect(&rect, point))
        return HTCLIENT;
    if (m_heCaption && SciterGetElementLocation(m_heCaption, &rect) && PtInRect(&rect, point))
        return HTCAPTION;
    return HTCLIENT;
}

void CMessageWin::BeforeShow() {
    MoveToBottomRight();
}
