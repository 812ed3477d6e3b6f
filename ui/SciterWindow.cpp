// The window base's thread start; see SciterWindow.h.
#include "ui/SciterWindow.h"

int CSciterWindow::StartWin() {
    m_nWinState = 1;
    return 0;
}

bool CSciterWindow::IsThreadEnded() const {
    return m_hThread == nullptr || WaitForSingleObject(m_hThread, 0) == WAIT_OBJECT_0;
}
