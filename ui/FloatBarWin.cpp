// CFloatBarWin; see FloatBarWin.h.
#include "ui/FloatBarWin.h"

#include "core/Config.h"
#include "core/CxLog.h"
#include "core/global.h"
#include "ui/PopWin.h"
#include "ui/ShellServices.h"

CFloatBarWin* g_pFloatBarWin = nullptr;

CFloatBarWin::CFloatBarWin() {
    m_strWinName = L"FloatBar";
    m_strPagePath = ShellPagePath(g_Config.m_strFloatBarPage, L"content/popNimbo.htm");
    m_bOwnThread = false;
    m_dwStyle = 0x900A0000;
    m_dwExStyle = 0x80088;
    m_bVisible = true;
}

void CFloatBarWin::Init() {
    MoveToBottomRight();
    m_heRoot = GetRootElement();
    CSciterWindow::Init();
}

// Root ids: the bar's page and the five panels' pages.
int CFloatBarWin::RemoteCall(const std::wstring& strRootID, const std::wstring& strFuncName, bool bHasPara,
                             const std::wstring& strPara) {
    const struct {
        const wchar_t* szRootID;
        CPopWin* pPanel;
    } targets[] = {{L"popWin_surround", m_pSurroundWin},
                   {L"popWin_navigate", m_pNavigateWin},
                   {L"popWin_app", m_pAppWin},
                   {L"popWin_notify", m_pNotifyWin},
                   {L"popWin_note", m_pNoteWin}};
    HELEMENT heTarget;
    bool bKnown = strRootID == L"popWin";
    if (bKnown)
        heTarget = m_heRoot;
    for (const auto& target : targets) {
        if (strRootID != target.szRootID)
            continue;
        bKnown = true;
        if (target.pPanel)
            heTarget = target.pPanel->GetRoot();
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
