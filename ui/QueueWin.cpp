// CQueueWin; see QueueWin.h.
#include "ui/QueueWin.h"

#include "ui/FloatBarWin.h"

CQueueWin::CQueueWin(UINT nShowNextId, const char* szShowFunction, const char* szEmptyFunction)
    : m_nShowNextId(nShowNextId), m_szShowFunction(szShowFunction), m_szEmptyFunction(szEmptyFunction) {
    m_bOwnThread = false;
    m_dwStyle = 0x900A0000;
    m_dwExStyle = 0x00080088;
    m_bVisible = false;
}

void CQueueWin::AddItem(const CScriptValue& item) {
    bool bPost = false;
    {
        std::lock_guard<std::mutex> lock(m_csQueue);
        m_queue.push_back(item);
        // Idle: nothing shown (or the user hid the window) and no show-next waiting.
        bool bIdle = !m_bShowing || !(m_hWnd && IsWindowVisible(m_hWnd));
        if (bIdle && !m_bShowNextPending)
            bPost = m_bShowNextPending = true;
    }
    if (bPost && !(m_hWnd && PostMessageW(m_hWnd, WM_COMMAND, m_nShowNextId, 0))) {
        // No window to show it yet: the next item tries again.
        std::lock_guard<std::mutex> lock(m_csQueue);
        m_bShowNextPending = false;
    }
}

void CQueueWin::PostShowNext() {
    if (m_hWnd)
        PostMessageW(m_hWnd, WM_COMMAND, m_nShowNextId, 0);
}

size_t CQueueWin::GetQueueSize() {
    std::lock_guard<std::mutex> lock(m_csQueue);
    return m_queue.size();
}

// The pending flag stays set until the shown item is visible, so that a
// producer adding an item meanwhile does not post a second show-next that
// would replace this item before the user saw it.
void CQueueWin::ShowNextItem() {
    CScriptValue item;
    bool bHave = false;
    {
        std::lock_guard<std::mutex> lock(m_csQueue);
        if (!m_queue.empty()) {
            item = m_queue.front();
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
        if (m_szEmptyFunction)
            CSciterWindow::CallScriptFunction(m_heRoot, m_szEmptyFunction);
        return;
    }
    CSciterWindow::CallScriptFunctionArg(m_heRoot, m_szShowFunction, item);
    if (m_hWnd && !IsWindowVisible(m_hWnd))
        Show(true);
    std::lock_guard<std::mutex> lock(m_csQueue);
    m_bShowNextPending = false;
}

void CQueueWin::Init() {
    CSciterWindow::Init();
    BeforeShow();
    m_heRoot = GetRootElement();
    m_heCaption = m_heRoot ? SciterSelectElement(m_heRoot, L"[id='caption']") : HELEMENT();
    m_heClose = m_heRoot ? SciterSelectElement(m_heRoot, L"[id='window-close']") : HELEMENT();
}

LRESULT CQueueWin::OnCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    if (LOWORD(wParam) != m_nShowNextId)
        return CSciterWindow::OnCommand(msg, wParam, lParam, bHandled);
    ShowNextItem();
    return 0;
}

bool CQueueWin::OnBehaviorEvent(HELEMENT, HELEMENT heTarget, UINT nCode, UINT_PTR) {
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

LRESULT CQueueWin::OnNcHitTest(int x, int y) {
    RECT rect;
    POINT point = {x, y};
    ScreenToClient(m_hWnd, &point);
    // The close box sits on the caption: a press there is a click, not a drag.
    if (m_heClose && SciterGetElementLocation(m_heClose, &rect) && PtInRect(&rect, point))
        return HTCLIENT;
    if (m_heCaption && SciterGetElementLocation(m_heCaption, &rect) && PtInRect(&rect, point))
        return HTCAPTION;
    return HTCLIENT;
}

void CQueueWin::BeforeShow() {
    MoveToBottomRight(CFloatBarWin::ShownBarWindow());
}
