// The configuration; see Config.h.
#include "core/Config.h"

#include "core/CppSQLite3DB.h"
#include "core/CxLog.h"
#include "core/MyDatabase.h"
#include "core/ProcessState.h"
#include "core/TextToInt.h"
#include "core/global.h"

#include <windows.h>

#include <dpapi.h>

#include <cwchar>
#include <vector>

CConfig g_Config;

namespace {

// Values of the INI file are read into 100 characters; the password's
// protected form is much longer.
const int kIniTextChars = 100;
const int kIniPasswordChars = 4096;
const wchar_t kLoginSection[] = L"Login";

struct struPagePath {
    std::wstring CConfig::*pMember;
    const wchar_t* szFormat;
};

const struPagePath kPagePaths[] = {
    {&CConfig::m_strLoginPage, L"%ls/content/user-login/default.htm"},
    {&CConfig::m_strMainPage, L"%ls/content/halvora.htm"},
    {&CConfig::m_strFloatBarPage, L"%ls/content/popNimbo.htm"},
    {&CConfig::m_strAlertPopPage, L"%ls/content/assistant/alert-popwin/default.htm"},
    {&CConfig::m_strMessagePage, L"%ls/content/common-message/default.htm"},
    {&CConfig::m_strExpiredAlertPage, L"%ls/content/assistant/expired-alert/expired-alert.htm"},
    {&CConfig::m_strMediaPage, L"%ls/content/media-resource/default.htm"},
    {&CConfig::m_strFloatUserEnvPage, L"%ls/content/float-userenv/default.htm"},
    {&CConfig::m_strFloatNotePage, L"%ls/content/float-h-note/default.htm"},
    {&CConfig::m_strFloatUserOpPage, L"%ls/content/float-userop/default.htm"},
    {&CConfig::m_strFloatNavigationPage, L"%ls/content/float-navigation/default.htm"},
    {&CConfig::m_strFloatAlertPage, L"%ls/content/float-alert/default.htm"},
};

// Makes the INI file UTF-16LE (a byte-order mark) before the first write, so
// the profile functions keep every text in any code page.
void EnsureUnicodeIni(const std::wstring& strPath) {
    if (GetFileAttributesW(strPath.c_str()) != INVALID_FILE_ATTRIBUTES)
        return;
    HANDLE hFile =
        CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return;
    const unsigned char kBom[2] = {0xFF, 0xFE};
    DWORD nWritten = 0;
    WriteFile(hFile, kBom, sizeof kBom, &nWritten, nullptr);
    CloseHandle(hFile);
}

// The older stored form: '$' + Base64 of the password's code-page bytes.
std::wstring DecodeLegacyPassword(const std::wstring& strBase64) {
    std::string strText = WideToCodePage(strBase64);
    std::vector<unsigned char> bytes(strText.size() + 4);
    int nLen = Base64Decode(strText.c_str(), bytes.data(), static_cast<int>(strText.size()));
    if (nLen < 0)
        return std::wstring();
    return CodePageToWide(std::string(reinterpret_cast<const char*>(bytes.data()), nLen));
}

} // namespace

CConfig::CConfig() {
    m_mapLoadPageState.try_emplace(L"healthElement", -1);
}

// ---------------------------------------------------------------- start-up

int CConfig::InitConfig() {
    wchar_t szDir[MAX_PATH] = L"";
    GetCurrentDirectoryW(MAX_PATH, szDir);
    return InitConfigFromDir(szDir);
}

int CConfig::InitConfigFromDir(const std::wstring& strDir) {
    m_strWorkDir = strDir;
    ReplaceAll(m_strWorkDir, L"\\", L"/");
    m_strInstallDir = m_strWorkDir;
    if (ReadDefaultConfig() < 0)
        return -1;
    ReadLoginIni();
    return 0;
}

int CConfig::ReloadUserConfig() {
    return ReadUserConfig() < 0 ? -1 : 0;
}

// A path of at most 259 characters; a longer one is cut, logged and used cut.
std::wstring CConfig::FormatPath(const wchar_t* szFormat, const std::wstring& strDir) {
    wchar_t szPath[MAX_PATH];
    int nLen = _snwprintf(szPath, MAX_PATH - 1, szFormat, strDir.c_str());
    szPath[MAX_PATH - 1] = 0;
    if (nLen < 0) { // cut: _snwprintf answers -1
        HLOG(LOG_LEVEL_ERROR, L"_snwprintf:[%ls]", szPath);
    }
    return szPath;
}

int CConfig::ReadDefaultConfig() {
    m_strDefaultDBName = FormatPath(L"%ls/Nimbo10.db", m_strWorkDir);
    m_strIniFile = FormatPath(L"%ls/Nimbo10.ini", m_strWorkDir);
    ConfigMap map;
    int nRet = ReadDBConfigToMap(m_strDefaultDBName, map);
    if (nRet < 0) {
        HLOG(LOG_LEVEL_ERROR, L"ReadDBConfigToMap:[%ls]fail!!!", m_strDefaultDBName.c_str());
        return nRet;
    }
    m_strUpdateHtml = GetConfigString(L"updateHtml", map, L"http://www.halvora.com/download/");
    for (const struPagePath& page : kPagePaths)
        this->*page.pMember = FormatPath(page.szFormat, m_strInstallDir);
    m_strTrayIconHint = GetConfigString(L"TrayIconHint", map, L"Halvora---关心您的健康");
    m_strVersion = g_szVersion;
    m_nAreaCodeNo = GetConfigInt(L"AreaCodeNo", map, -1);
    m_strLocalUrlHead = GetConfigString(L"LocalUrlHead", map, L"");
    m_strRemoteUrlHead = GetConfigString(L"RemoteUrlHead", map, L"");
    ReplaceAll(m_strLocalUrlHead, L"%WORKDIR%", m_strWorkDir);
    ReplaceAll(m_strLocalUrlHead, L"%INSTALLDIR%", m_strInstallDir);
    GetMacAddress(m_strMacAddress);
    return 1;
}

std::wstring CConfig::ReadIniText(const wchar_t* szKey, int nChars) {
    std::vector<wchar_t> buffer(nChars, 0);
    GetPrivateProfileStringW(kLoginSection, szKey, L"", buffer.data(), nChars, m_strIniFile.c_str());
    return buffer.data();
}

int CConfig::ReadLoginIni() {
    const wchar_t* szIni = m_strIniFile.c_str();
    m_strUserID = ReadIniText(L"UserID", kIniTextChars);
    m_nUserNo = static_cast<int>(GetPrivateProfileIntW(kLoginSection, L"UserNo", -1, szIni));
    m_strLoginAccount = ReadIniText(L"LoginAccount", kIniTextChars);
    m_strLoginPassword = UnprotectPassword(ReadIniText(L"LoginPassword", kIniPasswordChars));
    m_bRememberPassword = GetPrivateProfileIntW(kLoginSection, L"RememberPassword", 0, szIni) == 1;
    m_bAutoLoginWhenRun = GetPrivateProfileIntW(kLoginSection, L"AutoLoginWhenRun", 0, szIni) == 1;
    m_strLoginURL = ReadIniText(L"LoginURL", kIniTextChars);
    m_strLoginPort = ReadIniText(L"LoginPort", kIniTextChars);
    m_nSocketType = ReadIniText(L"SocketType", kIniTextChars) == L"TCP" ? 1 : 2;
    m_strLoginURLBak = ReadIniText(L"LoginURLBak", kIniTextChars);
    m_strLoginPortBak = ReadIniText(L"LoginPortBak", kIniTextChars);
    m_nSocketTypeBak = ReadIniText(L"SocketTypeBak", kIniTextChars) == L"TCP" ? 1 : 2;
    m_strHttpServiceAddr = ReadIniText(L"HttpServiceAddr", kIniTextChars);
    return 1;
}

int CConfig::ReadUserConfig() {
    ConfigMap map;
    int nRet = ReadDBConfigToMap(GetUserDBName(), map);
    if (nRet < 0)
        return nRet;
    int nShowTip = GetConfigInt(L"ShowTipSeconds", map, 1);
    for (int& n : m_nShowTipSeconds)
        n = nShowTip;
    m_bCloseAllSound = GetConfigBool(L"CloseAllSound", map, false);
    m_bCloseSwitchItemSound = GetConfigBool(L"CloseSwitchItemSound", map, false);
    m_bCloseSystemTipSound = GetConfigBool(L"CloseSystemTipSound", map, false);
    m_nUpdateMode = GetConfigInt(L"UpdateMode", map, 1);
    m_nDataSaveWay = GetConfigInt(L"DataSaveWay", map, 2);
    return 1;
}

// ---------------------------------------------------------------- tConfig2

int CConfig::ReadDBConfigToMap(const std::wstring& strDBPath, ConfigMap& map) {
    CppSQLite3DB db;
    CppSQLite3Query query;
    try {
        db.Open(strDBPath);
        query = db.RunQuery(L"select ID,value from tConfig2 where status='1' ;");
        for (; !query.IsEof(); query.MoveNext())
            map.emplace(query.GetFieldText(0), query.GetFieldText(1));
        query.Finalize();
        db.Close();
        return 0;
    } catch (const CppSQLite3Exception& e) {
        HLOG_SQLITE_EXCEPTION(L"ReadDefaultDBConfigToMap", e);
        return -1;
    }
}

bool CConfig::GetConfigBool(const std::wstring& strKey, const ConfigMap& map, bool bDefault) {
    auto it = map.find(strKey);
    return it == map.end() ? bDefault : TextToInt(it->second) != 0;
}

int CConfig::GetConfigInt(const std::wstring& strKey, const ConfigMap& map, int nDefault) {
    auto it = map.find(strKey);
    return it == map.end() ? nDefault : TextToInt(it->second);
}

std::wstring CConfig::GetConfigString(const std::wstring& strKey, const ConfigMap& map,
                                      const std::wstring& strDefault) {
    auto it = map.find(strKey);
    return it == map.end() ? strDefault : it->second;
}

// One statement sets the row or adds it, so an option is never lost.
int CConfig::SetConfigRow(const std::wstring& strDBPath, const std::wstring& strID,
                          const std::wstring& strValue, bool bUserDatabase) {
    static const wchar_t kUpsert[] =
        L"insert into tConfig2(ID,value,status,modifyTime) values(?,?,'1',datetime('now','localtime')) "
        L"on conflict(ID) do update set value=excluded.value,modifyTime=excluded.modifyTime;";
    // The user database's writes are serialised with the program's others.
    bool bLocked = bUserDatabase && g_pMyDatabase && g_pMyDatabase->IsInited();
    if (bLocked && g_pMyDatabase->LockSqliteTable(L"", -1) != 0) {
        HLOG(LOG_LEVEL_ERROR, L"SetConfig[%ls] LockSqliteTable fail!", strID.c_str());
        return 0;
    }
    int nResult = 1;
    try {
        CppSQLite3DB db;
        db.Open(strDBPath);
        if (db.RunStatement(kUpsert, {strID, strValue}) != 1)
            throw CppSQLite3Exception(CPPSQLITE_ERROR, L"row not written");
        db.Close();
    } catch (const CppSQLite3Exception& e) {
        HLOG_SQLITE_EXCEPTION(kUpsert, e);
        nResult = 0;
    }
    if (bLocked)
        g_pMyDatabase->UnLockSqliteTable(L"");
    return nResult;
}

int CConfig::SetConfigDBKeyValue(const std::wstring& strID, const std::wstring& strValue) {
    return SetConfigRow(GetUserDBName(), strID, strValue, true);
}

int CConfig::SetDefaultConfigDBKeyValue(const std::wstring& strID, const std::wstring& strValue) {
    return SetConfigRow(m_strDefaultDBName, strID, strValue, false);
}

// ---------------------------------------------------------------- INI and password

bool CConfig::WriteIniValue(const std::wstring& strSection, const std::wstring& strKey,
                            const std::wstring& strValue) {
    EnsureUnicodeIni(m_strIniFile);
    return WritePrivateProfileStringW(strSection.c_str(), strKey.c_str(), strValue.c_str(),
                                      m_strIniFile.c_str()) != FALSE;
}

bool CConfig::SaveLoginPassword(const std::wstring& strPassword) {
    std::wstring strStored = strPassword.empty() ? std::wstring() : ProtectPassword(strPassword);
    if (!strPassword.empty() && strStored.empty())
        return false;
    return WriteIniValue(kLoginSection, L"LoginPassword", strStored);
}

std::wstring CConfig::ProtectPassword(const std::wstring& strPassword) {
    DATA_BLOB in{static_cast<DWORD>(strPassword.size() * sizeof(wchar_t)),
                 reinterpret_cast<BYTE*>(const_cast<wchar_t*>(strPassword.data()))};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, L"Halvora", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
        HLOG(LOG_LEVEL_ERROR, L"CryptProtectData fail [%lu]", GetLastError());
        return std::wstring();
    }
    std::vector<char> text(out.cbData / 3 * 4 + 8);
    int nLen = Base64Encode(out.pbData, text.data(), static_cast<int>(out.cbData), 0);
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return std::wstring(text.data(), text.data() + nLen);
}

std::wstring CConfig::UnprotectPassword(const std::wstring& strStored) {
    if (strStored.empty())
        return std::wstring();
    if (strStored[0] == L'$')
        return DecodeLegacyPassword(strStored.substr(1));
    std::string strText(strStored.begin(), strStored.end()); // Base64 is ASCII
    std::vector<unsigned char> bytes(strText.size() + 4);
    int nLen = Base64Decode(strText.c_str(), bytes.data(), static_cast<int>(strText.size()));
    if (nLen <= 0)
        return std::wstring();
    DATA_BLOB in{static_cast<DWORD>(nLen), bytes.data()};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
        HLOG(LOG_LEVEL_ERROR, L"CryptUnprotectData fail [%lu]: the remembered password is not used",
             GetLastError());
        return std::wstring();
    }
    std::wstring strPassword(reinterpret_cast<const wchar_t*>(out.pbData), out.cbData / sizeof(wchar_t));
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return strPassword;
}

// ---------------------------------------------------------------- load-page states

int CConfig::AddLoadPageState(const std::wstring& strPage) {
    std::lock_guard<std::mutex> guard(m_csLoadPageState);
    return m_mapLoadPageState.try_emplace(strPage, -1).second ? 1 : 0;
}

int CConfig::SetLoadPageState(const std::wstring& strPage, int nState) {
    std::lock_guard<std::mutex> guard(m_csLoadPageState);
    auto it = m_mapLoadPageState.find(strPage);
    if (it == m_mapLoadPageState.end())
        return -1;
    it->second = nState;
    return 0;
}

int CConfig::GetLoadPageState(const std::wstring& strPage) {
    std::lock_guard<std::mutex> guard(m_csLoadPageState);
    auto it = m_mapLoadPageState.find(strPage);
    return it == m_mapLoadPageState.end() ? -1 : it->second;
}

std::wstring CConfig::GetUserDBName() const {
    std::lock_guard<std::mutex> lock(m_csUserDBName);
    return m_strUserDBName;
}

void CConfig::SetUserDBName(const std::wstring& strPath) {
    std::lock_guard<std::mutex> lock(m_csUserDBName);
    m_strUserDBName = strPath;
}
