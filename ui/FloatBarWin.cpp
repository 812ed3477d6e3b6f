// CFloatBarWin; see FloatBarWin.h.
#include "ui/FloatBarWin.h"

#include "core/CxLog.h"
#include "ui/PopWin.h"

CFloatBarWin* g_pFloatBarWin = nullptr;

int CFloatBarWin::RemoteCall(const std::wstring& strRootID, const std::wstring&, bool, const std::wstring&) {
    HLOG(LOG_LEVEL_MESSAGE, L"rootID=[%ls]", strRootID.c_str());
    return -1;
}
