// The script class "alert": the pages read today's alert list and the
// missed alerts, answer alerts, ask for a reload of the rules and show or
// hide the reminder windows. The handlers run on the calling window's
// thread; the answer methods first move the pop-up on to its next alert,
// whatever the answer then does.
#include "reminders/Alert.h"

#include "core/CxLog.h"
#include "core/ScriptClassBinder.h"
#include "reminders/AlertEntry.h"
#include "reminders/AlertLink.h"

namespace {

// The first argument as a list; an empty list when it is none.
CScriptValue ListArg(const struScriptCall& call) {
    if (!call.vecArgs.empty() && call.vecArgs[0].IsArray())
        return call.vecArgs[0];
    return CScriptValue::MakeArray();
}

void PostPopupShowNext() {
    GetAlertLink()->PostPopupShowNext();
}

// The engine, or null after logging its absence.
CAlert* AlertOrLog() {
    CAlert* pAlert = g_pAlert;
    if (!pAlert)
        HLOG(LOG_LEVEL_WARNING, L"g_pAlert == NULL");
    return pAlert;
}

CScriptValue AlertIgnore(struScriptCall& call) {
    PostPopupShowNext();
    CScriptValue list = ListArg(call);
    if (list.Length() <= 0) {
        HLOG(LOG_LEVEL_WARNING, L"jVal.length()<=0");
        return 0;
    }
    CAlert* pAlert = AlertOrLog();
    if (!pAlert)
        return -1;
    const CScriptValue& first = list.GetItem(0);
    return pAlert->DelayAlert(AlertValueInt(first, L"alertNo", -1), AlertValueInt(first, L"no", -1),
                              AlertValueInt(first, L"delaySecond", CAlert::DEFAULT_DELAY_SECOND));
}

CScriptValue AlertResponse(struScriptCall& call) {
    PostPopupShowNext();
    CAlert* pAlert = AlertOrLog();
    return pAlert ? pAlert->AlertResponseList(ListArg(call)) : -1;
}

CScriptValue AlertNoResponse(struScriptCall& call) {
    PostPopupShowNext();
    int nAlertNo = ScriptArgInt(call, 0);
    int nNo = ScriptArgInt(call, 1);
    CAlert* pAlert = AlertOrLog();
    return pAlert ? pAlert->AlertNoResponseProc(nAlertNo, nNo) : -1;
}

CScriptValue AlertExpiredResponse(struScriptCall& call) {
    PostPopupShowNext();
    CAlert* pAlert = AlertOrLog();
    return pAlert ? pAlert->AlertExpiredResponseList(ListArg(call)) : -1;
}

CScriptValue ShowReminderWindow(struScriptCall& call) {
    std::wstring strName = ScriptArgString(call, 0);
    bool bShow = ScriptArgBool(call, 1);
    return GetAlertLink()->ShowReminderWindow(strName, bShow) ? 0 : -1;
}

ScriptClassPtr MakeAlertClass() {
    return CScriptClassBinder("alert")
        .Method("SendReLoadAlertMessage",
                [](struScriptCall&) {
                    if (CAlert* pAlert = g_pAlert)
                        pAlert->StartReloadThread();
                    return CScriptValue();
                })
        .Method("GetToDayShowAlertInfo",
                [](struScriptCall&) {
                    CAlert* pAlert = g_pAlert;
                    return pAlert ? pAlert->GetToDayShowAlertInfo() : CScriptValue();
                })
        .Method("GetAlertExpired",
                [](struScriptCall&) { return GetAlertLink()->ReadExpiredAlerts(); })
        .Method("AlertIgnore", &AlertIgnore)
        .Method("AlertResponse", &AlertResponse)
        .Method("AlertNoResponse", &AlertNoResponse)
        .Method("AlertExpiredResponse", &AlertExpiredResponse)
        .Method("ShowWindow", &ShowReminderWindow)
        .Method("CanceleFlicker",
                [](struScriptCall&) {
                    if (CAlert* pAlert = g_pAlert)
                        pAlert->CanceleFlicker();
                    return CScriptValue(0);
                })
        .Build();
}

} // namespace

int CAlert::RegisterScriptClass(HVM vm) {
    static const ScriptClassPtr s_pClass = MakeAlertClass();
    return BindScriptClass(vm, s_pClass);
}
