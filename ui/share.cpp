// The script class "share"; see share.h.
#include "ui/share.h"

#include "core/Clock.h"
#include "core/Config.h"
#include "core/CxLog.h"
#include "core/DateTimeHelper.h"
#include "core/ScriptClassBinder.h"
#include "core/ScriptMapInt.h"
#include "ui/FloatBarWin.h"
#include "ui/MainFrame.h"
#include "ui/ResPlayer.h"
#include "ui/ShellServices.h"
#include "ui/SystemActions.h"

#include <atomic>
#include <string>

namespace {

std::atomic<bool> g_bAlready{false};

// The page's text goes to the log as it stands, never as a format.
#define SHARE_LOG(function, text)                                                                            \
    CxLog::GetInstance()->LogRaw("share", function, __LINE__, LOG_LEVEL_MESSAGE, text)

// A field of a page's map: the text, empty when missing.
std::wstring FieldText(const CScriptValue& map, const wchar_t* szKey) {
    const CScriptValue& value = map.GetItem(szKey);
    if (value.IsString())
        return value.GetString();
    return value.IsUndefined() || value.IsNull() ? L"" : value.ToString();
}

bool StartsWith(const std::wstring& strText, const wchar_t* szPrefix) {
    return strText.compare(0, wcslen(szPrefix), szPrefix) == 0;
}

CScriptValue GetWeek(struScriptCall&) {
    return GetCurWeekDay();
}

CScriptValue MachineRunTime(struScriptCall&) {
    return static_cast<int>(GetClock()->Tick64() / 1000);
}

CScriptValue DayDiffIntDate(struScriptCall& call) {
    return GetDiffIntDate(ScriptArgInt(call, 0), ScriptArgInt(call, 1), ScriptArgInt(call, 2));
}

CScriptValue AgeDiffIntDate(struScriptCall& call) {
    return GetAgeByIntDate(ScriptArgInt(call, 0), ScriptArgInt(call, 1));
}

CScriptValue AddMinute(struScriptCall& call) {
    return AddMinuteInt(ScriptArgInt(call, 0), ScriptArgInt(call, 1));
}

CScriptValue DateDiffForShare(struScriptCall& call) {
    std::wstring strUnit = ScriptArgString(call, 0);
    std::wstring strFrom = ScriptArgString(call, 1);
    std::wstring strTo = ScriptArgString(call, 2);
    return DateDiffStr(strUnit.c_str(), strFrom.c_str(), strTo.c_str());
}

CScriptValue UpdateMainWindow(struScriptCall& call) {
    if (ScriptArgString(call, 0) != L"mainWin")
        return -1;
    CMainFrame* pFrame = g_pMainFrame;
    HWND hWnd = pFrame ? pFrame->m_hWnd : nullptr;
    if (hWnd) {
        SciterUpdateWindow(hWnd);
        InvalidateRect(hWnd, nullptr, TRUE);
        UpdateWindow(hWnd);
    }
    return 0;
}

CScriptValue WriteLog(struScriptCall& call) {
    SHARE_LOG("WriteLog", ScriptArgString(call, 0).c_str());
    return 0;
}

CScriptValue RemoteCall(struScriptCall& call) {
    const CScriptValue& items = ScriptArgArray(call, 0);
    for (int i = 0; i < items.Length(); ++i) {
        const CScriptValue& item = items.GetItem(i);
        std::wstring strRootID = FieldText(item, L"rootID");
        std::wstring strFuncName = FieldText(item, L"funcName");
        int nFlag = ScriptMapInt(item, L"funcParaFlag", 0);
        std::wstring strPara = nFlag == 1 ? FieldText(item, L"funcPara") : L"";
        if (strRootID.empty() || strFuncName.empty())
            continue;
        std::wstring strLine = L"RemoteCall: rootID[" + strRootID + L"],funName[" + strFuncName +
                               L"],nFuncParaFlag[" + std::to_wstring(nFlag) + L"],parameterValue[" + strPara +
                               L"]..";
        SHARE_LOG("RemoteCall", strLine.c_str());
        RouteRemoteCall(strRootID, strFuncName, nFlag, strPara);
        SHARE_LOG("RemoteCall", L"RemoteCall over.");
    }
    return 0;
}

CScriptValue FuncOp(struScriptCall& call) {
    std::wstring strFuncID = ScriptArgString(call, 0);
    return ShellFuncOp(strFuncID, ScriptArgString(call, 1));
}

CScriptValue HealthNoteOp(struScriptCall& call) {
    const CScriptValue& list = ScriptArgArray(call, 0);
    if (list.Length() < 1 || !list.GetItem(0).IsMap())
        throw CScriptError("a health-note map expected in argument 1");
    return ShellHealthNoteOp(list.GetItem(0));
}

CScriptValue UserActionDataOp(struScriptCall& call) {
    return ShellUserActionDataOp(ScriptArgArray(call, 0));
}

CScriptValue SetLoadPageState(struScriptCall& call) {
    std::wstring strPage = ScriptArgString(call, 0);
    return g_Config.SetLoadPageState(strPage, ScriptArgInt(call, 1));
}

CScriptValue GetSystemConfig(struScriptCall& call) {
    const CScriptValue& items = ScriptArgArray(call, 0);
    CScriptValue result = CScriptValue::MakeArray();
    for (int i = 0; i < items.Length(); ++i) {
        std::wstring strID = FieldText(items.GetItem(i), L"ID");
        std::wstring strValue;
        if (strID.empty() || !ShellGetSystemSetting(strID, strValue))
            continue;
        CScriptValue entry = CScriptValue::MakeMap();
        entry.SetItem(L"ID", strID);
        entry.SetItem(L"value", strValue);
        result.Append(entry);
    }
    return result;
}

CScriptValue SetSystemConfig(struScriptCall& call) {
    const CScriptValue& items = ScriptArgArray(call, 0);
    for (int i = 0; i < items.Length(); ++i) {
        std::wstring strID = FieldText(items.GetItem(i), L"ID");
        if (!strID.empty())
            ShellSetSystemSetting(strID, FieldText(items.GetItem(i), L"value"));
    }
    return 0;
}

CScriptValue OpenResPlayer(struScriptCall& call) {
    ScriptArg(call, 2);
    return CResPlayer::OpenResPlayer(call.vecArgs[0], call.vecArgs[1], call.vecArgs[2]);
}

CScriptValue GetResPlayerXMLData(struScriptCall&) {
    return CResPlayer::GetOpenXMLData();
}

ScriptClassPtr MakeShareClass() {
    return CScriptClassBinder("share")
        .Method("isFullScreen", [](struScriptCall&) -> CScriptValue { return ShellForegroundFullScreen(); })
        .Method("isAlready", [](struScriptCall&) -> CScriptValue { return g_bAlready.load(); })
        .Method("SetAlReady",
                [](struScriptCall&) -> CScriptValue {
                    g_bAlready = true;
                    return true;
                })
        .Method("GetDate", [](struScriptCall&) -> CScriptValue { return GetCurDateInt(); })
        .Method("GetYear", [](struScriptCall&) -> CScriptValue { return GetCurYear(); })
        .Method("GetMonth", [](struScriptCall&) -> CScriptValue { return GetCurMonth(); })
        .Method("GetDay", [](struScriptCall&) -> CScriptValue { return GetCurDay(); })
        .Method("GetWeek", GetWeek)
        .Method("GetTime", [](struScriptCall&) -> CScriptValue { return GetCurTimeInt(); })
        .Method("GetCPUUsed", [](struScriptCall&) -> CScriptValue { return 0; })
        .Method("GetMachineRunTime", MachineRunTime)
        .Method("GetTodayOpTime", [](struScriptCall&) -> CScriptValue { return 350; })
        .Method("GetDayDiffIntDate", DayDiffIntDate)
        .Method("GetAgeDiffIntDate", AgeDiffIntDate)
        .Method("AddMinute", AddMinute)
        .Method("DateDiffForShare", DateDiffForShare)
        .Method("UpdateWindow", UpdateMainWindow)
        .Method("WriteLog", WriteLog)
        .Method("RemoteCall", RemoteCall)
        .Method("FuncOp", FuncOp)
        .Method("HealthNoteOp", HealthNoteOp)
        .Method("UserActionDataOp", UserActionDataOp)
        .Method("SetLoadPageState", SetLoadPageState)
        .Method("GetSystemConfig", GetSystemConfig)
        .Method("SetSystemConfig", SetSystemConfig)
        .Method("OpenResPlayer", OpenResPlayer)
        .Method("CloseResPlayer", [](struScriptCall&) -> CScriptValue { return true; })
        .Method("GetResPlayerXMLData", GetResPlayerXMLData)
        .Method("ShutComputer",
                [](struScriptCall&) -> CScriptValue { return GetSystemActions()->ShutdownComputer(true); })
        .Method("LockScreen",
                [](struScriptCall&) -> CScriptValue { return GetSystemActions()->LockWorkStation(); })
        .Method("StartScreenSave",
                [](struScriptCall&) -> CScriptValue { return GetSystemActions()->SetScreenSaveActive(true); })
        .Method(
            "CancelScreenSave",
            [](struScriptCall&) -> CScriptValue { return GetSystemActions()->SetScreenSaveActive(false); })
        .Property("version", [](struScriptCall&) -> CScriptValue { return g_Config.m_strVersion; })
        .Property("installFlash", [](struScriptCall&) -> CScriptValue { return ShellFlashInstalled(); })
        .Constant("ERROR", -1)
        .Build();
}

} // namespace

int RouteRemoteCall(const std::wstring& strRootID, const std::wstring& strFuncName, int nFuncParaFlag,
                    const std::wstring& strFuncPara) {
    bool bHasPara = nFuncParaFlag == 1;
    if (StartsWith(strRootID, L"halvora")) {
        CMainFrame* pFrame = g_pMainFrame;
        return pFrame ? pFrame->RemoteCall(strRootID, strFuncName, bHasPara, strFuncPara) : -1;
    }
    if (StartsWith(strRootID, L"popWin")) {
        CFloatBarWin* pBar = g_pFloatBarWin;
        return pBar ? pBar->RemoteCall(strRootID, strFuncName, bHasPara, strFuncPara) : -1;
    }
    return -1;
}

int RegisterShareScriptClass(HVM vm) {
    static const ScriptClassPtr s_pClass = MakeShareClass();
    BindScriptClass(vm, s_pClass);
    return 1;
}
