// The program's entry (wWinMain) and its fixed orders; see Halvora.h.
//
// Threading: wWinMain, InitMainObiect and the wait run on the main thread.
// LoadUserData runs on the thread that handles the successful login reply.
// ShutdownApp may run on any thread: while the main frame's window exists it
// hands the main frame's shutdown to that window's thread and waits for it,
// and only then sets g_nRunState to 4.
#include "core/Halvora.h"

#include "core/Clock.h"
#include "core/CxLog.h"
#include "core/MyDatabase.h"
#include "core/SoundInfo.h"
#include "core/ThreadStart.h"
#include "core/WindowThreadCall.h"
#include "health/HealthResources.h"
#include "reminders/UserOperation.h"
#include "server/Communication.h"
#include "server/UserDatabaseFile.h"
#include "ui/LoginWin.h"
#include "ui/MainFrame.h"
#include "ui/UIThreadList.h"
#include "ui/share.h"

#include <new>
#include <vector>


namespace {

const int kMainFrameShutdownWaitMs = 5000;
const int kLoginPollMs = 10;
const DWORD kFinalFlushMs = 500;

bool (*g_pfnCreateHook)(int) = nullptr;

// Start-up's own lines are logged under the entry's name.
#define WINMAIN_LOG(level, text) CxLog::GetInstance()->LogRaw(__FILE__, "wWinMain", __LINE__, (level), (text))

// The object and loading-step lists that start-up runs, read once from the
// main object table.
struct struStartLists {
    std::vector<struMainObject> objects;
    std::vector<struLoadStep> steps;
};

const struStartLists& StartLists() {
    static const struStartLists lists = [] {
        struStartLists made;
        int count = 0;
        const struMainObjectRow* rows = GetMainObjectTable(count);
        for (int i = 0; i < count; ++i) {
            made.objects.push_back(rows[i].object);
            if (rows[i].nLoadStep == NO_LOAD_STEP) continue;
            if (made.steps.size() <= static_cast<size_t>(rows[i].nLoadStep)) made.steps.resize(rows[i].nLoadStep + 1);
            made.steps[rows[i].nLoadStep] = rows[i].load;
        }
        return made;
    }();
    return lists;
}

bool StopsOn(LoadStopRule eStop, int nResult) {
    return (eStop == LOAD_STOP_ON_ZERO && nResult == 0) || (eStop == LOAD_STOP_ON_NEGATIVE && nResult < 0);
}

// Creates the server link with its send-queue thread and both servers.
bool CreateCommunication() {
    if (!g_pCommunication) g_pCommunication = new (std::nothrow) CCommunication();
    if (!g_pCommunication) return false;
    g_pCommunication->CreateSocketThread();
    g_pCommunication->SetServerAddr(g_Config.m_strLoginURL, g_Config.m_strLoginPort, g_Config.m_nSocketType, 3000);
    g_pCommunication->SetServerAddrBak(g_Config.m_strLoginURLBak, g_Config.m_strLoginPortBak,
                                       g_Config.m_nSocketTypeBak, 3000);
    return true;
}

// Start-up cannot go on: one box with the reason before the program ends,
// so that the user never sees a start end without a word.
void ShowStartupFailure(const std::wstring& strReason) {
    MessageBoxW(nullptr, (std::wstring(L"Halvora无法启动：\n") + strReason).c_str(), L"警示", MB_ICONERROR);
}

// The default database must be readable and sound: every user's database
// is copied from it.
bool CheckDefaultDatabase() {
    std::wstring strReason;
    if (CUserDatabaseFile::Check(g_Config.m_strDefaultDBName, strReason) == CUserDatabaseFile::DB_SOUND)
        return true;
    HLOG(LOG_LEVEL_ERROR, L"default database[%ls] damaged: %ls", g_Config.m_strDefaultDBName.c_str(),
         strReason.c_str());
    return false;
}

std::wstring DefaultDatabaseFailure() {
    return L"默认数据库已损坏或无法读取。\nReadDBConfigToMap:[" + g_Config.m_strDefaultDBName + L"]fail!!!";
}

// Steps 8 to 13 of start-up: configuration, database object, server link,
// long-lived objects and the login window. Answers 0, or -1 to end (the
// user was told why).
int CreateObjects() {
    WINMAIN_LOG(LOG_LEVEL_MESSAGE, L"InitConfig");
    if (g_Config.InitConfig() < 0) {
        WINMAIN_LOG(LOG_LEVEL_ERROR, L"g_Config.InitConfig() < 0 !!!");
        ShowStartupFailure(DefaultDatabaseFailure());
        return -1;
    }
    if (!CheckDefaultDatabase()) {
        ShowStartupFailure(DefaultDatabaseFailure());
        return -1;
    }
    g_Config.m_bAutoRun = wcsstr(GetCommandLineW(), L"autoRun") != nullptr;
    if (!g_pMyDatabase) g_pMyDatabase = new (std::nothrow) CMyDatabase();
    if (!g_pMyDatabase) {
        WINMAIN_LOG(LOG_LEVEL_ERROR, L"g_pMyDatabase == NULL!!!");
        ShowStartupFailure(L"g_pMyDatabase == NULL!!!");
        return -1;
    }
    if (!CreateCommunication()) {
        WINMAIN_LOG(LOG_LEVEL_ERROR, L"g_pCommunication == NULL!!!");
        ShowStartupFailure(L"g_pCommunication == NULL!!!");
        return -1;
    }
    WINMAIN_LOG(LOG_LEVEL_MESSAGE, L"InitMainObiect");
    if (InitMainObiect() == -1) {
        ShowStartupFailure(L"InitMainObiect == -1");
        return -1;
    }
    if (!g_pLoginWin) g_pLoginWin = new (std::nothrow) CLoginWin();
    if (!g_pLoginWin) {
        WINMAIN_LOG(LOG_LEVEL_ERROR, L"g_pLoginWin == NULL!!!");
        ShowStartupFailure(L"g_pLoginWin == NULL!!!");
        return -1;
    }
    return 0;
}

} // namespace

std::wstring ProgramFolderOf(const std::wstring& strPath) {
    size_t cut = strPath.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring() : strPath.substr(0, cut);
}

int SetCurDir() {
    wchar_t path[MAX_PATH + 1] = {0};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = ProgramFolderOf(path);
    if (folder.empty() || !SetCurrentDirectoryW(folder.c_str())) {
        HLOG(LOG_LEVEL_ERROR, L"SetCurrentDirectory:[%ls] fail!!!", folder.c_str());
        return 0;
    }
    return 1;
}

int OSVersionCode(bool bQueryOk, DWORD dwPlatformId, DWORD dwMajor, DWORD dwMinor, DWORD dwBuild) {
    if (!bQueryOk || dwPlatformId != VER_PLATFORM_WIN32_NT) return 1;
    if (dwMajor == 5) {
        if (dwMinor == 0) return 2;
        if (dwMinor == 1) return 3;
        if (dwMinor == 2) return 4;
        return 1;
    }
    if (dwMajor > 5) return dwBuild <= 6999 ? 5 : 6;
    return 1;
}

int InitOSVersion() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    g_nOSVersion = 1;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    BOOL ok = GetVersionExW(&info);
#pragma GCC diagnostic pop
    g_nOSVersion = OSVersionCode(ok != FALSE, info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion,
                                 info.dwBuildNumber);
    return ok;
}

int FlushedResult(int nResult) {
    CxLog::GetInstance()->FinalFlush(kFinalFlushMs);
    return nResult;
}

void ExitProgram(int nExitCode) {
    ExitProcess(static_cast<UINT>(FlushedResult(nExitCode)));
}

const struMainObject* GetMainObjects(int& nCount) {
    nCount = static_cast<int>(StartLists().objects.size());
    return StartLists().objects.data();
}

void SetMainObjectCreateHook(bool (*pfnHook)(int nIndex)) { g_pfnCreateHook = pfnHook; }

int InitMainObiect() {
    int count = 0;
    const struMainObject* objects = GetMainObjects(count);
    for (int i = 0; i < count; ++i) {
        const struMainObject& object = objects[i];
        if (*object.ppObject) continue;
        bool created = (!g_pfnCreateHook || g_pfnCreateHook(i)) && object.pfnCreate();
        if (created) continue;
        if (i == count - 1) ExitProgram(-1);
        return -1;
    }
    return 0;
}

bool IsAutoLogin(const CConfig& config) {
    return config.m_bAutoLoginWhenRun && !config.m_strLoginAccount.empty() &&
           !config.m_strLoginPassword.empty() && !config.m_strUserID.empty() && config.m_nUserNo > 0;
}

int StartLogin() {
    bool automatic = IsAutoLogin(g_Config);
    if (!automatic) g_pLoginWin->m_bVisible = true;
    g_pLoginWin->StartWin();
    while (g_pLoginWin->GetWinState() != 2 && !g_pLoginWin->IsThreadEnded() &&
           g_nRunState.load() != RUN_STATE_ENDING)
        GetClock()->SleepMs(kLoginPollMs);
    int state = g_pLoginWin->GetWinState();
    if (automatic && state == 2 && g_pCommunication) {
        g_pCommunication->StartLoginThread(g_Config.m_strLoginAccount, g_Config.m_strLoginPassword,
                                           g_Config.m_bRememberPassword, g_Config.m_bAutoLoginWhenRun);
        HLOG(LOG_LEVEL_MESSAGE, L"自动登录-异步登录");
    }
    return state;
}

void SetLoginStepText(const std::wstring& strText) {
    if (g_pCommunication) g_pCommunication->SetLoginRetMsg(strText + L"...");
    if (g_pLoginWin) g_pLoginWin->PostUpdateLoginStatus();
}

const struLoadStep* GetLoadSteps(int& nCount) {
    nCount = static_cast<int>(StartLists().steps.size());
    return StartLists().steps.data();
}

int RunLoadSteps(const struLoadStep* pSteps, int nCount) {
    for (int i = 0; i < nCount; ++i) {
        const struLoadStep& step = pSteps[i];
        SetLoginStepText(step.szText);
        if (!step.pfnExists()) continue;
        if (StopsOn(step.eStop, step.pfnLoad())) return -1;
    }
    return 0;
}

int LoadUserData() {
    if (g_bUserDataLoaded) return 0;
    if (g_pMyDatabase) g_pMyDatabase->Init();
    int count = 0;
    const struLoadStep* steps = GetLoadSteps(count);
    int nResult = RunLoadSteps(steps, count);
    // A failed load is made again by the next login, from that login's database.
    g_bUserDataLoaded = nResult >= 0;
    return nResult;
}

int RegisterScriptClasses(HVM vm) {
    RegisterShareScriptClass(vm);
    int count = 0;
    const struMainObjectRow* rows = GetMainObjectTable(count);
    for (int i = 0; i < count; ++i) {
        CUserDataObject* object = rows[i].pfnData ? rows[i].pfnData() : nullptr;
        if (object) object->RegisterScriptClass(vm);
    }
    return 1;
}

void ShutdownApp() {
    CMainFrame* frame = g_pMainFrame;
    if (frame && frame->m_hWnd) {
        CWindowThreadCall::Run(frame->m_hWnd, [frame] { frame->Shutdown(); }, kMainFrameShutdownWaitMs);
        g_pMainFrame = nullptr;
    }
    g_nRunState = RUN_STATE_ENDING;
    if (g_pUserOperation)
        g_pUserOperation->StopWork(0);
    if (g_pHealthResources)
        g_pHealthResources->StopWatch(0);
    GetClock()->SleepMs(1000);
}

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int) {
    BeginThisThread(L"main");
    HANDLE mutex = CreateMutexW(nullptr, FALSE, L"halvora.exe");
    if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
        MessageBoxW(nullptr, L"Halvora客户端已经被引导或正在运行, 不允许重复运行。", L"警示", MB_ICONWARNING);
        return 0;
    }
    if (!SetCurDir()) return FlushedResult(0);
    WINMAIN_LOG(LOG_LEVEL_MESSAGE, L"Start.....................");
    if (g_nOSVersion == 0) InitOSVersion();
    SetSoundInfo(134, GetModuleHandleW(nullptr), 0, false);
    g_hInst = hInstance;
    UnscrambleVersion(g_szVersion);
    int result = CreateObjects();
    if (result == 0) {
        if (StartLogin() == 2 || g_nRunState.load() == RUN_STATE_ENDING) {
            GiveBackUnusedStack();
            g_UIThreadList.WaitAllThreads();
        } else {
            // The login window's thread ended without its page.
            ShowStartupFailure(L"登录页面无法加载。\nSciterLoadFile[" + g_Config.m_strLoginPage + L"]");
            result = -1;
        }
        ShutdownApp();
    }
    return FlushedResult(result);
}
