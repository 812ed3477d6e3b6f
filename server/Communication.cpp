// The server link; see Communication.h.
#include "server/Communication.h"

CCommunication* g_pCommunication = nullptr;

int CCommunication::CreateSocketThread() { return 0; }

void CCommunication::SetServerAddr(const std::wstring&, const std::wstring&, int, int) {}

void CCommunication::SetServerAddrBak(const std::wstring&, const std::wstring&, int, int) {}

int CCommunication::StartLoginThread(const std::wstring&, const std::wstring&, bool, bool) { return 0; }

void CCommunication::SetLoginRetMsg(const std::wstring& strMsg) { m_strLoginRetMsg = strMsg; }

std::wstring CCommunication::GetLoginRetMsg() { return m_strLoginRetMsg; }
