// CMainFrame; see MainFrame.h.
#include "ui/MainFrame.h"

CMainFrame* g_pMainFrame = nullptr;

void CMainFrame::Shutdown() {}
