// CConfig: the program's settings: the INI file's "Login" section and the
// configuration tables of the default and the user database.
#pragma once

#include <string>

class CConfig {
public:
    // Reads the configuration; answers a negative value on failure.
    int InitConfig();

    std::wstring m_strVersion;
    bool m_bAutoRun = false;
    bool m_bAutoLoginWhenRun = false;
    bool m_bRememberPassword = false;
    std::wstring m_strLoginAccount;
    std::wstring m_strLoginPassword;
    std::wstring m_strUserID;
    int m_nUserNo = -1;
    int m_nAreaCodeNo = -1;
    std::wstring m_strUserDBName;
    std::wstring m_strLoginURL;
    std::wstring m_strLoginPort;
    int m_nSocketType = 0;
    std::wstring m_strLoginURLBak;
    std::wstring m_strLoginPortBak;
    int m_nSocketTypeBak = 0;
};

extern CConfig g_Config;
