// CFloatBarWin; see FloatBarWin.h.
#include "ui/FloatBarWin.h"

#include "core/Config.h"
#include "core/CxLog.h"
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
    RECT window, work;
    if (m_hWnd && GetWindowRect(m_hWnd, &window)) {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        int width = window.right - window.left, height = window.bottom - window.top;
        MoveWindow(m_hWnd, GetSystemMetrics(SM_CXSCREEN) - width - 20, (work.bottom - work.top) - height,
                   width, height, TRUE);
    }
    CSciterWindow::Init();
}

int CFloatBarWin::RemoteCall(const std::wstring& strRootID, const std::wstring&, bool, const std::wstring&) {
    HLOG(LOG_LEVEL_MESSAGE, L"rootID=[%ls]", strRootID.c_str());
    return -1;
}
