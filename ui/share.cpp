// The script class "share"; see share.h.
#include "ui/share.h"

#include "core/Clock.h"
#include "core/Config.h"
#include "core/CxLog.h"
#include "ui/FloatBarWin.h"
#include "ui/MainFrame.h"
#include "ui/ResPlayer.h"
#include "ui/ShellServices.h"
#include "ui/SystemActions.h"

#include <atomic>
#include <memory>
#include <string>

namespace {

std::atomic<bool> g_bAlready{false};

#define SHARE_LOG(function, text)                                                                            \
    CxLog::GetInstance()->LogRaw("share", function, __LINE__, LOG_LEVEL_MESSAGE, text)

// ---- arguments: a missing or mistyped one raises a script error ----

const CScriptValue& Arg(const struScriptCall& call, size_t i) {
    if (i >= call.vecArgs.size())
        throw CScriptError("argument " + std::to_string(i + 1) + " is missing");
    return call.vecArgs[i];
}

int ArgInt(const struScriptCall& call, size_t i) {
    const CScriptValue& value = Arg(call, i);
    if (value.IsInt())
        return value.GetInt();
    double d = value.GetFloat(0.5);
    if (value.IsFloat() && d == static_cast<double>(static_cast<int>(d)))
        return static_cast<int>(d);
    throw CScriptError("argument " + std::to_string(i + 1) + " is not an integer");
}

std::wstring ArgString(const struScriptCall& call, size_t i) {
    const CScriptValue& value = Arg(call, i);
    if (!value.IsString())
        throw CScriptError("argument " + std::to_string(i + 1) + " is not a text");
    return value.GetString();
}

const CScriptValue& ArgList(const struScriptCall& call, size_t i) {
    const CScriptValue& value = Arg(call, i);
    if (!value.IsArray())
        throw CScriptError("argument " + std::to_string(i + 1) + " is not a list");
    return value;
}

// An integer field of a page's map: ints, integral floats and decimal texts.
int FieldInt(const CScriptValue& map, const wchar_t* szKey, int nDefault) {
    const CScriptValue& value = map.GetItem(szKey);
    if (value.IsInt())
        return value.GetInt();
    if (value.IsFloat())
        return static_cast<int>(value.GetFloat());
    if (value.IsString())
        return _wtoi(value.GetString().c_str());
    return nDefault;
}

std::wstring FieldText(const CScriptValue& map, const wchar_t* szKey) {
    const CScriptValue& value = map.GetItem(szKey);
    return value.IsString()                        ? value.GetString()
           : value.IsUndefined() || value.IsNull() ? L""
                                                   : value.ToString();
}

bool StartsWith(const std::wstring& strText, const wchar_t* szPrefix) {
    return strText.compare(0, wcslen(szPrefix), szPrefix) == 0;
}

// ---- handlers ----

CScriptValue UpdateWindowHandler(struScriptCall& call) {
    std::wstring strName = ArgString(call, 0);
    if (strName != L"mainWin")
        return -1;
    CMainFrame* pFrame = g_pMainFrame;
    if (pFrame && pFrame->m_hWnd) {
        SciterUpdateWindow(pFrame->m_hWnd);
        InvalidateRect(pFrame->m_hWnd, nullptr, TRUE);
        UpdateWindow(pFrame->m_hWnd);
    }
    return 0;
}

CScriptValue WriteLogHandler(struScriptCall& call) {
    SHARE_LOG("WriteLog", ArgString(call, 0).c_str());
    return 0;
}

CScriptValue RemoteCallHandler(struScriptCall& call) {
    const CScriptValue& items = ArgList(call, 0);
    for (int i = 0; i < items.Length(); ++i) {
        const CScriptValue& item = items.GetItem(i);
        std::wstring strRootID = FieldText(item, L"rootID");
        std::wstring strFuncName = FieldText(item, L"funcName");
        int nFlag = FieldInt(item, L"funcParaFlag", 0);
        std::wstring strPara = nFlag == 1 ? FieldText(item, L"funcPara") : L"";
        if (strRootID.empty() || strFuncName.empty())
            continue;
        std::wstring line = L"RemoteCall: rootID[" + strRootID + L"],funName[" + strFuncName +
                            L"],nFuncParaFlag[" + std::to_wstring(nFlag) + L"],parameterValue[" + strPara +
                            L"]..";
        SHARE_LOG("RemoteCall", line.c_str());
        RouteRemoteCall(strRootID, strFuncName, nFlag, strPara);
        SHARE_LOG("RemoteCall", L"RemoteCall over.");
    }
    return 0;
}

CScriptValue GetSystemConfigHandler(struScriptCall& call) {
    const CScriptValue& items = ArgList(call, 0);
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

CScriptValue SetSystemConfigHandler(struScriptCall& call) {
    const CScriptValue& items = ArgList(call, 0);
    for (int i = 0; i < items.Length(); ++i) {
        std::wstring strID = FieldText(items.GetItem(i), L"ID");
        if (!strID.empty())
            ShellSetSystemSetting(strID, FieldText(items.GetItem(i), L"value"));
    }
    return 0;
}

CScriptValue OpenResPlayerHandler(struScriptCall& call) {
    Arg(call, 2);
    return CResPlayer::OpenResPlayer(call.vecArgs[0], call.vecArgs[1], call.vecArgs[2]);
}

CScriptValue GetResPlayerXMLDataHandler(struScriptCall&) {
    CResPlayer* pPlayer = g_pResPlayer;
    return pPlayer ? pPlayer->GetXMLData() : std::wstring();
}

CScriptValue FuncOpHandler(struScriptCall& call) {
    std::wstring strFuncID = ArgString(call, 0);
    return ShellFuncOp(strFuncID, ArgString(call, 1));
}

CScriptValue HealthNoteOpHandler(struScriptCall& call) {
    const CScriptValue& list = ArgList(call, 0);
    if (list.Length() < 1 || !list.GetItem(0).IsMap())
        throw CScriptError("argument 1 holds no health-note map");
    return ShellHealthNoteOp(list.GetItem(0));
}

CScriptValue UserActionDataOpHandler(struScriptCall& call) {
    return ShellUserActionDataOp(ArgList(call, 0));
}

CScriptValue SetLoadPageStateHandler(struScriptCall& call) {
    std::wstring strPage = ArgString(call, 0);
    return ShellSetLoadPageState(strPage, ArgInt(call, 1));
}

SYSTEMTIME LocalNow() {
    return GetClock()->LocalTime();
}

CScriptValue MachineRunTimeHandler(struScriptCall&) {
    return static_cast<int>(GetClock()->Tick64() / 1000);
}

std::shared_ptr<const struScriptClassDef> MakeShareClass() {
    auto pClass = std::make_shared<struScriptClassDef>();
    pClass->strName = "share";
    auto& m = pClass->vecMethods;
    m.push_back(
        {"isFullScreen", [](struScriptCall&) -> CScriptValue { return ShellForegroundFullScreen(); }});
    m.push_back({"isAlready", [](struScriptCall&) -> CScriptValue { return g_bAlready.load(); }});
    m.push_back({"SetAlReady", [](struScriptCall&) -> CScriptValue {
                     g_bAlready = true;
                     return true;
                 }});
    m.push_back({"GetCPUUsed", [](struScriptCall&) -> CScriptValue { return 0; }});
    m.push_back({"GetMachineRunTime", MachineRunTimeHandler});
    m.push_back({"GetTodayOpTime", [](struScriptCall&) -> CScriptValue { return 350; }});
    m.push_back({"UpdateWindow", UpdateWindowHandler});
    m.push_back({"WriteLog", WriteLogHandler});
    m.push_back({"RemoteCall", RemoteCallHandler});
    m.push_back({"FuncOp", FuncOpHandler});
    m.push_back({"HealthNoteOp", HealthNoteOpHandler});
    m.push_back({"UserActionDataOp", UserActionDataOpHandler});
    m.push_back({"SetLoadPageState", SetLoadPageStateHandler});
    m.push_back({"GetSystemConfig", GetSystemConfigHandler});
    m.push_back({"SetSystemConfig", SetSystemConfigHandler});
    m.push_back({"OpenResPlayer", OpenResPlayerHandler});
    m.push_back({"CloseResPlayer", [](struScriptCall&) -> CScriptValue { return true; }});
    m.push_back({"GetResPlayerXMLData", GetResPlayerXMLDataHandler});
    m.push_back({"ShutComputer",
                 [](struScriptCall&) -> CScriptValue { return GetSystemActions()->ShutdownComputer(true); }});
    m.push_back({"LockScreen",
                 [](struScriptCall&) -> CScriptValue { return GetSystemActions()->LockWorkStation(); }});
    m.push_back({"StartScreenSave", [](struScriptCall&) -> CScriptValue {
                     return GetSystemActions()->SetScreenSaveActive(true);
                 }});
    m.push_back({"CancelScreenSave", [](struScriptCall&) -> CScriptValue {
                     return GetSystemActions()->SetScreenSaveActive(false);
                 }});
    m.push_back({"GetDate", [](struScriptCall&) -> CScriptValue { return ShellCurDateInt(); }});
    m.push_back(
        {"GetYear", [](struScriptCall&) -> CScriptValue { return static_cast<int>(LocalNow().wYear); }});
    m.push_back(
        {"GetMonth", [](struScriptCall&) -> CScriptValue { return static_cast<int>(LocalNow().wMonth); }});
    m.push_back(
        {"GetDay", [](struScriptCall&) -> CScriptValue { return static_cast<int>(LocalNow().wDay); }});
    m.push_back({"GetWeek", [](struScriptCall&) -> CScriptValue {
                     int nDay = LocalNow().wDayOfWeek;
                     return nDay == 0 ? 7 : nDay;
                 }});
    m.push_back({"GetTime", [](struScriptCall&) -> CScriptValue {
                     SYSTEMTIME now = LocalNow();
                     return now.wHour * 100 + now.wMinute;
                 }});
    m.push_back({"GetDayDiffIntDate", [](struScriptCall& call) -> CScriptValue {
                     return ShellDiffIntDate(ArgInt(call, 0), ArgInt(call, 1), ArgInt(call, 2));
                 }});
    m.push_back({"GetAgeDiffIntDate", [](struScriptCall& call) -> CScriptValue {
                     return ShellAgeByIntDate(ArgInt(call, 0), ArgInt(call, 1));
                 }});
    m.push_back({"AddMinute", [](struScriptCall& call) -> CScriptValue {
                     return ShellAddMinuteInt(ArgInt(call, 0), ArgInt(call, 1));
                 }});
    m.push_back({"DateDiffForShare", [](struScriptCall& call) -> CScriptValue {
                     return ShellDateDiffStr(ArgString(call, 0), ArgString(call, 1), ArgString(call, 2));
                 }});
    pClass->vecProperties.push_back(
        {"version", [](struScriptCall&) -> CScriptValue { return g_Config.m_strVersion; }});
    pClass->vecProperties.push_back(
        {"installFlash", [](struScriptCall&) -> CScriptValue { return ShellFlashInstalled(); }});
    pClass->vecConstants.push_back({"ERROR", -1});
    return pClass;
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
    static const std::shared_ptr<const struScriptClassDef> s_pClass = MakeShareClass();
    SciterDefineClass(vm, s_pClass);
    return 1;
}
