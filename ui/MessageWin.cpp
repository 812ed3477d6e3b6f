// CMessageWin; see MessageWin.h.
#include "ui/MessageWin.h"

#include "core/Config.h"
#include "ui/CommandIds.h"
#include "ui/ShellServices.h"

CMessageWin* g_pMessageWin = nullptr;

CMessageWin::CMessageWin() : CQueueWin(ID_MESSAGEWIN_SHOWNEXT, "BandCommonMessage", "CloseWinAfterProc") {
    m_strWinName = L"MessageWin";
    m_strPagePath = ShellPagePath(g_Config.m_strMessagePage, L"content/common-message/default.htm");
}

void CMessageWin::AddMessage(const CScriptValue& message) {
    AddItem(message);
}

void CMessageWin::ShowNextMessage() {
    ShowNextItem();
}

void CMessageWin::Init() {
    CQueueWin::Init();
    m_heBody = m_heRoot ? SciterSelectElement(m_heRoot, L"body") : HELEMENT();
}
