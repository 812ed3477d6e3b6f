// Login and logout of CCommunication: the login thread, the synchronous
// login exchange, the login reply (user folder and database, the INI
// section "Login", the post-login loading, the first heartbeat) and the
// login values that pages read through the script class "comm".
//
// Threads: a login runs on a login thread of its own (one per attempt) and
// performs its exchange on the idle send-queue thread's client; a re-login
// that the heartbeat demanded is queued, and its reply is handled here on
// the send-queue thread (mode 2). The login state is atomic; the login
// texts are guarded by m_csLoginValues and read as copies. The program's
// side (the login window, the end of the program, the loading) is reached
// through the login host (server/LoginHost.h).
#include "core/ThreadStart.h"
#include "server/Communication.h"

#include "core/Config.h"
#include "core/CppSQLite3DB.h"
#include "core/CppSQLite3Exception.h"
#include "core/CxLog.h"
#include "core/MyDatabase.h"
#include "core/ProcessState.h"
#include "core/TextToInt.h"
#include "core/global.h"
#include "server/LoginHost.h"
#include "server/RequestText.h"
#include "server/SocketThread.h"
#include "server/UserDatabaseFile.h"
#include "server/userInfo.h"

#include <cwchar>

namespace {

enum { LOGIN_MODE_SYN = 1, LOGIN_MODE_ASYN = 2, USER_ID_MAX = 64 };

const wchar_t kMsgCommFailed[] = L"登录失败---通讯失败。";
const wchar_t kMsgDataError[] = L"登录失败---通讯数据错误。";
const wchar_t kMsgNoServer[] = L"登录失败---未设置服务器地址，请检查配置文件Nimbo10.ini。";
const wchar_t kLoginSection[] = L"Login";

std::wstring ReplyField(const std::wstring& strReply, int n) {
    std::wstring strRecord = GetValue(strReply, 1, RECORD_SEPARATOR, static_cast<int>(strReply.size()) + 1);
    return GetValue(strRecord, n, FIELD_SEPARATOR);
}

int ReplyInt(const std::wstring& strReply, int n) {
    return TextToInt(ReplyField(strReply, n));
}

bool FolderExists(const std::wstring& strPath) {
    DWORD dwAttr = GetFileAttributesW(strPath.c_str());
    return dwAttr != INVALID_FILE_ATTRIBUTES && (dwAttr & FILE_ATTRIBUTE_DIRECTORY);
}

const wchar_t* Flag(bool b) {
    return b ? L"1" : L"0";
}

// The default database's profile row belongs to no user (userNo -1); a new
// user database takes the user's number into it before anything loads it,
// so the profile's later updates find their row. False after a logged error.
bool StampNewUserDB(const std::wstring& strDB, int nUserNo) {
    try {
        CppSQLite3DB db;
        db.Open(strDB);
        int nChanged = db.RunStatement(L"update tUserExp set userNo=?;", {nUserNo});
        db.Close();
        if (nChanged == 1)
            return true;
        HLOG(LOG_LEVEL_ERROR, L"tUserExp of [%ls]: %d rows, not 1", strDB.c_str(), nChanged);
    } catch (const CppSQLite3Exception& e) {
        HLOG_SQLITE_EXCEPTION(L"StampNewUserDB", e);
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------- login values

void CCommunication::SetLoginRetMsg(const std::wstring& strMsg) {
    std::lock_guard<std::mutex> lock(m_csLoginValues);
    m_strLoginRetMsg = strMsg;
}

std::wstring CCommunication::GetLoginRetMsg() const {
    std::lock_guard<std::mutex> lock(m_csLoginValues);
    return m_strLoginRetMsg;
}

std::wstring CCommunication::GetLoginAccount() const {
    std::lock_guard<std::mutex> lock(m_csLoginValues);
    return m_strLoginAccount;
}

std::wstring CCommunication::GetLoginPassword() const {
    std::lock_guard<std::mutex> lock(m_csLoginValues);
    return m_strLoginPassword;
}

std::wstring CCommunication::GetLoginRetIpAddrNote() const {
    std::lock_guard<std::mutex> lock(m_csLoginValues);
    return m_strLoginRetIpAddrNote;
}

std::wstring CCommunication::GetLoginRetUserID() const {
    std::lock_guard<std::mutex> lock(m_csLoginValues);
    return m_strLoginRetUserID;
}

int CCommunication::GetLoginRetCode() const {
    std::lock_guard<std::mutex> lock(m_csLoginValues);
    return m_nLoginRetCode;
}

bool CCommunication::GetRememberPassword() const {
    std::lock_guard<std::mutex> lock(m_csLoginValues);
    return m_bRememberPassword;
}

bool CCommunication::GetAutoLoginWhenRun() const {
    std::lock_guard<std::mutex> lock(m_csLoginValues);
    return m_bAutoLoginWhenRun;
}

bool CCommunication::IsSafeUserID(const std::wstring& strUserID) {
    if (strUserID.empty() || strUserID.size() > USER_ID_MAX || strUserID == L"." || strUserID == L"..")
        return false;
    for (wchar_t ch : strUserID) {
        bool bSafe = (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z') || (ch >= L'0' && ch <= L'9') ||
                     ch == L'_' || ch == L'.' || ch == L'-';
        if (!bSafe)
            return false;
    }
    return true;
}

std::wstring CCommunication::UserFolderOf(const std::wstring& strUserID) {
    return g_Config.m_strWorkDir + L"/nimbo_" + strUserID;
}

std::wstring CCommunication::UserDBNameOf(const std::wstring& strUserID) {
    return UserFolderOf(strUserID) + L"/Nimbo10_" + strUserID + L".db";
}

// ---------------------------------------------------------------- the login thread

DWORD WINAPI CCommunication::UserLoginThreadProc(LPVOID pParam) {
    BeginThisThread(L"login");
    CCommunication* pComm = static_cast<CCommunication*>(pParam);
    pComm->UserLogin_syn(pComm->GetLoginAccount(), pComm->GetLoginPassword());
    return 0;
}

int CCommunication::StartLoginThread(const std::wstring& strAccount, const std::wstring& strPassword,
                                     bool bRemember, bool bAutoLogin) {
    {
        std::lock_guard<std::mutex> lock(m_csLoginValues);
        m_strLoginAccount = strAccount;
        m_strLoginPassword = strPassword;
        m_bRememberPassword = bRemember;
        m_bAutoLoginWhenRun = bAutoLogin;
    }
    m_nLoginState = LOGIN_STATE_RUNNING;
    HANDLE hThread = CreateThread(nullptr, 0, &CCommunication::UserLoginThreadProc, this, 0, nullptr);
    if (!hThread) {
        HLOG(LOG_LEVEL_ERROR, L"CreateThread UserLoginThreadProc fail [%lu]", GetLastError());
        LoginFailed(m_nLoginRetCode, kMsgCommFailed);
        return 0;
    }
    CloseHandle(hThread);
    return 0;
}

void CCommunication::LoginFailed(int nCode, const std::wstring& strMsg) {
    {
        std::lock_guard<std::mutex> lock(m_csLoginValues);
        m_nLoginRetCode = nCode;
        m_strLoginRetMsg = strMsg;
    }
    m_nLoginState = LOGIN_STATE_FAILED;
    if (CLoginHost* pHost = GetLoginHost())
        pHost->ShowLoginStatus();
}

// ---------------------------------------------------------------- the exchange

int CCommunication::UserLogin_syn(const std::wstring& strAccount, const std::wstring& strPassword) {
    m_nLoginState = LOGIN_STATE_RUNNING;
    if (!HasServerAddr()) {
        // Nothing to reach: say so rather than blame the network.
        LoginFailed(-1, kMsgNoServer);
        return 0;
    }
    struCommContext* pContext = AllocateContext();
    CRequestText text;
    LoginRequest(strAccount, strPassword, L"syn", text);
    if (pContext) {
        pContext->nCommand = COMMAND_USERLOGIN;
        pContext->nMode = COMM_MODE_SYN;
    }
    if (!pContext || !text.CopyTo(*pContext)) {
        FreeContext(pContext);
        // Neither sent nor answered: the attempt ends, so the next one is possible.
        LoginFailed(m_nLoginRetCode, kMsgCommFailed);
        return -1;
    }
    // ExchangeSyn frees the send-queue thread it took on every path.
    int nResult = ExchangeSyn(pContext, m_pHost->IsConnected());
    if (nResult == -2) {
        FreeContext(pContext);
        LoginFailed(m_nLoginRetCode, kMsgCommFailed);
        return -2;
    }
    if (nResult <= 0) {
        FreeContext(pContext);
        LoginFailed(-1, kMsgCommFailed);
        return 0;
    }
    std::wstring strReply = CodePageToWide(pContext->ReplyText());
    FreeContext(pContext);
    if (strReply.empty()) {
        LoginFailed(-2, kMsgDataError);
        return 0;
    }
    LoginBussProc(strReply, LOGIN_MODE_SYN);
    std::lock_guard<std::mutex> lock(m_csLoginValues);
    return m_nLoginRetCode;
}

// ---------------------------------------------------------------- the reply

int CCommunication::LoginBussProc(const std::wstring& strReply, int nMode) {
    int nCode = ReplyInt(strReply, 1);
    std::wstring strMsg = ReplyField(strReply, 2);
    // The new-database work is decided afresh by each login's reply.
    m_bNewDB = false;
    {
        std::lock_guard<std::mutex> lock(m_csLoginValues);
        m_nLoginRetCode = nCode;
        m_strLoginRetMsg = strMsg;
    }
    CLoginHost* pHost = GetLoginHost();
    if (nCode == -4) {
        if (pHost) {
            pHost->HideLoginWindow();
            pHost->EndForUpdate(strMsg, m_strUpdateHtml);
        }
        return 0;
    }
    if (nCode != 0) {
        LoginRefused(nCode, strMsg, nMode);
        return 0;
    }
    KeepLoginReplyValues(strReply);
    if (pHost && LoginPrepareUser(nMode) != 0)
        return 0;
    if (pHost) {
        WriteLoginIni();
        LoginAfterDataProc();
        if (g_pUserInfo)
            g_pUserInfo->UserLoginDataProc(strReply);
    }
    PluseCheck_asyn(-1);
    m_nLoginState = LOGIN_STATE_DONE;
    return 0;
}

void CCommunication::LoginRefused(int nCode, const std::wstring& strMsg, int nMode) {
    m_nLoginState = LOGIN_STATE_FAILED;
    CLoginHost* pHost = GetLoginHost();
    if (nMode == LOGIN_MODE_ASYN) {
        HLOG(LOG_LEVEL_ERROR, L"[%ls]登录失败[%d][%ls]! 结束程序。", GetLoginRetUserID().c_str(), nCode,
             strMsg.c_str());
        if (pHost)
            pHost->EndProgram();
        return;
    }
    if (pHost)
        pHost->ShowLoginStatus();
}

void CCommunication::KeepLoginReplyValues(const std::wstring& strReply) {
    m_nLoginRetAreaNo = ReplyInt(strReply, 3);
    int nAreaCodeNo = ReplyInt(strReply, 4);
    if (nAreaCodeNo >= 1) {
        m_nLoginRetAreaCodeNo = nAreaCodeNo;
        if (GetLoginHost() && nAreaCodeNo != g_Config.m_nAreaCodeNo &&
            g_Config.SetDefaultConfigDBKeyValue(L"AreaCodeNo", std::to_wstring(nAreaCodeNo)) == 1)
            g_Config.m_nAreaCodeNo = nAreaCodeNo;
    }
    std::lock_guard<std::mutex> lock(m_csLoginValues);
    m_strLoginRetIpAddrNote = ReplyField(strReply, 5);
    m_nLoginRetUserNo = ReplyInt(strReply, 7);
    m_strLoginRetUserID = ReplyField(strReply, 8);
}

// The user's folder and database: 0 ready (g_Config names the database),
// else the attempt has failed (reported as the mode asks).
int CCommunication::LoginPrepareUser(int nMode) {
    std::wstring strUserID = GetLoginRetUserID();
    if (!IsSafeUserID(strUserID)) {
        HLOG(LOG_LEVEL_ERROR, L"UserID[%ls] is no safe file name; login refused", strUserID.c_str());
        return FailPreparedLogin(nMode);
    }
    std::wstring strFolder = UserFolderOf(strUserID);
    if (!FolderExists(strFolder) && !CreateDirectoryW(strFolder.c_str(), nullptr) &&
        !FolderExists(strFolder)) {
        HLOG(LOG_LEVEL_ERROR, L"CreateDirectory[%ls] err!!!", strFolder.c_str());
        return FailPreparedLogin(nMode);
    }
    std::wstring strDB = UserDBNameOf(strUserID);
    if (PrepareUserDatabase(strDB, nMode) != 0)
        return FailPreparedLogin(nMode);
    g_Config.SetUserDBName(strDB);
    return 0;
}

// The user's database checked (before this run's loading only: afterwards
// it is in use), replaced when damaged, made when missing; the first-login
// work is due until the database marks it done.
int CCommunication::PrepareUserDatabase(const std::wstring& strDB, int nMode) {
    std::wstring strKeptAside;
    bool bCheck = nMode == LOGIN_MODE_SYN && !g_bUserDataLoaded;
    if (CUserDatabaseFile::Prepare(g_Config.m_strDefaultDBName, strDB, bCheck, strKeptAside) != 0)
        return -1;
    if (!strKeptAside.empty())
        if (CLoginHost* pHost = GetLoginHost())
            pHost->TellUser(CUserDatabaseFile::ReplacedMessage(strKeptAside));
    // A re-login after this run's loading never repeats the first-login work
    // (its values' reply would overwrite values not yet uploaded).
    m_bNewDB = !g_bUserDataLoaded && !CUserDatabaseFile::IsFirstLoginDone(strDB);
    if (m_bNewDB && !StampNewUserDB(strDB, m_nLoginRetUserNo.load()))
        return -1;
    return 0;
}

int CCommunication::FailPreparedLogin(int nMode) {
    if (nMode == LOGIN_MODE_ASYN) {
        LoginRefused(0, kMsgDataError, nMode);
        return -1;
    }
    LoginFailed(0, kMsgDataError);
    return -1;
}

void CCommunication::WriteLoginIni() {
    std::wstring strAccount, strPassword;
    bool bRemember, bAutoLogin;
    {
        std::lock_guard<std::mutex> lock(m_csLoginValues);
        strAccount = m_strLoginAccount;
        strPassword = m_strLoginPassword;
        bRemember = m_bRememberPassword;
        bAutoLogin = m_bAutoLoginWhenRun;
    }
    CConfig& c = g_Config;
    if (strAccount != c.m_strLoginAccount && c.WriteIniValue(kLoginSection, L"LoginAccount", strAccount)) {
        std::lock_guard<std::mutex> lock(m_csLoginValues);
        c.m_strLoginAccount = strAccount;
    }
    std::wstring strUserID = GetLoginRetUserID();
    int nUserNo = m_nLoginRetUserNo.load();
    if (bRemember) {
        if (!c.SaveLoginPassword(strPassword))
            HLOG(LOG_LEVEL_ERROR, L"LoginPassword not stored");
        c.WriteIniValue(kLoginSection, L"UserID", strUserID);
        c.WriteIniValue(kLoginSection, L"UserNo", std::to_wstring(nUserNo));
    } else {
        c.WriteIniValue(kLoginSection, L"LoginPassword", L"");
        c.WriteIniValue(kLoginSection, L"UserNo", L"");
        c.WriteIniValue(kLoginSection, L"UserID", L"");
    }
    {
        std::lock_guard<std::mutex> lock(m_csLoginValues);
        c.m_strLoginPassword = bRemember ? strPassword : std::wstring();
        c.m_strUserID = bRemember ? strUserID : std::wstring();
        c.m_nUserNo = bRemember ? nUserNo : -1;
    }
    if (bRemember != c.m_bRememberPassword &&
        c.WriteIniValue(kLoginSection, L"RememberPassword", Flag(bRemember)))
        c.m_bRememberPassword = bRemember;
    if (bAutoLogin != c.m_bAutoLoginWhenRun &&
        c.WriteIniValue(kLoginSection, L"AutoLoginWhenRun", Flag(bAutoLogin)))
        c.m_bAutoLoginWhenRun = bAutoLogin;
}

int CCommunication::LoginAfterDataProc() {
    CLoginHost* pHost = GetLoginHost();
    if (!pHost)
        return 0;
    pHost->ReloadUserConfig();
    if (pHost->LoadUserData() < 0)
        pHost->ShowLoadFailed();
    if (!m_bNewDB)
        return 0;
    int nUserNo = m_nLoginRetUserNo.load();
    int nChanged =
        g_pMyDatabase
            ? g_pMyDatabase->ExecuteSQLCommandWithReturn(
                  L"update tHealthElement set userNo=?,modifyTime=datetime('now','localtime');", {nUserNo})
            : -1;
    if (nChanged < 0) {
        // Not marked: the next start does the work again.
        HLOG(LOG_LEVEL_WARNING, L"ExecuteSQLCommandWithReturn:[%d] tHealthElement userNo", nChanged);
        return 0;
    }
    // The mark follows once the values' reply has been applied.
    CUserDatabaseFile::SetFirstLoginPending(nUserNo);
    QuestHealthElementValue_asyn(nUserNo);
    return 0;
}

// ---------------------------------------------------------------- the pages' login

// The remembered login in g_Config is rewritten by WriteLoginIni on the
// login thread; both sides hold m_csLoginValues.
std::wstring CCommunication::ResolvePagePassword(const std::wstring& strAccount,
                                                 const std::wstring& strPassword) const {
    std::lock_guard<std::mutex> lock(m_csLoginValues);
    if (strPassword == LOGIN_PASSWORD_MASK && strAccount == g_Config.m_strLoginAccount &&
        !g_Config.m_strLoginPassword.empty())
        return g_Config.m_strLoginPassword;
    return strPassword;
}

std::wstring CCommunication::GetPagePassword() const {
    std::lock_guard<std::mutex> lock(m_csLoginValues);
    return g_Config.m_strLoginPassword.empty() ? std::wstring() : std::wstring(LOGIN_PASSWORD_MASK);
}

int CCommunication::PageLogin(const std::wstring& strAccount, const std::wstring& strPassword, bool bRemember,
                              bool bAutoLogin) {
    int nExpected = LOGIN_STATE_NONE;
    // One attempt at a time: the state moves to 1 only from 0, 2 or 3.
    for (;;) {
        if (nExpected == LOGIN_STATE_RUNNING)
            return -1;
        if (m_nLoginState.compare_exchange_weak(nExpected, LOGIN_STATE_RUNNING))
            break;
    }
    return StartLoginThread(strAccount, ResolvePagePassword(strAccount, strPassword), bRemember, bAutoLogin);
}
