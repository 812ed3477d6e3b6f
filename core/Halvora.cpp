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
#include "core/WindowThreadCall.h"
#include "health/HealthElementSource.h"
#include "health/HealthElementSourceType.h"
#include "health/HealthElementType.h"
#include "health/HealthResources.h"
#include "health/UserEnv.h"
#include "reminders/Alert.h"
#include "reminders/Testing.h"
#include "reminders/UserOperation.h"
#include "reminders/assessInfo.h"
#include "server/Article.h"
#include "server/ArticleNavigation.h"
#include "server/Communication.h"
#include "server/FocusArticle.h"
#include "server/funcOp.h"
#include "server/healthNote.h"
#include "server/lifeIndex.h"
#include "server/parameter.h"
#include "server/publicMess.h"
#include "server/realWeather.h"
#include "server/userAction.h"
#include "server/userExInfo.h"
#include "server/userGroupMess.h"
#include "server/userInfo.h"
#include "server/userMess.h"
#include "server/userTypeMess.h"
#include "server/weatherForecast.h"
#include "ui/LoginWin.h"
#include "ui/MainFrame.h"
#include "ui/UIThreadList.h"
#include "ui/share.h"

#include <new>

std::atomic<int> g_nRunState{RUN_STATE_RUNNING};
int g_nOSVersion = 0;
HINSTANCE g_hInst = nullptr;
bool g_bUserDataLoaded = false;

namespace {

// The version text "1.0.3.7", stored scrambled with kVersionKey, a constant
// equal to no character of the version.
const wchar_t kVersionKey = 0x5A;
#define SCRAMBLED(c) static_cast<wchar_t>((c) ^ kVersionKey)

const int kMainFrameShutdownWaitMs = 5000;
const int kLoginPollMs = 10;

bool (*g_pfnCreateHook)(int) = nullptr;

// Start-up's own lines are logged under the entry's name.
#define WINMAIN_LOG(level, text) CxLog::GetInstance()->LogRaw(__FILE__, "wWinMain", __LINE__, (level), (text))

template <class T, T** ppObject> bool Exists() { return *ppObject != nullptr; }

template <class T, T** ppObject> bool Create() {
    if (!*ppObject) *ppObject = new (std::nothrow) T();
    return *ppObject != nullptr;
}

#define MAIN_OBJECT(cls, global) {#cls, reinterpret_cast<void**>(&global), &Create<cls, &global>}

const struMainObject kMainObjects[] = {
    MAIN_OBJECT(CUserInfo, g_pUserInfo),
    MAIN_OBJECT(CUserExInfo, g_pUserExInfo),
    MAIN_OBJECT(CUserOperation, g_pUserOperation),
    MAIN_OBJECT(CWeatherForecast, g_pWeatherForecast),
    MAIN_OBJECT(CRealWeather, g_pRealWeather),
    MAIN_OBJECT(CLifeIndex, g_pLifeIndex),
    MAIN_OBJECT(CPublicMess, g_pPublicMess),
    MAIN_OBJECT(CUserTypeMess, g_pUserTypeMess),
    MAIN_OBJECT(CUserGroupMess, g_pUserGroupMess),
    MAIN_OBJECT(CUserMess, g_pUserMess),
    MAIN_OBJECT(CUserEnv, g_pUserEnv),
    MAIN_OBJECT(CAssessInfo, g_pAssessInfo),
    MAIN_OBJECT(CArticleNavigation, g_pArticleNavigation),
    MAIN_OBJECT(CFocusArticle, g_pFocusArticle),
    MAIN_OBJECT(CArticle, g_pArticle),
    MAIN_OBJECT(CParameter, g_pParameter),
    MAIN_OBJECT(CFuncOp, g_pFuncOp),
    MAIN_OBJECT(CUserAction, g_pUserAction),
    MAIN_OBJECT(CHealthNote, g_pHealthNote),
    MAIN_OBJECT(CAlert, g_pAlert),
    MAIN_OBJECT(CTesting, g_pTesting),
    MAIN_OBJECT(CHealthElementSourceType, g_pHealthElementSourceType),
    MAIN_OBJECT(CHealthElementSource, g_pHealthElementSource),
    MAIN_OBJECT(CHealthElementType, g_pHealthElementType),
    MAIN_OBJECT(CHealthResources, g_pHealthResources),
    MAIN_OBJECT(CMainFrame, g_pMainFrame),
};
const int kMainObjectCount = sizeof kMainObjects / sizeof kMainObjects[0];

int AreaCodeNo() { return g_pCommunication ? g_pCommunication->GetAreaCodeNo() : -1; }

int LoadParameters() {
    int result = g_pParameter->ReadParameterFromDB();
    if (g_pFuncOp) g_pFuncOp->ReadFuncOpFromDB();
    return result;
}

#define LOAD_STEP(text, cls, global, call, stop) \
    {text, &Exists<cls, &global>, [] { return global->call; }, stop}

const struLoadStep kLoadSteps[] = {
    LOAD_STEP(L"加载用户基本信息", CUserInfo, g_pUserInfo, ReadUserFromDB(), LOAD_STOP_ON_ZERO),
    LOAD_STEP(L"加载用户扩展信息", CUserExInfo, g_pUserExInfo, ReadUserExFromDB(), LOAD_STOP_ON_ZERO),
    LOAD_STEP(L"加载健康来源类型信息", CHealthElementSourceType, g_pHealthElementSourceType, LoadFromDB(),
              LOAD_STOP_NEVER),
    LOAD_STEP(L"加载健康来源信息", CHealthElementSource, g_pHealthElementSource, LoadFromDB(), LOAD_STOP_NEVER),
    LOAD_STEP(L"加载健康元素类型信息", CHealthElementType, g_pHealthElementType, LoadFromDB(), LOAD_STOP_NEVER),
    LOAD_STEP(L"加载健康元素信息", CHealthResources, g_pHealthResources, LoadFromDB(), LOAD_STOP_NEVER),
    LOAD_STEP(L"加载用户操作信息", CUserOperation, g_pUserOperation, StartWork(), LOAD_STOP_ON_NEGATIVE),
    LOAD_STEP(L"加载天气预报信息", CWeatherForecast, g_pWeatherForecast, LoadFromDB(AreaCodeNo()), LOAD_STOP_NEVER),
    LOAD_STEP(L"加载天气实况信息", CRealWeather, g_pRealWeather, LoadFromDB(AreaCodeNo()), LOAD_STOP_NEVER),
    LOAD_STEP(L"加载生活指数信息", CLifeIndex, g_pLifeIndex, LoadFromDB(AreaCodeNo()), LOAD_STOP_NEVER),
    LOAD_STEP(L"加载公共消息", CPublicMess, g_pPublicMess, LoadFromDB(), LOAD_STOP_NEVER),
    LOAD_STEP(L"加载用户分类消息", CUserTypeMess, g_pUserTypeMess, LoadFromDB(), LOAD_STOP_NEVER),
    LOAD_STEP(L"加载用户组消息", CUserGroupMess, g_pUserGroupMess, LoadFromDB(), LOAD_STOP_NEVER),
    LOAD_STEP(L"加载用户消息", CUserMess, g_pUserMess, LoadFromDB(), LOAD_STOP_NEVER),
    LOAD_STEP(L"加载提醒信息", CAlert, g_pAlert, StartWork(), LOAD_STOP_ON_ZERO),
    LOAD_STEP(L"加载提醒信息222", CTesting, g_pTesting, StartWork(), LOAD_STOP_ON_ZERO),
    LOAD_STEP(L"加载用户环境信息", CUserEnv, g_pUserEnv, LoadFromDB(), LOAD_STOP_ON_NEGATIVE),
    LOAD_STEP(L"加载评估信息", CAssessInfo, g_pAssessInfo, LoadFromDB(), LOAD_STOP_ON_ZERO),
    LOAD_STEP(L"加载资讯导航信息", CArticleNavigation, g_pArticleNavigation, LoadFromDB(), LOAD_STOP_NEVER),
    LOAD_STEP(L"加载今日资讯信息", CFocusArticle, g_pFocusArticle, LoadFromDB(), LOAD_STOP_NEVER),
    LOAD_STEP(L"加载资讯订阅信息", CArticle, g_pArticle, LoadFromDB(), LOAD_STOP_NEVER),
    {L"加载系统参数信息", &Exists<CParameter, &g_pParameter>, &LoadParameters, LOAD_STOP_ON_ZERO},
    LOAD_STEP(L"加载用户活动信息", CUserAction, g_pUserAction, LoadFromDB(), LOAD_STOP_NEVER),
    LOAD_STEP(L"加载健康笔记信息", CHealthNote, g_pHealthNote, LoadFromDB(), LOAD_STOP_NEVER),
    LOAD_STEP(L"加载主界面框架", CMainFrame, g_pMainFrame, StartWin(), LOAD_STOP_NEVER),
};
const int kLoadStepCount = sizeof kLoadSteps / sizeof kLoadSteps[0];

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

// Steps 8 to 13 of start-up: configuration, database object, server link,
// long-lived objects and the login window. Answers 0, or -1 to end.
int CreateObjects() {
    WINMAIN_LOG(LOG_LEVEL_MESSAGE, L"InitConfig");
    if (g_Config.InitConfig() < 0) {
        WINMAIN_LOG(LOG_LEVEL_ERROR, L"g_Config.InitConfig() < 0 !!!");
        return -1;
    }
    g_Config.m_bAutoRun = wcsstr(GetCommandLineW(), L"autoRun") != nullptr;
    if (!g_pMyDatabase) g_pMyDatabase = new (std::nothrow) CMyDatabase();
    if (!g_pMyDatabase) {
        WINMAIN_LOG(LOG_LEVEL_ERROR, L"g_pMyDatabase == NULL!!!");
        return -1;
    }
    if (!CreateCommunication()) {
        WINMAIN_LOG(LOG_LEVEL_ERROR, L"g_pCommunication == NULL!!!");
        return -1;
    }
    WINMAIN_LOG(LOG_LEVEL_MESSAGE, L"InitMainObiect");
    if (InitMainObiect() == -1) return -1;
    if (!g_pLoginWin) g_pLoginWin = new (std::nothrow) CLoginWin();
    if (!g_pLoginWin) {
        WINMAIN_LOG(LOG_LEVEL_ERROR, L"g_pLoginWin == NULL!!!");
        return -1;
    }
    return 0;
}

} // namespace

wchar_t g_szVersion[8] = {SCRAMBLED(L'1'), SCRAMBLED(L'.'), SCRAMBLED(L'0'), SCRAMBLED(L'.'),
                          SCRAMBLED(L'3'), SCRAMBLED(L'.'), SCRAMBLED(L'7'), 0};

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

void UnscrambleVersion(wchar_t* szVersion) {
    for (wchar_t* p = szVersion; *p; ++p) *p = static_cast<wchar_t>(*p ^ kVersionKey);
}

const struMainObject* GetMainObjects(int& nCount) {
    nCount = kMainObjectCount;
    return kMainObjects;
}

void SetMainObjectCreateHook(bool (*pfnHook)(int nIndex)) { g_pfnCreateHook = pfnHook; }

int InitMainObiect() {
    for (int i = 0; i < kMainObjectCount; ++i) {
        const struMainObject& object = kMainObjects[i];
        if (*object.ppObject) continue;
        bool created = (!g_pfnCreateHook || g_pfnCreateHook(i)) && object.pfnCreate();
        if (created) continue;
        if (i == kMainObjectCount - 1) ExitProcess(static_cast<UINT>(-1));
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
    nCount = kLoadStepCount;
    return kLoadSteps;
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
    int nResult = RunLoadSteps(kLoadSteps, kLoadStepCount);
    // A failed load is made again by the next login, from that login's database.
    g_bUserDataLoaded = nResult >= 0;
    return nResult;
}

int RegisterScriptClasses(HVM vm) {
    RegisterShareScriptClass(vm);
    if (g_pUserOperation) g_pUserOperation->RegisterScriptClass(vm);
    if (g_pUserInfo) g_pUserInfo->RegisterScriptClass(vm);
    if (g_pUserExInfo) g_pUserExInfo->RegisterScriptClass(vm);
    if (g_pUserEnv) g_pUserEnv->RegisterScriptClass(vm);
    if (g_pAssessInfo) g_pAssessInfo->RegisterScriptClass(vm);
    if (g_pWeatherForecast) g_pWeatherForecast->RegisterScriptClass(vm);
    if (g_pRealWeather) g_pRealWeather->RegisterScriptClass(vm);
    if (g_pLifeIndex) g_pLifeIndex->RegisterScriptClass(vm);
    if (g_pAlert) g_pAlert->RegisterScriptClass(vm);
    if (g_pTesting) g_pTesting->RegisterScriptClass(vm);
    if (g_pArticleNavigation) g_pArticleNavigation->RegisterScriptClass(vm);
    if (g_pFocusArticle) g_pFocusArticle->RegisterScriptClass(vm);
    if (g_pPublicMess) g_pPublicMess->RegisterScriptClass(vm);
    if (g_pUserMess) g_pUserMess->RegisterScriptClass(vm);
    if (g_pUserTypeMess) g_pUserTypeMess->RegisterScriptClass(vm);
    if (g_pUserGroupMess) g_pUserGroupMess->RegisterScriptClass(vm);
    if (g_pHealthElementSourceType) g_pHealthElementSourceType->RegisterScriptClass(vm);
    if (g_pHealthElementSource) g_pHealthElementSource->RegisterScriptClass(vm);
    if (g_pHealthElementType) g_pHealthElementType->RegisterScriptClass(vm);
    if (g_pHealthResources) g_pHealthResources->RegisterScriptClass(vm);
    return 1;
}

void ShutdownApp() {
    CMainFrame* frame = g_pMainFrame;
    if (frame && frame->m_hWnd) {
        CWindowThreadCall::Run(frame->m_hWnd, [frame] { frame->Shutdown(); }, kMainFrameShutdownWaitMs);
        g_pMainFrame = nullptr;
    }
    g_nRunState = RUN_STATE_ENDING;
    GetClock()->SleepMs(1000);
}

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, L"halvora.exe");
    if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
        MessageBoxW(nullptr, L"Halvora客户端已经被引导或正在运行, 不允许重复运行。", L"警示", MB_ICONWARNING);
        return 0;
    }
    if (!SetCurDir()) return 0;
    WINMAIN_LOG(LOG_LEVEL_MESSAGE, L"Start.....................");
    if (g_nOSVersion == 0) InitOSVersion();
    SetSoundInfo(134, GetModuleHandleW(nullptr), 0, false);
    g_hInst = hInstance;
    UnscrambleVersion(g_szVersion);
    int result = CreateObjects();
    if (result == 0) {
        StartLogin();
        g_UIThreadList.WaitAllThreads();
        ShutdownApp();
    }
    CxLog::GetInstance()->FinalFlush(500);
    return result;
}
