// CFloatBarWin: the floating bar, a small always-on-top strip of quick
// functions near the bottom right corner of the screen, and the owner of the
// five pop-up panels it opens. For now it loads its page on the main frame's
// thread; its panels and their mouse handling come with the bar itself.
#pragma once

#include "ui/SciterWindow.h"

#include <string>

class CPopWin;

class CFloatBarWin : public CSciterWindow {
public:
    CFloatBarWin();

    // Moves the bar to the bottom right corner of the screen and finds its root.
    void Init() override;

    // Calls funcName on the bar's page or a panel's page named by rootID.
    // Answers the integer of the result, or -1.
    virtual int RemoteCall(const std::wstring& strRootID, const std::wstring& strFuncName, bool bHasPara,
                           const std::wstring& strPara);

    CPopWin* m_pNoteWin = nullptr;
    CPopWin* m_pSurroundWin = nullptr;
    CPopWin* m_pNavigateWin = nullptr;
    CPopWin* m_pAppWin = nullptr;
    CPopWin* m_pNotifyWin = nullptr;
    CPopWin* m_pActivePopWin = nullptr;

private:
    HELEMENT m_heRoot;
};

extern CFloatBarWin* g_pFloatBarWin;
