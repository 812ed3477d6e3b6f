// The configuration: the INI table, the remembered password in both forms,
// tConfig2 filtering and writes, paths and the load-page states.
#include "core/Config.h"
#include "core/CppSQLite3DB.h"
#include "core/global.h"
#include "tests/core/CoreFixture.h"

#include <fstream>

namespace {

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CopyFileW(DefaultDatabasePath().c_str(), m_folder.File(L"Nimbo10.db").c_str(), FALSE));
    }
    // Writes the INI file as the program keeps it: UTF-16LE with its mark.
    void WriteIni(const std::wstring& strText) {
        std::wstring strAll = L"\xFEFF" + strText;
        std::ofstream out(m_folder.File(L"Nimbo10.ini").c_str(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(strAll.data()), strAll.size() * sizeof(wchar_t));
    }
    void Exec(const std::wstring& strSQL, const SQLParams& params = {}) {
        CppSQLite3DB db;
        db.Open(m_folder.File(L"Nimbo10.db"));
        db.RunStatement(strSQL, params);
    }
    std::wstring ConfigValue(const std::wstring& strDB, const std::wstring& strID) {
        ConfigMap map;
        CConfig::ReadDBConfigToMap(strDB, map);
        return CConfig::GetConfigString(strID, map, L"<missing>");
    }

    CTempFolder m_folder;
    CConfig m_config;
};

TEST_F(ConfigTest, PathsAndDefaultDatabaseKeys) {
    Exec(L"update tConfig2 set value=? where ID='LocalUrlHead';", {L"%INSTALLDIR%/content/x"});
    Exec(L"update tConfig2 set value='4101' where ID='AreaCodeNo';");
    ASSERT_EQ(m_config.InitConfigFromDir(m_folder.Path()), 0);
    std::wstring strDir = m_folder.Path();
    ReplaceAll(strDir, L"\\", L"/");
    EXPECT_EQ(m_config.m_strWorkDir, strDir);
    EXPECT_EQ(m_config.m_strInstallDir, strDir);
    EXPECT_EQ(m_config.m_strDefaultDBName, strDir + L"/Nimbo10.db");
    EXPECT_EQ(m_config.m_strIniFile, strDir + L"/Nimbo10.ini");
    EXPECT_EQ(m_config.m_strLoginPage, strDir + L"/content/user-login/default.htm");
    EXPECT_EQ(m_config.m_strMainPage, strDir + L"/content/halvora.htm");
    EXPECT_EQ(m_config.m_strFloatAlertPage, strDir + L"/content/float-alert/default.htm");
    EXPECT_EQ(m_config.m_strLocalUrlHead, strDir + L"/content/x");
    EXPECT_EQ(m_config.m_strTrayIconHint, L"Halvora---关心您的健康");
    EXPECT_EQ(m_config.m_strUpdateHtml.find(L"/download/") != std::wstring::npos, true);
    EXPECT_EQ(m_config.m_nAreaCodeNo, 4101);
    EXPECT_EQ(m_config.m_strVersion.size(), 7u);
}

TEST_F(ConfigTest, AMissingDefaultDatabaseFailsStartUp) {
    DeleteFileW(m_folder.File(L"Nimbo10.db").c_str());
    EXPECT_EQ(m_config.InitConfigFromDir(m_folder.Path()), -1);
    EXPECT_EQ(GetFileAttributesW(m_folder.File(L"Nimbo10.db").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ConfigTest, InitConfigReadsTheCurrentDirectory) {
    wchar_t szSaved[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, szSaved);
    SetCurrentDirectoryW(m_folder.Path().c_str());
    int nRet = m_config.InitConfig();
    SetCurrentDirectoryW(szSaved);
    EXPECT_EQ(nRet, 0);
    EXPECT_EQ(m_config.m_strWorkDir.find(L'\\'), std::wstring::npos);
}

struct IniCase {
    const wchar_t* szIni;
    int nUserNo;
    int nSocketType, nSocketTypeBak;
    bool bRemember, bAutoLogin;
    const wchar_t* szAccount;
};

TEST_F(ConfigTest, TheLoginSection) {
    const IniCase kCases[] = {
        {L"", -1, 2, 2, false, false, L""},
        {L"[Other]\r\nUserNo=5\r\n", -1, 2, 2, false, false, L""},
        {L"[Login]\r\nUserNo=17\r\nSocketType=TCP\r\nSocketTypeBak=tcp\r\nRememberPassword=1\r\n"
         L"AutoLoginWhenRun=1\r\nLoginAccount=张三\r\n",
         17, 1, 2, true, true, L"张三"},
        {L"[Login]\r\nSocketType=UDP\r\nRememberPassword=2\r\nAutoLoginWhenRun=0\r\n", -1, 2, 2, false, false,
         L""},
    };
    for (const IniCase& c : kCases) {
        WriteIni(c.szIni);
        CConfig config;
        ASSERT_EQ(config.InitConfigFromDir(m_folder.Path()), 0);
        EXPECT_EQ(config.m_nUserNo, c.nUserNo) << c.szIni;
        EXPECT_EQ(config.m_nSocketType, c.nSocketType) << c.szIni;
        EXPECT_EQ(config.m_nSocketTypeBak, c.nSocketTypeBak) << c.szIni;
        EXPECT_EQ(config.m_bRememberPassword, c.bRemember) << c.szIni;
        EXPECT_EQ(config.m_bAutoLoginWhenRun, c.bAutoLogin) << c.szIni;
        EXPECT_EQ(config.m_strLoginAccount, c.szAccount) << c.szIni;
        EXPECT_EQ(config.m_strLoginPassword, L"") << c.szIni;
    }
}

TEST_F(ConfigTest, ServerKeysAndTheHundredCharacterBuffer) {
    std::wstring strLong(150, L'h');
    WriteIni(L"[Login]\r\nLoginURL=" + strLong +
             L"\r\nLoginPort=8001\r\nLoginURLBak=bak.example\r\n"
             L"LoginPortBak=8002\r\nHttpServiceAddr=http://svc/\r\nUserID=u-1\r\n");
    ASSERT_EQ(m_config.InitConfigFromDir(m_folder.Path()), 0);
    EXPECT_EQ(m_config.m_strLoginURL, strLong.substr(0, 99));
    EXPECT_EQ(m_config.m_strLoginPort, L"8001");
    EXPECT_EQ(m_config.m_strLoginURLBak, L"bak.example");
    EXPECT_EQ(m_config.m_strLoginPortBak, L"8002");
    EXPECT_EQ(m_config.m_strHttpServiceAddr, L"http://svc/");
    EXPECT_EQ(m_config.m_strUserID, L"u-1");
}

TEST_F(ConfigTest, TheRememberedPasswordInBothForms) {
    ASSERT_EQ(m_config.InitConfigFromDir(m_folder.Path()), 0);
    const std::wstring kLong = std::wstring(200, L'p') + L"密码!$=";
    ASSERT_TRUE(m_config.SaveLoginPassword(kLong));
    wchar_t szStored[8192];
    GetPrivateProfileStringW(L"Login", L"LoginPassword", L"", szStored, 8192, m_config.m_strIniFile.c_str());
    EXPECT_GT(wcslen(szStored), 100u) << "the protected form is longer than the old buffer";
    // Not a part of the password that Base64 text could hold by chance
    // ("ppp" turns up in about one protected form in three hundred).
    EXPECT_EQ(std::wstring(szStored).find(std::wstring(16, L'p')), std::wstring::npos) << "never in the clear";
    CConfig reread;
    ASSERT_EQ(reread.InitConfigFromDir(m_folder.Path()), 0);
    EXPECT_EQ(reread.m_strLoginPassword, kLong);

    const struct {
        const wchar_t* szStored;
        const wchar_t* szPassword;
    } kCases[] = {{L"$MTIzNDU2", L"123456"}, // the older form
                  {L"$", L""},
                  {L"$###", L""}, // foreign characters
                  {L"", L""},
                  {L"QUJDREVGR0g=", L""}}; // Base64 that was never protected
    for (const auto& c : kCases) {
        EXPECT_EQ(CConfig::UnprotectPassword(c.szStored), c.szPassword) << c.szStored;
    }
    std::wstring strLegacy = L"$" + CodePageToWide("uNDOxA==");
    EXPECT_EQ(CConfig::UnprotectPassword(strLegacy), CodePageToWide("\xb8\xd0\xce\xc4"))
        << "code-page bytes of the older form";
    WriteIni(L"[Login]\r\nLoginPassword=$MTIzNDU2\r\n");
    CConfig legacy;
    ASSERT_EQ(legacy.InitConfigFromDir(m_folder.Path()), 0);
    EXPECT_EQ(legacy.m_strLoginPassword, L"123456") << "the older form from the INI file";
    ASSERT_TRUE(m_config.SaveLoginPassword(L""));
    CConfig cleared;
    cleared.InitConfigFromDir(m_folder.Path());
    EXPECT_EQ(cleared.m_strLoginPassword, L"");
}

TEST_F(ConfigTest, IniWritesKeepChineseText) {
    ASSERT_EQ(m_config.InitConfigFromDir(m_folder.Path()), 0);
    ASSERT_TRUE(m_config.WriteIniValue(L"Login", L"LoginAccount", L"李四"));
    std::string strBytes = ReadFileBytes(m_folder.File(L"Nimbo10.ini"));
    ASSERT_GE(strBytes.size(), 2u);
    EXPECT_EQ(strBytes.substr(0, 2), "\xFF\xFE");
    CConfig reread;
    reread.InitConfigFromDir(m_folder.Path());
    EXPECT_EQ(reread.m_strLoginAccount, L"李四");
}

TEST_F(ConfigTest, OnlyActiveRowsAreRead) {
    Exec(L"insert into tConfig2(ID,value,status) values('Inactive','x','0'),('Active','','1');");
    ConfigMap map;
    ASSERT_EQ(CConfig::ReadDBConfigToMap(m_folder.File(L"Nimbo10.db"), map), 0);
    EXPECT_EQ(map.count(L"Inactive"), 0u);
    EXPECT_EQ(map.count(L"Active"), 1u);
    EXPECT_EQ(map[L"Active"], L"");
    EXPECT_EQ(CConfig::GetConfigInt(L"Missing", map, 9), 9);
    EXPECT_EQ(CConfig::GetConfigBool(L"Active", map, true), false);
    EXPECT_EQ(CConfig::ReadDBConfigToMap(m_folder.File(L"none.db"), map), -1);
}

TEST_F(ConfigTest, UserOptionsAndTheirDefaults) {
    ASSERT_EQ(m_config.InitConfigFromDir(m_folder.Path()), 0);
    m_config.m_strUserDBName = m_folder.File(L"missing.db");
    EXPECT_EQ(m_config.ReloadUserConfig(), -1);
    EXPECT_EQ(m_config.m_nShowTipSeconds[5], 1);
    EXPECT_EQ(m_config.m_nDataSaveWay, 2);
    EXPECT_EQ(m_config.m_nUpdateMode, 1);

    m_config.m_strUserDBName = m_folder.File(L"Nimbo10.db");
    Exec(L"update tConfig2 set value='5' where ID='ShowTipSeconds';");
    Exec(L"update tConfig2 set value='1' where ID in ('CloseAllSound','CloseSystemTipSound');");
    Exec(L"update tConfig2 set value='0', status='0' where ID='DataSaveWay';");
    EXPECT_EQ(m_config.ReloadUserConfig(), 0);
    for (int n : m_config.m_nShowTipSeconds)
        EXPECT_EQ(n, 5);
    EXPECT_TRUE(m_config.m_bCloseAllSound);
    EXPECT_FALSE(m_config.m_bCloseSwitchItemSound);
    EXPECT_TRUE(m_config.m_bCloseSystemTipSound);
    EXPECT_EQ(m_config.m_nDataSaveWay, 2) << "an inactive row reads as the default";
}

TEST_F(ConfigTest, SettingRowsUpdatesOrAdds) {
    ASSERT_EQ(m_config.InitConfigFromDir(m_folder.Path()), 0);
    m_config.m_strUserDBName = m_folder.File(L"user.db");
    ASSERT_TRUE(CopyFileW(DefaultDatabasePath().c_str(), m_config.m_strUserDBName.c_str(), FALSE));
    EXPECT_EQ(m_config.SetConfigDBKeyValue(L"ShowTipSeconds", L"9"), 1);
    EXPECT_EQ(m_config.SetConfigDBKeyValue(L"NewOption", L"it's"), 1);
    EXPECT_EQ(ConfigValue(m_config.m_strUserDBName, L"ShowTipSeconds"), L"9");
    EXPECT_EQ(ConfigValue(m_config.m_strUserDBName, L"NewOption"), L"it's");
    EXPECT_EQ(ConfigValue(m_config.m_strDefaultDBName, L"ShowTipSeconds"), L"1");
    EXPECT_EQ(m_config.SetDefaultConfigDBKeyValue(L"AreaCodeNo", L"101"), 1);
    EXPECT_EQ(ConfigValue(m_config.m_strDefaultDBName, L"AreaCodeNo"), L"101");
    m_config.m_strUserDBName = m_folder.File(L"missing.db");
    EXPECT_EQ(m_config.SetConfigDBKeyValue(L"ShowTipSeconds", L"3"), 0);
}

TEST_F(ConfigTest, LoadPageStates) {
    EXPECT_EQ(m_config.GetLoadPageState(L"healthElement"), -1);
    EXPECT_EQ(m_config.SetLoadPageState(L"healthElement", 1), 0);
    EXPECT_EQ(m_config.GetLoadPageState(L"healthElement"), 1);
    EXPECT_EQ(m_config.SetLoadPageState(L"other", 1), -1);
    EXPECT_EQ(m_config.GetLoadPageState(L"other"), -1) << "a failed set adds nothing";
    EXPECT_EQ(m_config.AddLoadPageState(L"other"), 1);
    EXPECT_EQ(m_config.AddLoadPageState(L"other"), 0);
    EXPECT_EQ(m_config.GetLoadPageState(L"other"), -1);
}

} // namespace
