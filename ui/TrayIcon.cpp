// CTrayIcon; see TrayIcon.h.
#include "ui/TrayIcon.h"

#include "core/CxLog.h"
#include "ui/AlertExpiredWin.h"
#include "ui/ShellServices.h"

#include <algorithm>

CTrayIcon* g_pTrayIcon = nullptr;

const WORD CTrayIcon::s_wIconIds[TRAY_PICTURE_COUNT] = {143, 130, 131, 132, 135};

namespace {

const UINT kTrayIconId = 1;
const UINT kBalloonTimeoutMs = 10000;
const UINT kDefaultMenuItem = 32772;

// Copies text into a fixed system field of size characters, cut to fit.
template <size_t size> void CopyField(wchar_t (&field)[size], const std::wstring& text) {
    size_t count = std::min(text.size(), size - 1);
    std::copy_n(text.c_str(), count, field);
    field[count] = 0;
}

} // namespace

CTrayIcon::CTrayIcon(HINSTANCE hInstance, HWND hWnd) : m_hInstance(hInstance), m_hWnd(hWnd) {
    for (int i = 0; i < TRAY_PICTURE_COUNT; ++i)
        m_hIcons[i] = static_cast<HICON>(
            LoadImageW(hInstance, MAKEINTRESOURCEW(s_wIconIds[i]), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
    if (hWnd)
        AddIcon(hInstance, hWnd);
}

void CTrayIcon::AddIcon(HINSTANCE hInstance, HWND hWnd) {
    m_hInstance = hInstance;
    m_hWnd = hWnd;
    NotifyIcon(TRAY_ICON_ADD);
    ArmAnimation();
}

// Timer 1 runs only while the icon flickers: an icon that shows one picture
// costs the main frame's thread no wake-up.
void CTrayIcon::ArmAnimation() {
    if (!m_hWnd)
        return;
    if (m_bFlicker)
        SetTimer(m_hWnd, TRAY_TIMER_ID, TRAY_TIMER_MS, nullptr);
    else
        KillTimer(m_hWnd, TRAY_TIMER_ID);
}

void CTrayIcon::FillRecord(NOTIFYICONDATAW& data, HICON hIcon) const {
    data.cbSize = sizeof data;
    data.hWnd = m_hWnd;
    data.uID = kTrayIconId;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = WM_TRAYICON_NOTIFY;
    data.hIcon = hIcon;
    CopyField(data.szTip, ShellTrayIconHint());
}

LRESULT CTrayIcon::NotifyIcon(int nOperation) {
    HICON hIcon = m_hIcons[0];
    DWORD dwMessage = NIM_ADD;
    if (nOperation == TRAY_ICON_MODIFY) {
        hIcon = m_hIcons[m_nCurrentIndex];
        dwMessage = NIM_MODIFY;
    } else if (nOperation == TRAY_ICON_DELETE) {
        hIcon = m_hIcons[m_nPreviousIndex];
        dwMessage = NIM_DELETE;
    }
    m_nShownIndex = nOperation == TRAY_ICON_MODIFY   ? m_nCurrentIndex
                    : nOperation == TRAY_ICON_DELETE ? -1
                                                     : 0;
    NOTIFYICONDATAW data{};
    FillRecord(data, hIcon);
    Shell_NotifyIconW(dwMessage, &data);
    return SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(hIcon));
}

void CTrayIcon::OnTimer() {
    if (!m_bFlicker)
        return;
    NotifyIcon(TRAY_ICON_MODIFY);
    m_nPreviousIndex = m_nCurrentIndex;
    m_nCurrentIndex = (m_nCurrentIndex + 1) % TRAY_ANIMATION_STEPS;
}

// The alert engine switches the flicker off at every evaluation that finds
// no missed alert, and the connection state is reported with every
// heartbeat: a steady icon that shows the picture already is left alone.
void CTrayIcon::UpdateNetState() {
    m_nCurrentIndex = ShellServerOffline() ? TRAY_PICTURE_OFFLINE : TRAY_PICTURE_ONLINE;
    if (!m_bFlicker && m_nShownIndex == m_nCurrentIndex)
        return;
    NotifyIcon(TRAY_ICON_MODIFY);
}

void CTrayIcon::SetFlicker(bool bFlicker) {
    bool bChanged = bFlicker != m_bFlicker;
    m_bFlicker = bFlicker;
    if (bChanged)
        ArmAnimation();
    if (!bFlicker)
        UpdateNetState();
}

void CTrayIcon::ShowBalloon(const std::wstring& strTitle, const std::wstring& strText,
                            const std::wstring& strTip) {
    NOTIFYICONDATAW data{};
    FillRecord(data, m_hIcons[0]);
    data.uFlags = NIF_INFO | NIF_ICON | NIF_TIP;
    data.dwInfoFlags = NIIF_INFO;
    data.uTimeout = kBalloonTimeoutMs;
    CopyField(data.szInfoTitle, strTitle);
    CopyField(data.szInfo, strText);
    CopyField(data.szTip, strTip);
    Shell_NotifyIconW(NIM_MODIFY, &data);
}

void CTrayIcon::RestoreMainWindow() {
    ShowWindow(m_hWnd, SW_RESTORE);
    SetForegroundWindow(m_hWnd);
}

// The menu is loaded for each press and destroyed once the choice is made,
// so right clicks do not pile up menus.
void CTrayIcon::ShowMenu() {
    HMENU hMenu = LoadMenuW(m_hInstance, MAKEINTRESOURCEW(TRAY_MENU_ID));
    if (!hMenu)
        return;
    HMENU hPopup = GetSubMenu(hMenu, 0);
    if (hPopup) {
        SetMenuDefaultItem(hPopup, kDefaultMenuItem, FALSE);
        POINT point{};
        GetCursorPos(&point);
        SetForegroundWindow(m_hWnd);
        TrackPopupMenu(hPopup, TPM_RIGHTBUTTON, point.x, point.y, 0, m_hWnd, nullptr);
    }
    DestroyMenu(hMenu);
}

LRESULT CTrayIcon::OnTrayMessage(UINT, WPARAM, LPARAM lParam) {
    switch (static_cast<UINT>(lParam)) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        RestoreMainWindow();
        break;
    case WM_RBUTTONDOWN:
        ShowMenu();
        break;
    case WM_MOUSEHOVER:
    case WM_MOUSELEAVE:
        break;
    default:
        if (g_pAlertExpiredWin)
            g_pAlertExpiredWin->ShowAlertExpired(true);
        break;
    }
    return 0;
}
