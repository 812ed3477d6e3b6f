// Placeholder of CUserAction; see userAction.h.
#include "server/userAction.h"

CUserAction* g_pUserAction = nullptr;

int CUserAction::LoadFromDB() { return 0; }

int CUserAction::BussDataProc(const std::wstring& strReply) {
    (void)strReply;
    return 0;
}
