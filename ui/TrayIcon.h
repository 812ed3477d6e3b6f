// CTrayIcon: the notification-area icon of the main window. It shows whether
// the client is online, flickers while reminders wait, restores the main
// window on a left click, opens the tray menu on a right press and shows the
// missed-alert window when the mouse passes over it.
//
// Threading: every call runs on the main frame's thread. Workers never touch
// the icon: they post a private command to the main frame, whose handler
// calls UpdateNetState or SetFlicker here. The fields are therefore plain.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <string>

// The icon's callback message.
const UINT WM_TRAYICON_NOTIFY = 0x8064;

enum { TRAY_ICON_ADD = 0, TRAY_ICON_MODIFY = 1, TRAY_ICON_DELETE = 2 };
enum { TRAY_TIMER_ID = 1, TRAY_TIMER_MS = 500, TRAY_MENU_ID = 109 };
// Picture indexes: 0 to 3 the animation (0 is the online picture), 4 offline.
enum { TRAY_PICTURE_ONLINE = 0, TRAY_PICTURE_OFFLINE = 4, TRAY_PICTURE_COUNT = 5, TRAY_ANIMATION_STEPS = 4 };

class CTrayIcon {
public:
    // Loads the pictures; with a window, adds the icon (timer 1 is armed
    // while the icon flickers).
    CTrayIcon(HINSTANCE hInstance, HWND hWnd);
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

    // Stores instance and window, adds the icon; arms timer 1 when flickering.
    void AddIcon(HINSTANCE hInstance, HWND hWnd);
    // Adds, modifies or deletes the icon (TRAY_ICON_*); the same picture
    // becomes the window's small icon. Answers the result of that WM_SETICON.
    LRESULT NotifyIcon(int nOperation);
    // One animation step (timer 1): only while flickering.
    void OnTimer();
    // Shows the online picture, or the offline one when the server link is offline.
    void UpdateNetState();
    // Switching the flicker on arms timer 1 and switching it off stops it and
    // puts the net-state picture back.
    void SetFlicker(bool bFlicker);
    void ShowBalloon(const std::wstring& strTitle, const std::wstring& strText, const std::wstring& strTip);
    // The callback message's handler; lParam is the mouse message. Answers 0.
    LRESULT OnTrayMessage(UINT message, WPARAM wParam, LPARAM lParam);

    int GetCurrentIndex() const { return m_nCurrentIndex; }
    int GetPreviousIndex() const { return m_nPreviousIndex; }
    bool GetFlicker() const { return m_bFlicker; }
    HICON GetIcon(int nIndex) const { return m_hIcons[nIndex]; }

    // The resource ids of the pictures, in index order.
    static const WORD s_wIconIds[TRAY_PICTURE_COUNT];

private:
    // The record of every call: window, fixed id, callback message, picture, tip.
    void FillRecord(NOTIFYICONDATAW& data, HICON hIcon) const;
    void ArmAnimation();
    void RestoreMainWindow();
    void ShowMenu();

    HINSTANCE m_hInstance;
    HWND m_hWnd;
    int m_nCurrentIndex = 0;
    int m_nPreviousIndex = 0;
    bool m_bFlicker = false;
    // The picture the system shows (-1: none): set by every change of the icon.
    int m_nShownIndex = -1;
    HICON m_hIcons[TRAY_PICTURE_COUNT] = {};
};

extern CTrayIcon* g_pTrayIcon;
