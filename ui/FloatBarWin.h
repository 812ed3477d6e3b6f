// CFloatBarWin: the floating bar, a small always-on-top strip of quick
// functions near the bottom right corner of the screen, and the owner of the
// five pop-up panels it opens (CPopWin). Resting the mouse on an item, or
// clicking it, opens the item's panel beside the bar; leaving both the bar
// and the panel closes it again (the leave-check timer), unless the user
// pinned it.
//
// Threads. The bar runs on the main frame's thread; its hooks and
// ShowPopWin run there, except that the "NoteWin" panel's leave timer (on
// that panel's own thread) may close the active panel through ShowPopWin
// too. The active panel is therefore atomic; everything else ShowPopWin
// does is window calls, which work across threads. RemoteCall runs on the
// calling page's thread; its page call is carried to the target's thread.
#pragma once

#include "ui/SciterWindow.h"

#include <atomic>
#include <string>

class CPopWin;

class CFloatBarWin : public CSciterWindow {
public:
    CFloatBarWin();

    // Moves the bar to the bottom right corner, makes and places the
    // panels, finds the items and asks the page for its navigation tip.
    void Init() override;

    // Opens (bShow) or closes a panel; pPopWin null with !bShow closes the
    // active one. Pinned and topmost panels are left alone.
    void ShowPopWin(CPopWin* pPopWin, bool bShow);
    void PostShowNavigationTip();
    // The bar's window while the bar is shown, else null: the windows that
    // also open at the bottom right keep clear of it.
    static HWND ShownBarWindow();

    CPopWin* GetActivePopWin() const { return m_pActivePopWin.load(); }
    void ClearActivePopWin() { m_pActivePopWin = nullptr; }
    // The panel whose item is under the client point, or null.
    CPopWin* PanelAt(POINT ptClient) const;

    LRESULT OnCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT OnMouseMove(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT OnMouseHover(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT OnLButtonDown(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT OnMouseLeave(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT OnTimer(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT OnWindowPosChanging(UINT msg, WPARAM wParam, WINDOWPOS* pPos, BOOL& bHandled) override;
    LRESULT OnNcHitTest(int x, int y) override;

    // Calls funcName on the bar's page or a panel's page named by rootID.
    // Answers the integer of the result, or -1.
    virtual int RemoteCall(const std::wstring& strRootID, const std::wstring& strFuncName, bool bHasPara,
                           const std::wstring& strPara);

    CPopWin* m_pNoteWin = nullptr;
    CPopWin* m_pSurroundWin = nullptr;
    CPopWin* m_pNavigateWin = nullptr;
    CPopWin* m_pAppWin = nullptr;
    CPopWin* m_pNotifyWin = nullptr;

private:
    bool CreatePanels();
    void FindItems();
    // Opens the panel of the item under the client point, or closes the active one.
    void ShowPopWinAt(LPARAM lParam);
    void PlaySwitchSound();
    void PostRefreshCommands(CPopWin* pPopWin);

    std::atomic<CPopWin*> m_pActivePopWin{nullptr};
    HELEMENT m_heRoot;
    // The panels' items, in the order of the panel table.
    HELEMENT m_heItems[5];
};

extern CFloatBarWin* g_pFloatBarWin;
