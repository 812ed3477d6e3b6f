// The script class "share" called from a page's script: every method and
// property with good and bad arguments, and the "RemoteCall" routing.
#include "ui/share.h"
#include "core/Config.h"
#include "tests/common/ProgramLog.h"
#include "tests/common/TempFolder.h"
#include "tests/common/TestUserDatabase.h"
#include "tests/common/UIThreadTable.h"
#include "tests/common/VirtualClock.h"
#include "tests/common/WaitFor.h"
#include "tests/shell/ShellFixture.h"
#include "ui/ContentLoader.h"
#include "ui/FloatBarWin.h"
#include "ui/ResPlayer.h"
#include "ui/ShellServices.h"

#include <gtest/gtest.h>

namespace {

// The open player's window, once it shows its loaded page; null before.
// Asked under the page-call lock, which the player's end takes too: a player
// whose page did not load deletes itself on its thread, and is never read.
HWND ShownPlayerWindow() {
    std::lock_guard<CScriptCallLock> lock(CSciterWindow::m_csScriptCall);
    CResPlayer* pPlayer = g_pResPlayer;
    if (!pPlayer || pPlayer->GetWinState() != 2 || !IsWindowVisible(pPlayer->m_hWnd))
        return nullptr;
    return pPlayer->m_hWnd;
}

class ShareTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(m_page.GetHwnd(), nullptr);
        // The user's database and INI file of this test.
        ASSERT_TRUE(UseDefaultDatabaseCopy(m_folder.File(L"user.db")));
        g_Config.m_strIniFile = m_folder.File(L"Nimbo10.ini");
        ASSERT_EQ(RegisterShareScriptClass(m_page.GetVM()), 1);
        m_clock->SetLocalTime(LocalTimeOf(2012, 3, 4, 9, 5)); // a Sunday
    }
    // The script's result as readable text.
    std::wstring Run(const std::wstring& strScript) { return m_page.Eval(strScript).ToString(); }
    // "error" when the call raised a script error, else its result.
    std::wstring Try(const std::wstring& strCall) {
        return Run(L"(function(){ try { return " + strCall + L"; } catch (e) { return 'error'; } })()");
    }

    void TearDown() override {
        // A player a failed test left open.
        if (HWND hPlayer = ShownPlayerWindow())
            PostMessageW(hPlayer, WM_COMMAND, ID_RESPLAYER_CLOSE, 0);
        EXPECT_TRUE(WaitFor([] { return g_pResPlayer == nullptr; }));
        CContentLoader::SetContentRoot(L"");
        g_Config.m_strMediaPage.clear();
        ForgetEndedUIThreads();
        g_Config.m_strUserDBName.clear();
        g_Config.m_strIniFile.clear();
    }

    CTempFolder m_folder;
    CScopedVirtualClock m_clock;
    CScopedSystemActions m_actions;
    CTestPage m_page{"<html><body><div id='x'></div></body></html>"};
};

TEST_F(ShareTest, MethodsWithoutArguments) {
    m_clock->Advance(0);
    const struct {
        const wchar_t* szCall;
        const wchar_t* szResult;
    } cases[] = {
        {L"share.GetDate()", L"20120304"},
        {L"share.GetYear()", L"2012"},
        {L"share.GetMonth()", L"3"},
        {L"share.GetDay()", L"4"},
        {L"share.GetWeek()", L"7"},
        {L"share.GetTime()", L"905"},
        {L"share.GetCPUUsed()", L"0"},
        {L"share.GetTodayOpTime()", L"350"},
        {L"share.isFullScreen()", L"false"},
        {L"share.CloseResPlayer()", L"true"},
        {L"typeof share.GetResPlayerXMLData() + ':' + share.GetResPlayerXMLData()", L"string:"},
        {L"share.ERROR", L"-1"},
        {L"share.installFlash", L"true"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.szCall), c.szResult) << c.szCall;
}

TEST_F(ShareTest, MachineRunTimeCountsSecondsOfTheSixtyFourBitTick) {
    // Beyond the 49.7 days after which a 32-bit tick would wrap.
    uint64_t nTick = m_clock->Tick64();
    m_clock->Advance(60ull * 24 * 3600 * 1000);
    EXPECT_EQ(Run(L"share.GetMachineRunTime()"), std::to_wstring((nTick + 60ull * 24 * 3600 * 1000) / 1000));
}

TEST_F(ShareTest, AlreadyFlagIsSetOnce) {
    EXPECT_EQ(Run(L"share.SetAlReady()"), L"true");
    EXPECT_EQ(Run(L"share.isAlready()"), L"true");
}

TEST_F(ShareTest, VersionIsTheProgramVersion) {
    g_Config.m_strVersion = L"1.0.3.7";
    EXPECT_EQ(Run(L"share.version"), L"1.0.3.7");
}

TEST_F(ShareTest, DateArithmeticWithGoodAndBadArguments) {
    const struct {
        const wchar_t* szCall;
        const wchar_t* szResult;
    } cases[] = {
        {L"share.AddMinute(2330, 45)", L"15"},
        {L"share.AddMinute(1200, 1200)", L"0"},
        {L"share.AddMinute('2330', 45)", L"error"},
        {L"share.AddMinute(2330)", L"error"},
        {L"share.GetAgeDiffIntDate(19800315, 20100315)", L"30"},
        {L"share.GetAgeDiffIntDate(19800315, 20100314)", L"29"},
        {L"share.GetAgeDiffIntDate(19800315)", L"error"},
        {L"share.GetDayDiffIntDate(20100101, 20120101, 1)", L"2"},
        {L"share.GetDayDiffIntDate(20100101, 20120101, 9)", L"-1"},
        {L"share.GetDayDiffIntDate(20100101, 20120101, 1.5)", L"error"},
        {L"share.GetDayDiffIntDate(20100115, 20120315, 2)", L"27"},
        {L"share.GetDayDiffIntDate(20120301, 20120305, 3)", L"4"},
        {L"share.GetDayDiffIntDate(19790106, 19790107, 4)", L"1"},
        {L"share.DateDiffForShare('ss', '2012-01-01 00:00:00', '2012-01-01 00:01:00')", L"60"},
        {L"share.DateDiffForShare('minute', '2012-01-01 23:59:00', '2012-01-02 00:01:00')", L"2"},
        {L"share.DateDiffForShare('ss', 'bad', 'bad')", L"-99999999"},
        {L"share.DateDiffForShare('ss', 2, '2012-01-01 00:01:00')", L"error"},
        {L"share.DateDiffForShare('ss', '2012-01-01 00:00:00')", L"error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Try(c.szCall), c.szResult) << c.szCall;
}

TEST_F(ShareTest, UpdateWindowKnowsOnlyTheMainWindow) {
    EXPECT_EQ(Try(L"share.UpdateWindow('mainWin')"), L"0") << "no main frame yet: nothing to redraw";
    CRecordingMainFrame frame;
    g_pMainFrame = &frame;
    EXPECT_EQ(Try(L"share.UpdateWindow('mainWin')"), L"0");
    g_pMainFrame = nullptr;
    EXPECT_EQ(Try(L"share.UpdateWindow('other')"), L"-1");
    EXPECT_EQ(Try(L"share.UpdateWindow(3)"), L"error");
}

TEST_F(ShareTest, WriteLogTakesTheTextAsItStands) {
    EXPECT_EQ(Try(L"share.WriteLog('share test 100%s done %d %ls')"), L"0");
    EXPECT_TRUE(WaitForLog(L"share test 100%s done %d %ls")) << "the text reaches the log unchanged";
    EXPECT_EQ(Try(L"share.WriteLog()"), L"error");
}

TEST_F(ShareTest, SystemActionsGoThroughTheSeam) {
    EXPECT_EQ(Run(L"share.ShutComputer()"), L"0");
    m_actions->m_nShutdownResult = -2;
    EXPECT_EQ(Run(L"share.ShutComputer()"), L"-2");
    EXPECT_EQ(Run(L"share.LockScreen()"), L"true");
    EXPECT_EQ(Run(L"share.StartScreenSave()"), L"true");
    EXPECT_EQ(Run(L"share.CancelScreenSave()"), L"true");
    std::vector<std::wstring> expected = {L"shutdown 1", L"shutdown 1", L"lock", L"screensaver 1",
                                          L"screensaver 0"};
    EXPECT_EQ(m_actions->m_vecRequests, expected);
}

TEST_F(ShareTest, GetSystemConfigAnswersKnownIdsInOrder) {
    std::wstring result = Run(L"JSON.stringify(share.GetSystemConfig([{ID:'UpdateMode'},{ID:'Nope'},{ID:''},"
                              L"{ID:'AutoLoginWhenRun'}]))");
    g_Config.m_bAutoLoginWhenRun = false;
    EXPECT_EQ(result.find(L"Nope"), std::wstring::npos) << result;
    EXPECT_NE(result.find(L"\"ID\":\"UpdateMode\",\"value\":\""), std::wstring::npos) << result;
    EXPECT_LT(result.find(L"UpdateMode"), result.find(L"AutoLoginWhenRun")) << result;
    EXPECT_EQ(Run(L"share.GetSystemConfig([{ID:'x'}]).length"), L"0");
    EXPECT_EQ(Try(L"share.GetSystemConfig('UpdateMode')"), L"error");
}

TEST_F(ShareTest, SetSystemConfigChangesTheSettings) {
    EXPECT_EQ(Run(L"share.SetSystemConfig([{ID:'CloseMsgSound',value:'1'},{ID:'UpdateMode',value:'3'},"
                  L"{ID:'AutoLoginWhenRun',value:'1'},{ID:'Nope',value:'1'},{ID:'',value:'1'}])"),
              L"0");
    EXPECT_EQ(Run(L"JSON.stringify(share.GetSystemConfig([{ID:'CloseMsgSound'},{ID:'UpdateMode'}]))"),
              L"[{\"ID\":\"CloseMsgSound\",\"value\":\"1\"},{\"ID\":\"UpdateMode\",\"value\":\"3\"}]");
    EXPECT_TRUE(g_Config.m_bAutoLoginWhenRun);
    Run(L"share.SetSystemConfig([{ID:'CloseMsgSound',value:'0'},{ID:'UpdateMode',value:'x'},"
        L"{ID:'AutoLoginWhenRun',value:'0'}])");
    std::wstring value;
    ASSERT_TRUE(ShellGetSystemSetting(L"UpdateMode", value));
    EXPECT_EQ(value, L"0") << "a value that is no number reads as 0";
    EXPECT_FALSE(g_Config.m_bAutoLoginWhenRun);
    EXPECT_EQ(Try(L"share.SetSystemConfig()"), L"error");
}

TEST_F(ShareTest, UserOptionsLastBeyondARestart) {
    Run(L"share.SetSystemConfig([{ID:'CloseMsgSound',value:'1'},{ID:'DataSaveWay',value:'5'},"
        L"{ID:'AutoLoginWhenRun',value:'1'}])");
    g_Config.m_bCloseSystemTipSound = false;
    g_Config.m_nDataSaveWay = 2;
    ASSERT_EQ(g_Config.ReadUserConfig(), 1);
    EXPECT_TRUE(g_Config.m_bCloseSystemTipSound) << "stored under CloseSystemTipSound";
    EXPECT_EQ(g_Config.m_nDataSaveWay, 5);
    wchar_t szValue[16] = {0};
    GetPrivateProfileStringW(L"Login", L"AutoLoginWhenRun", L"", szValue, 16, g_Config.m_strIniFile.c_str());
    EXPECT_STREQ(szValue, L"1");
    Run(L"share.SetSystemConfig([{ID:'CloseMsgSound',value:'0'},{ID:'AutoLoginWhenRun',value:'0'}])");
}

TEST_F(ShareTest, AutoRunWithWindowsWritesTheRunValue) {
    auto runValue = [] {
        wchar_t szValue[MAX_PATH * 2] = {0};
        DWORD cb = sizeof szValue;
        LSTATUS rc = RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                                  L"Halvora", RRF_RT_REG_SZ, nullptr, szValue, &cb);
        return rc == ERROR_SUCCESS ? std::wstring(szValue) : std::wstring(L"(none)");
    };
    Run(L"share.SetSystemConfig([{ID:'AutoRunWithWindows',value:'1'}])");
    EXPECT_TRUE(g_Config.m_bAutoRunWithWindows);
    EXPECT_NE(runValue().find(L"\" /autoRun"), std::wstring::npos) << runValue();
    EXPECT_EQ(Run(L"share.GetSystemConfig([{ID:'AutoRunWithWindows'}])[0].value"), L"1");
    Run(L"share.SetSystemConfig([{ID:'AutoRunWithWindows',value:'0'}])");
    EXPECT_FALSE(g_Config.m_bAutoRunWithWindows);
    EXPECT_EQ(runValue(), L"(none)");
}

TEST_F(ShareTest, SetLoadPageStateKnowsOnlyHealthElement) {
    EXPECT_EQ(Try(L"share.SetLoadPageState('healthElement', 1)"), L"0");
    EXPECT_EQ(g_Config.GetLoadPageState(L"healthElement"), 1);
    EXPECT_EQ(Try(L"share.SetLoadPageState('monitor', 1)"), L"-1");
    EXPECT_EQ(Try(L"share.SetLoadPageState('healthElement', 'x')"), L"error");
    EXPECT_EQ(Try(L"share.SetLoadPageState('healthElement')"), L"error");
    g_Config.SetLoadPageState(L"healthElement", -1);
}

TEST_F(ShareTest, UploadsCheckTheirArguments) {
    // Without a server link nothing is queued (the operations themselves
    // are tested with the link in tests/params).
    EXPECT_EQ(Try(L"share.FuncOp('F1', 'note')"), L"-1");
    EXPECT_EQ(Try(L"share.HealthNoteOp([{noteNo:1}])"), L"-1");
    EXPECT_EQ(Try(L"share.UserActionDataOp([{actionNo:1}])"), L"-1");
    EXPECT_EQ(Try(L"share.FuncOp('F1')"), L"error");
    EXPECT_EQ(Try(L"share.FuncOp(1, 'note')"), L"error");
    EXPECT_EQ(Try(L"share.HealthNoteOp([])"), L"error");
    EXPECT_EQ(Try(L"share.HealthNoteOp({})"), L"error");
    EXPECT_EQ(Try(L"share.UserActionDataOp('x')"), L"error");
}

TEST_F(ShareTest, MediaPlayerOpensWithThePagesListsAndGivesItsText) {
    EXPECT_EQ(Try(L"share.OpenResPlayer(1)"), L"error");
    EXPECT_EQ(Try(L"share.GetResPlayerXMLData()"), L"") << "no player";
    // The installed page, served from the install folder as the program serves it.
    std::wstring strDist = WindowsPathOf(HALVORA_DIST_DIR);
    CContentLoader::SetContentRoot(strDist);
    g_Config.m_strMediaPage = strDist + L"\\content\\media-resource\\default.htm";
    EXPECT_EQ(Try(L"share.OpenResPlayer([{}], [{}], [{mediaResourceName: 'x'}])"), L"true");
    EXPECT_NE(Try(L"share.GetResPlayerXMLData()").find(L"resourceItemName=\"x\""), std::wstring::npos);
    EXPECT_EQ(Try(L"share.OpenResPlayer(1, 2, 3)"), L"true")
        << "lists that build nothing still show the player";
    EXPECT_NE(Try(L"share.GetResPlayerXMLData()").find(L"resourceItemName=\"x\""), std::wstring::npos);
    HWND hPlayer = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (hPlayer = ShownPlayerWindow()) != nullptr; }))
        << "the player shows its page";
    PostMessageW(hPlayer, WM_COMMAND, ID_RESPLAYER_CLOSE, 0);
    EXPECT_TRUE(WaitFor([] { return g_pResPlayer == nullptr; }));
}

// A floating bar whose RemoteCall is recorded.
class CRecordingFloatBar : public CFloatBarWin {
public:
    int RemoteCall(const std::wstring& strRootID, const std::wstring& strFuncName, bool bHasPara,
                   const std::wstring& strPara) override {
        m_vecCalls.push_back(strRootID + L"|" + strFuncName + L"|" + (bHasPara ? L"1" : L"0") + L"|" +
                             strPara);
        return 0;
    }
    std::vector<std::wstring> m_vecCalls;
};

TEST_F(ShareTest, RemoteCallRoutesEachItemByItsRootId) {
    CRecordingMainFrame frame;
    CRecordingFloatBar bar;
    g_pMainFrame = &frame;
    g_pFloatBarWin = &bar;
    EXPECT_EQ(Try(L"share.RemoteCall(["
                  L"{rootID:'halvora_frame_manager', funcName:'Refresh', funcParaFlag:1, funcPara:'p1'},"
                  L"{rootID:'popWin_note', funcName:'Fill', funcParaFlag:0, funcPara:'ignored'},"
                  L"{rootID:'popWin_app', funcName:'Fill', funcParaFlag:1, funcPara:'p2'},"
                  L"{rootID:'other', funcName:'Fill'},"
                  L"{rootID:'', funcName:'Fill'},"
                  L"{rootID:'halvora', funcName:''},"
                  L"{rootID:'halvora', funcName:'NoFlag'}])"),
              L"0");
    ASSERT_EQ(frame.m_vecCalls.size(), 2u);
    EXPECT_EQ(frame.m_vecCalls[0].nTarget, TARGET_MANAGER);
    EXPECT_EQ(frame.m_vecCalls[0].strFunc, "Refresh");
    EXPECT_EQ(frame.m_vecCalls[0].strArg, L"p1");
    EXPECT_EQ(frame.m_vecCalls[1].nTarget, TARGET_ROOT);
    EXPECT_FALSE(frame.m_vecCalls[1].bHasArg);
    std::vector<std::wstring> expected = {L"popWin_note|Fill|0|", L"popWin_app|Fill|1|p2"};
    EXPECT_EQ(bar.m_vecCalls, expected);
    EXPECT_EQ(Try(L"share.RemoteCall('halvora')"), L"error");
    EXPECT_EQ(Try(L"share.RemoteCall([])"), L"0");
    g_pMainFrame = nullptr;
    g_pFloatBarWin = nullptr;
    EXPECT_EQ(RouteRemoteCall(L"halvora", L"Refresh", 0, L""), -1) << "no main frame";
    EXPECT_EQ(RouteRemoteCall(L"popWin", L"Refresh", 0, L""), -1) << "no floating bar";
}

} // namespace
