// The start-up spine: program folder, version codes, the version text, the
// automatic-login decision, the creation order of the long-lived objects,
// the loading steps' stop rules, the parameters' step with its two loaders
// and the shutdown hand-over.
#include "core/CxLog.h"
#include "core/Halvora.h"
#include "core/MyDatabase.h"
#include "core/WindowThreadCall.h"
#include "engine/ScriptVM.h"
#include "server/Communication.h"
#include "server/funcOp.h"
#include "server/parameter.h"
#include "tests/common/TempFolder.h"
#include "tests/common/TestUserDatabase.h"
#include "tests/common/VirtualClock.h"
#include "tests/common/WaitFor.h"
#include "ui/MainFrame.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(Startup, ProgramFolderIsCutAtTheLaterSeparator) {
    struct {
        const wchar_t* path;
        const wchar_t* folder;
    } cases[] = {
        {L"C:\\Program Files\\Halvora\\halvora.exe", L"C:\\Program Files\\Halvora"},
        {L"C:\\a\\b/halvora.exe", L"C:\\a\\b"},
        {L"C:/a/b\\halvora.exe", L"C:/a/b"},
        {L"Z:\\halvora.exe", L"Z:"},
        {L"halvora.exe", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(ProgramFolderOf(c.path), c.folder) << c.path;
}

TEST(Startup, OSVersionCodes) {
    struct {
        bool ok;
        DWORD platform, major, minor, build;
        int code;
    } cases[] = {
        {false, VER_PLATFORM_WIN32_NT, 6, 1, 7601, 1}, {true, VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0, 1},
        {true, VER_PLATFORM_WIN32_NT, 4, 0, 1381, 1},  {true, VER_PLATFORM_WIN32_NT, 5, 0, 2195, 2},
        {true, VER_PLATFORM_WIN32_NT, 5, 1, 2600, 3},  {true, VER_PLATFORM_WIN32_NT, 5, 2, 3790, 4},
        {true, VER_PLATFORM_WIN32_NT, 5, 3, 0, 1},     {true, VER_PLATFORM_WIN32_NT, 6, 0, 6000, 5},
        {true, VER_PLATFORM_WIN32_NT, 6, 0, 6999, 5},  {true, VER_PLATFORM_WIN32_NT, 6, 1, 7000, 6},
        {true, VER_PLATFORM_WIN32_NT, 10, 0, 19045, 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OSVersionCode(c.ok, c.platform, c.major, c.minor, c.build), c.code)
            << c.major << "." << c.minor << "." << c.build;
    EXPECT_NE(InitOSVersion(), 0);
    EXPECT_GE(g_nOSVersion, 1);
}

TEST(Startup, VersionTextUnscramblesToSevenCharacters) {
    wchar_t copy[8];
    wmemcpy(copy, g_szVersion, 8);
    for (int i = 0; i < 7; ++i) ASSERT_NE(copy[i], 0) << "the key equals no character of the version";
    UnscrambleVersion(copy);
    EXPECT_STREQ(copy, L"1.0.3.7");
}

TEST(Startup, AutomaticLoginNeedsCompleteStoredLogin) {
    struct {
        bool on;
        const wchar_t *account, *password, *userId;
        int userNo;
        bool automatic;
    } cases[] = {
        {true, L"demo", L"secret", L"u1", 7, true},  {false, L"demo", L"secret", L"u1", 7, false},
        {true, L"", L"secret", L"u1", 7, false},     {true, L"demo", L"", L"u1", 7, false},
        {true, L"demo", L"secret", L"", 7, false},   {true, L"demo", L"secret", L"u1", 0, false},
        {true, L"demo", L"secret", L"u1", -1, false},
    };
    for (const auto& c : cases) {
        CConfig config;
        config.m_bAutoLoginWhenRun = c.on;
        config.m_strLoginAccount = c.account;
        config.m_strLoginPassword = c.password;
        config.m_strUserID = c.userId;
        config.m_nUserNo = c.userNo;
        EXPECT_EQ(IsAutoLogin(config), c.automatic) << c.account << "/" << c.userNo;
    }
}

std::vector<int> g_createdOrder;
int g_nFailAt = -1;

bool RecordCreation(int nIndex) {
    g_createdOrder.push_back(nIndex);
    return nIndex != g_nFailAt;
}

// The program never deletes its long-lived objects; the test forgets them.
void ClearMainObjects() {
    int count = 0;
    const struMainObject* objects = GetMainObjects(count);
    for (int i = 0; i < count; ++i) *objects[i].ppObject = nullptr;
}

TEST(Startup, MainObjectsAreCreatedInOrderAndStopAtTheFirstFailure) {
    int count = 0;
    const struMainObject* objects = GetMainObjects(count);
    ASSERT_EQ(count, 26);
    EXPECT_STREQ(objects[0].szName, "CUserInfo");
    EXPECT_STREQ(objects[19].szName, "CAlert");
    EXPECT_STREQ(objects[24].szName, "CHealthResources");
    EXPECT_STREQ(objects[25].szName, "CMainFrame");

    SetMainObjectCreateHook(&RecordCreation);
    for (int failAt : {-1, 0, 11, 24}) {
        ClearMainObjects();
        g_createdOrder.clear();
        g_nFailAt = failAt;
        EXPECT_EQ(InitMainObiect(), failAt < 0 ? 0 : -1) << failAt;
        int last = failAt < 0 ? count - 1 : failAt;
        ASSERT_EQ(g_createdOrder.size(), static_cast<size_t>(last + 1));
        for (int i = 0; i < count; ++i) {
            if (i <= last) {
                EXPECT_EQ(g_createdOrder[i], i);
            }
            EXPECT_EQ(*objects[i].ppObject != nullptr, i < last || (failAt < 0 && i == last)) << failAt << ": " << i;
        }
    }
    // Objects that exist already are kept, not made again.
    g_createdOrder.clear();
    g_nFailAt = -1;
    EXPECT_EQ(InitMainObiect(), 0);
    EXPECT_EQ(g_createdOrder, (std::vector<int>{24, 25}));
    SetMainObjectCreateHook(nullptr);
}

// The whole creation order, name by name: a row moved or added in the
// object table shows here.
TEST(Startup, MainObjectsAreMadeInThisOrderByName) {
    const char* const kOrder[] = {
        "CUserInfo",          "CUserExInfo",    "CUserOperation",
        "CWeatherForecast",   "CRealWeather",   "CLifeIndex",
        "CPublicMess",        "CUserTypeMess",  "CUserGroupMess",
        "CUserMess",          "CUserEnv",       "CAssessInfo",
        "CArticleNavigation", "CFocusArticle",  "CArticle",
        "CParameter",         "CFuncOp",        "CUserAction",
        "CHealthNote",        "CAlert",         "CTesting",
        "CHealthElementSourceType", "CHealthElementSource", "CHealthElementType",
        "CHealthResources",   "CMainFrame",
    };
    const int kCount = static_cast<int>(sizeof kOrder / sizeof kOrder[0]);
    int count = 0;
    const struMainObject* objects = GetMainObjects(count);
    ASSERT_EQ(count, kCount);
    for (int i = 0; i < kCount; ++i) EXPECT_STREQ(objects[i].szName, kOrder[i]) << "place " << i;
}

// Each data object's script class, by its object's class, in binding order.
const struct {
    const char* szObject;
    const char* szClass;
} kScriptClasses[] = {
    {"CUserOperation", "userOp"},
    {"CUserInfo", "user"},
    {"CUserExInfo", "userExp"},
    {"CUserEnv", "userEnv"},
    {"CAssessInfo", "assess"},
    {"CWeatherForecast", "weatherForecast"},
    {"CRealWeather", "realWeather"},
    {"CLifeIndex", "lifeIndex"},
    {"CAlert", "alert"},
    {"CTesting", "testing"},
    {"CArticleNavigation", "articleNavigation"},
    {"CFocusArticle", "focusArticle"},
    {"CPublicMess", "publicMess"},
    {"CUserMess", "userMess"},
    {"CUserTypeMess", "userTypeMess"},
    {"CUserGroupMess", "userGroupMess"},
    {"CHealthElementSourceType", "healthElementSourceType"},
    {"CHealthElementSource", "healthElementSource"},
    {"CHealthElementType", "healthElementType"},
    {"CHealthResources", "healthResources"},
};

void** MainObjectPointer(const char* szName) {
    int count = 0;
    const struMainObject* objects = GetMainObjects(count);
    for (int i = 0; i < count; ++i)
        if (strcmp(objects[i].szName, szName) == 0) return objects[i].ppObject;
    return nullptr;
}

// A window made while some objects are missing gets the classes of the
// objects that exist, "share" always. Each case binds on a fresh script
// engine (one per thread, so on a thread of its own).
TEST(Startup, ScriptClassesAreBoundOnlyForObjectsThatExist) {
    ClearMainObjects();
    SetMainObjectCreateHook(nullptr);
    ASSERT_EQ(InitMainObiect(), 0);
    const std::vector<std::vector<const char*>> cases = {
        {},
        {"CUserOperation", "CAlert", "CHealthResources"},
        {"CUserInfo", "CUserEnv", "CUserGroupMess", "CHealthElementType"},
    };
    for (std::vector<const char*> missing : cases) {
        SCOPED_TRACE(missing.size());
        std::vector<std::pair<void**, void*>> kept;
        for (const char* szName : missing) {
            void** ppObject = MainObjectPointer(szName);
            ASSERT_NE(ppObject, nullptr) << szName;
            kept.push_back({ppObject, *ppObject});
            *ppObject = nullptr;
        }
        std::vector<std::string> bound;
        std::thread window([&] {
            CScriptVM* vm = CScriptVM::AcquireForThread();
            EXPECT_EQ(RegisterScriptClasses(vm), 1);
            if (vm->HasClass("share")) bound.push_back("share");
            for (const auto& c : kScriptClasses)
                if (vm->HasClass(c.szClass)) bound.push_back(c.szClass);
            vm->Release();
        });
        window.join();
        std::vector<std::string> expected = {"share"};
        for (const auto& c : kScriptClasses)
            if (*MainObjectPointer(c.szObject)) expected.push_back(c.szClass);
        EXPECT_EQ(bound, expected);
        EXPECT_EQ(bound.size(), 21 - missing.size());
        for (const auto& k : kept) *k.first = k.second;
    }
}

// A main frame that cannot be made ends the process with -1, and what was
// logged before is in the day file: the exit writes the log first. The
// check runs in a child process (a death test), which finds its folder in
// the environment.
TEST(StartupDeathTest, AFailedMainFrameEndsTheProcessWithItsLogWritten) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::unique_ptr<CTempFolder> pFolder;
    wchar_t szFolder[MAX_PATH] = {0};
    if (!GetEnvironmentVariableW(L"HALVORA_EXIT_TEST_DIR", szFolder, MAX_PATH)) {
        pFolder.reset(new CTempFolder());
        wcscpy_s(szFolder, pFolder->Path().c_str());
        SetEnvironmentVariableW(L"HALVORA_EXIT_TEST_DIR", szFolder);
    }
    EXPECT_EXIT(
        {
            SetCurrentDirectoryW(szFolder);
            HLOG(LOG_LEVEL_MESSAGE, L"the last line before the main frame");
            ClearMainObjects();
            g_nFailAt = 25;
            SetMainObjectCreateHook(&RecordCreation);
            InitMainObiect();
        },
        ::testing::ExitedWithCode(-1), "");
    SetEnvironmentVariableW(L"HALVORA_EXIT_TEST_DIR", nullptr);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((std::wstring(szFolder) + L"\\Log\\*.log").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE) << "no day log";
    FindClose(find);
    std::string bytes = ReadFileBytes(std::wstring(szFolder) + L"\\Log\\" + data.cFileName);
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
    EXPECT_NE(text.find(L"the last line before the main frame"), std::wstring::npos);
}

// A loading step whose loader answers a configured value.
int g_loadResults[25];
std::vector<int> g_loadedSteps;
template <int N> int FakeLoad() {
    g_loadedSteps.push_back(N);
    return g_loadResults[N];
}
bool AlwaysExists() { return true; }
bool NeverExists() { return false; }

template <int... N> void FillLoaders(std::vector<struLoadStep>& steps, std::integer_sequence<int, N...>) {
    ((steps[N].pfnLoad = &FakeLoad<N>), ...);
}

TEST(Startup, LoadingStopsExactlyWhereItsStopRuleMatches) {
    int count = 0;
    const struLoadStep* real = GetLoadSteps(count);
    ASSERT_EQ(count, 25);
    // step index -> the stop rule of the loading order.
    const LoadStopRule rules[25] = {
        LOAD_STOP_ON_ZERO,  LOAD_STOP_ON_ZERO,  LOAD_STOP_ON_NEGATIVE, LOAD_STOP_ON_NEGATIVE, LOAD_STOP_ON_NEGATIVE,
        LOAD_STOP_ON_NEGATIVE, LOAD_STOP_ON_NEGATIVE, LOAD_STOP_NEVER, LOAD_STOP_NEVER, LOAD_STOP_NEVER,
        LOAD_STOP_NEVER,    LOAD_STOP_NEVER,    LOAD_STOP_NEVER,       LOAD_STOP_NEVER, LOAD_STOP_ON_ZERO,
        LOAD_STOP_ON_ZERO,  LOAD_STOP_ON_NEGATIVE, LOAD_STOP_ON_ZERO,  LOAD_STOP_NEVER, LOAD_STOP_NEVER,
        LOAD_STOP_NEVER,    LOAD_STOP_ON_ZERO,  LOAD_STOP_NEVER,       LOAD_STOP_NEVER, LOAD_STOP_ON_NEGATIVE,
    };
    for (int i = 0; i < count; ++i) EXPECT_EQ(real[i].eStop, rules[i]) << real[i].szText;
    EXPECT_STREQ(real[0].szText, L"加载用户基本信息");
    EXPECT_STREQ(real[15].szText, L"加载提醒信息222");
    EXPECT_STREQ(real[24].szText, L"加载主界面框架");

    if (!g_pCommunication) g_pCommunication = new CCommunication();
    std::vector<struLoadStep> steps(real, real + count);
    FillLoaders(steps, std::make_integer_sequence<int, 25>());
    for (auto& step : steps) step.pfnExists = &AlwaysExists;

    struct {
        int step;
        int result;
        bool stops;
    } cases[] = {
        {0, 0, true},   {0, -1, false}, {1, 0, true},   {2, 0, false},  {2, -1, true}, {5, -1, true},
        {6, -1, true},  {6, 0, false},
        {14, 0, true},  {15, 0, true},  {16, -5, true}, {16, 0, false}, {17, 0, true}, {21, 0, true},
        {21, -1, false}, {24, -1, true}, {24, 0, false},
    };
    for (const auto& c : cases) {
        for (int& r : g_loadResults) r = 1;
        g_loadResults[c.step] = c.result;
        g_loadedSteps.clear();
        EXPECT_EQ(RunLoadSteps(steps.data(), count), c.stops ? -1 : 0) << c.step << "=" << c.result;
        EXPECT_EQ(g_loadedSteps.size(), c.stops ? static_cast<size_t>(c.step + 1) : 25u) << c.step;
        if (c.stops) {
            EXPECT_EQ(g_pCommunication->GetLoginRetMsg(), std::wstring(real[c.step].szText) + L"...");
        }
    }

    // A missing object skips its loader but still shows its text.
    for (int& r : g_loadResults) r = 1;
    steps[0].pfnExists = &NeverExists;
    g_loadResults[0] = 0;
    g_loadedSteps.clear();
    EXPECT_EQ(RunLoadSteps(steps.data(), 1), 0);
    EXPECT_TRUE(g_loadedSteps.empty());
    EXPECT_EQ(g_pCommunication->GetLoginRetMsg(), L"加载用户基本信息...");
}

// Step 22 has one text and two loaders: the parameters, then the function
// switches, from the user's database; only the parameters' 0 (their table
// could not be read) stops the loading, the switches are loaded either way.
TEST(Startup, TheParametersStepLoadsBothTablesAndStopsOnlyOnTheParameters) {
    struct {
        const char* szName;
        const char* szDamage;
        int nResult;
        bool bParameters;
        bool bSwitches;
    } cases[] = {
        {"both tables", "", 0, true, true},
        {"parameters unreadable", "drop table tParameter;", -1, false, true},
        {"function switches unreadable", "drop table tFuncOp;", 0, true, false},
    };
    int count = 0;
    const struLoadStep* steps = GetLoadSteps(count);
    ASSERT_EQ(count, 25);
    ASSERT_STREQ(steps[21].szText, L"加载系统参数信息");
    if (!g_pCommunication) g_pCommunication = new CCommunication();
    CParameter* pOldParameter = g_pParameter;
    CFuncOp* pOldFuncOp = g_pFuncOp;
    CMyDatabase* pOldDatabase = g_pMyDatabase;
    std::wstring strOldDB = g_Config.m_strUserDBName;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        CTempFolder folder;
        std::wstring strDB = folder.File(L"Nimbo10_10001.db");
        ASSERT_TRUE(UseDefaultDatabaseCopy(strDB));
        sqlite3* db = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open16(strDB.c_str(), &db));
        std::string strSql = std::string("insert into tFuncOp (funcID,funcName,totalCount,status) values "
                                         "('probeFunc','probe',3,'1');") +
                             c.szDamage;
        EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, strSql.c_str(), nullptr, nullptr, nullptr));
        sqlite3_close(db);
        CMyDatabase layer;
        layer.Init();
        g_pMyDatabase = &layer;
        CParameter parameters;
        CFuncOp switches;
        g_pParameter = &parameters;
        g_pFuncOp = &switches;

        EXPECT_EQ(RunLoadSteps(steps + 21, 1), c.nResult);

        EXPECT_EQ(parameters.GetCount() > 0, c.bParameters) << parameters.GetCount();
        struFuncOp record;
        EXPECT_EQ(switches.FindFuncOp(L"probeFunc", record), c.bSwitches);
        EXPECT_EQ(g_pCommunication->GetLoginRetMsg(), L"加载系统参数信息...");
        g_pParameter = pOldParameter;
        g_pFuncOp = pOldFuncOp;
        g_pMyDatabase = pOldDatabase;
    }
    g_Config.m_strUserDBName = strOldDB;
}

TEST(Startup, LoadUserDataRunsOnce) {
    g_bUserDataLoaded = true;
    if (g_pCommunication) g_pCommunication->SetLoginRetMsg(L"untouched");
    EXPECT_EQ(LoadUserData(), 0);
    if (g_pCommunication) {
        EXPECT_EQ(g_pCommunication->GetLoginRetMsg(), L"untouched");
    }
}

// A main frame whose shutdown notes its thread and the run state it saw.
class CRecordingMainFrame : public CMainFrame {
public:
    void Shutdown() override {
        m_shutdownThread = GetCurrentThreadId();
        m_runStateSeen = g_nRunState.load();
        Sleep(50); // the caller must wait for the whole shutdown
        m_bFinished = true;
    }
    std::atomic<DWORD> m_shutdownThread{0};
    std::atomic<int> m_runStateSeen{0};
    std::atomic<bool> m_bFinished{false};
};

LRESULT CALLBACK FrameProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (CWindowThreadCall::Dispatch(msg, wParam, lParam)) return 0;
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}

TEST(Startup, ShutdownIsHandedToTheMainFramesThread) {
    CScopedVirtualClock clock; // ShutdownApp's one-second grace passes at once
    auto* frame = new CRecordingMainFrame();
    std::atomic<DWORD> frameThread{0};
    std::atomic<bool> stop{false};
    std::thread ui([&] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &FrameProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"HalvoraTestFrame";
        RegisterClassW(&wc);
        frame->m_hWnd = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        wc.hInstance, nullptr);
        frameThread = GetCurrentThreadId();
        MSG msg;
        while (!stop) {
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
        DestroyWindow(frame->m_hWnd);
    });
    ASSERT_TRUE(WaitFor([&] { return frameThread.load() != 0; }));
    g_pMainFrame = frame;
    ShutdownApp();
    EXPECT_TRUE(frame->m_bFinished) << "ShutdownApp waits for the main frame's shutdown";
    EXPECT_EQ(frame->m_shutdownThread.load(), frameThread.load());
    EXPECT_EQ(frame->m_runStateSeen.load(), RUN_STATE_RUNNING) << "the run state changes only afterwards";
    EXPECT_EQ(g_nRunState.load(), RUN_STATE_ENDING);
    EXPECT_EQ(g_pMainFrame, nullptr);

    // A second call only sets the run state again.
    ShutdownApp();
    EXPECT_EQ(g_nRunState.load(), RUN_STATE_ENDING);
    stop = true;
    ui.join();
    g_nRunState = RUN_STATE_RUNNING;
}

TEST(Startup, ShutdownWithoutAMainFrameWindowSetsTheRunState) {
    CScopedVirtualClock clock;
    auto* frame = new CRecordingMainFrame();
    g_pMainFrame = frame;
    ShutdownApp();
    EXPECT_EQ(frame->m_shutdownThread.load(), 0u) << "no window, nothing to shut down";
    EXPECT_EQ(g_nRunState.load(), RUN_STATE_ENDING);
    g_nRunState = RUN_STATE_RUNNING;
    g_pMainFrame = nullptr;
}

} // namespace

namespace {

// A main frame whose page is missing: its thread ends without the page, and
// the loading stops on the main frame's step instead of waiting forever.
TEST(Startup, AMainFrameThatCannotStartStopsTheLoadingOnItsStep) {
    CTempFolder folder;
    auto* frame = new CMainFrame(); // long-lived objects are never deleted
    frame->m_strPagePath = folder.File(L"content\\halvora.htm");
    CMainFrame* pOld = g_pMainFrame;
    g_pMainFrame = frame;
    if (!g_pCommunication) g_pCommunication = new CCommunication();
    int count = 0;
    const struLoadStep* steps = GetLoadSteps(count);
    ASSERT_EQ(count, 25);
    EXPECT_EQ(RunLoadSteps(steps + 24, 1), -1);
    EXPECT_TRUE(frame->IsThreadEnded());
    EXPECT_NE(frame->GetWinState(), 2);
    EXPECT_EQ(g_pCommunication->GetLoginRetMsg(), L"加载主界面框架...");
    g_pMainFrame = pOld;
}

} // namespace
