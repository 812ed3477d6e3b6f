// CCommunication: the server link: send-queue thread, primary and backup
// server, login and logout, the request builders and the reply dispatcher.
#pragma once

#include <string>

class CCommunication {
public:
    // Starts the send-queue thread; answers 0 on success.
    int CreateSocketThread();
    void SetServerAddr(const std::wstring& strHost, const std::wstring& strPort, int nSocketType, int nTimeoutMs);
    void SetServerAddrBak(const std::wstring& strHost, const std::wstring& strPort, int nSocketType,
                          int nTimeoutMs);
    // Starts a login on a thread of its own.
    int StartLoginThread(const std::wstring& strAccount, const std::wstring& strPassword, bool bRemember,
                         bool bAutoLogin);
    // The login status text the login page shows.
    void SetLoginRetMsg(const std::wstring& strMsg);
    std::wstring GetLoginRetMsg();
    int GetAreaCodeNo() const { return m_nAreaCodeNo; }

private:
    std::wstring m_strLoginRetMsg;
    int m_nAreaCodeNo = -1;
};

extern CCommunication* g_pCommunication;
