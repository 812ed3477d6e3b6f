// CConfig: every setting of the program in one global object, g_Config,
// whose members the other subsystems read directly.
//
// Filled in two phases: at start-up (InitConfig, main thread) from the
// program folder, the default database's tConfig2 rows and the INI file's
// section "Login"; after login (ReloadUserConfig, login thread) from the
// user database's tConfig2 rows. Later single members change on the main
// frame's thread (share's SetSystemConfig). Readers on other threads read
// the members without a lock: they are set before those threads start, or
// are single flags whose momentary staleness is harmless. The load-page
// states are guarded by m_csLoadPageState.
//
// The remembered password is kept in the INI file only in a form protected
// by the Windows user's data protection (DPAPI), as Base64 text; the older
// form '$' + Base64 of the code-page bytes is still read. It is never logged.
#pragma once

#include <map>
#include <mutex>
#include <string>

typedef std::map<std::wstring, std::wstring> ConfigMap;

class CConfig {
public:
    CConfig();
    CConfig(const CConfig&) = delete;
    CConfig& operator=(const CConfig&) = delete;

    // The start-up phase on the current directory: 0, or -1 when the default
    // database's configuration cannot be read.
    int InitConfig();
    // The same on a given program folder (the current directory at start-up).
    int InitConfigFromDir(const std::wstring& strDir);
    // The user's options after login: 0, or -1 (the options keep their values).
    int ReloadUserConfig();

    // 1, or the negative result of ReadDBConfigToMap.
    int ReadDefaultConfig();
    // Always 1: missing keys read as their defaults.
    int ReadLoginIni();
    // 1, or the negative result of ReadDBConfigToMap.
    int ReadUserConfig();

    // Every tConfig2 row with status '1' of a database: 0, or -1 (logged).
    static int ReadDBConfigToMap(const std::wstring& strDBPath, ConfigMap& map);
    static bool GetConfigBool(const std::wstring& strKey, const ConfigMap& map, bool bDefault);
    static int GetConfigInt(const std::wstring& strKey, const ConfigMap& map, int nDefault);
    static std::wstring GetConfigString(const std::wstring& strKey, const ConfigMap& map,
                                        const std::wstring& strDefault);

    // Sets (or adds, status '1') one tConfig2 row of the user database or
    // of the default database: 1, or 0 after a logged failure.
    int SetConfigDBKeyValue(const std::wstring& strID, const std::wstring& strValue);
    int SetDefaultConfigDBKeyValue(const std::wstring& strID, const std::wstring& strValue);

    // Writes one key of the INI file (made UTF-16LE first when missing).
    bool WriteIniValue(const std::wstring& strSection, const std::wstring& strKey,
                       const std::wstring& strValue);
    // Stores the remembered password ("LoginPassword") in protected form;
    // an empty password clears it.
    bool SaveLoginPassword(const std::wstring& strPassword);
    // The protected text form of a password, and back (empty when it cannot
    // be unprotected). The older '$' form is read by UnprotectPassword too.
    static std::wstring ProtectPassword(const std::wstring& strPassword);
    static std::wstring UnprotectPassword(const std::wstring& strStored);

    // Page load states: 1 when added, 0 when the name existed.
    int AddLoadPageState(const std::wstring& strPage);
    // 0 when set, -1 for a name that is not in the table.
    int SetLoadPageState(const std::wstring& strPage, int nState);
    // The state, -1 for a name that is not in the table.
    int GetLoadPageState(const std::wstring& strPage);

    std::wstring m_strVersion;
    std::wstring m_strInstallDir;
    std::wstring m_strWorkDir;
    std::wstring m_strIniFile;
    std::wstring m_strDefaultDBName;
    // The user database a login names; set by the login thread while other
    // threads read it, so program code goes through the two accessors (tests
    // set the field directly before any thread runs).
    std::wstring m_strUserDBName;
    std::wstring GetUserDBName() const;
    void SetUserDBName(const std::wstring& strPath);
    std::wstring m_strMacAddress;
    bool m_bAutoRun = false;
    std::wstring m_strTrayIconHint;
    std::wstring m_strUpdateHtml;

    std::wstring m_strLoginPage;
    std::wstring m_strMainPage;
    std::wstring m_strFloatBarPage;
    std::wstring m_strAlertPopPage;
    std::wstring m_strMessagePage;
    std::wstring m_strExpiredAlertPage;
    std::wstring m_strMediaPage;
    std::wstring m_strFloatUserEnvPage;
    std::wstring m_strFloatNotePage;
    std::wstring m_strFloatUserOpPage;
    std::wstring m_strFloatNavigationPage;
    std::wstring m_strFloatAlertPage;

    int m_nSocketType = 2;
    std::wstring m_strLoginURL;
    std::wstring m_strLoginPort;
    int m_nSocketTypeBak = 2;
    std::wstring m_strLoginURLBak;
    std::wstring m_strLoginPortBak;
    std::wstring m_strHttpServiceAddr;

    int m_nAreaCodeNo = -1;
    std::wstring m_strLocalUrlHead;
    std::wstring m_strRemoteUrlHead;

    std::wstring m_strLoginAccount;
    std::wstring m_strLoginPassword;
    std::wstring m_strUserID;
    int m_nUserNo = -1;
    bool m_bRememberPassword = false;
    bool m_bAutoRunWithWindows = false;
    bool m_bAutoLoginWhenRun = false;

    // The user's options, with the defaults of a fresh user database.
    int m_nShowTipSeconds[6] = {1, 1, 1, 1, 1, 1};
    int m_nDataSaveWay = 2;
    bool m_bCloseAllSound = false;
    bool m_bCloseSwitchItemSound = false;
    bool m_bCloseSystemTipSound = false;
    int m_nUpdateMode = 1;

private:
    std::wstring FormatPath(const wchar_t* szFormat, const std::wstring& strDir);
    std::wstring ReadIniText(const wchar_t* szKey, int nChars);
    static int SetConfigRow(const std::wstring& strDBPath, const std::wstring& strID,
                            const std::wstring& strValue, bool bUserDatabase);

    mutable std::mutex m_csUserDBName;
    std::mutex m_csLoadPageState;
    std::map<std::wstring, int> m_mapLoadPageState;
};

extern CConfig g_Config;
