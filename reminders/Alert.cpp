// CAlert: the object, the alert thread, the hand-over of firings and the
// user's answers. See Alert.h for the threading model.
#include "reminders/Alert.h"

#include "core/Clock.h"
#include "core/CxLog.h"
#include "core/DateTimeHelper.h"
#include "core/ProcessState.h"
#include "reminders/AlertEntry.h"
#include "reminders/AlertExpiredList.h"
#include "reminders/AlertLink.h"
#include "core/ThreadStart.h"

#include <algorithm>

CAlert* g_pAlert = nullptr;
std::atomic<int> g_nAlertLastMinute{-1};

namespace {

// The 2 s check sleeps in two halves, so that a stop is seen within a second.
enum { WAIT_STEP_MS = 250, PAUSE_STEPS = 2, PAUSE_STEP_MS = 1000, EXIT_PAUSE_MS = 500 };

const wchar_t kPopupTitle[] = L"Nimbo提醒";

DWORD WINAPI ReLoadAlertThread(LPVOID pParam) {
    BeginThisThread(L"alert reload");
    static_cast<CAlert*>(pParam)->ReadAlertFormDB();
    return 0;
}

} // namespace

CAlert::CAlert() {
    InitMember();
}

CAlert::~CAlert() {
    StopThread(3000);
}

void CAlert::InitMember() {
    m_hThread = nullptr;
    m_nExpiredCountSeen = 0;
    g_nAlertLastMinute = -1;
}

int CAlert::BussDataProc(const std::wstring&) {
    return 0;
}

// ---- the thread ----

int CAlert::StartWork() {
    if (!ReadAlertFormDB()) {
        HLOG(LOG_LEVEL_ERROR, L"ReadAlertFormDB fail!!!");
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_csThread);
    if (m_hThread)
        return 1;
    m_bStopThread = false;
    m_hThread = CreateThread(nullptr, 0, &CAlert::RunAlert, this, 0, nullptr);
    if (!m_hThread) {
        HLOG(LOG_LEVEL_ERROR, L"CreateThread fail!!!");
        return 0;
    }
    return 1;
}

bool CAlert::StopThread(DWORD nTimeoutMs) {
    m_bStopThread = true;
    HANDLE hThread;
    {
        std::lock_guard<std::mutex> lock(m_csThread);
        hThread = m_hThread;
        m_hThread = nullptr;
    }
    if (!hThread)
        return true;
    bool bEnded = WaitForSingleObject(hThread, nTimeoutMs) == WAIT_OBJECT_0;
    CloseHandle(hThread);
    return bEnded;
}

DWORD WINAPI CAlert::RunAlert(LPVOID pParam) {
    BeginThisThread(L"alert");
    auto* pThis = static_cast<CAlert*>(pParam);
    auto stopping = [pThis] { return g_nRunState == RUN_STATE_ENDING || pThis->m_bStopThread; };
    while (!stopping() && !GetAlertLink()->MainFrameReady())
        GetClock()->SleepMs(WAIT_STEP_MS);
    while (!stopping() && !GetAlertLink()->ExpiredList())
        GetClock()->SleepMs(WAIT_STEP_MS);
    if (CAlertExpiredList* pList = stopping() ? nullptr : GetAlertLink()->ExpiredList())
        pList->ReadAlertExpiredFromDB();
    while (!stopping()) {
        pThis->RunAlertOnce();
        for (int i = 0; i < PAUSE_STEPS && !stopping(); ++i)
            GetClock()->SleepMs(PAUSE_STEP_MS);
    }
    HLOG(LOG_LEVEL_WARNING, L"CAlert::RunAlert exit...");
    if (g_nRunState == RUN_STATE_ENDING) {
        GetClock()->SleepMs(EXIT_PAUSE_MS);
        pThis->ClearAlertConfig();
        pThis->ClearAlertConfigDetail();
        pThis->ClearAlertConfigItem();
        pThis->ClearAlertList();
    }
    HLOG(LOG_LEVEL_WARNING, L"CAlert::RunAlert exit...");
    return 0;
}

// A new local date loads the tables again: the daily parts may pop up
// again (their shown counts start over) and yesterday's firings leave
// today's list. The marker is set only if nothing forced an evaluation
// meanwhile, so an answer given during this evaluation is not lost.
void CAlert::RunAlertOnce() {
    SYSTEMTIME st = GetClock()->LocalTime();
    int nDate = st.wYear * 10000 + st.wMonth * 100 + st.wDay;
    if (nDate != m_nLoadedDate)
        ReadAlertFormDB();
    int nMarker = g_nAlertLastMinute;
    if (st.wMinute == nMarker)
        return;
    CalcAndRefash();
    g_nAlertLastMinute.compare_exchange_strong(nMarker, st.wMinute);
}

bool CAlert::CalcAndRefash() {
    if (!GetAlertLink()->PopupExists())
        return false;
    struAlertEvaluation result;
    bool bListChanged;
    {
        std::lock_guard<std::mutex> lock(m_csMap);
        CScriptValue before = m_todayAlertInfo;
        CalcToDayShowAlertInfo(result);
        bListChanged = !SameShownAlertList(m_todayAlertInfo, before);
    }
    ApplyEvaluation(result);
    // The pages redraw their boxes from today's list; an evaluation that
    // left what they show as it was has nothing new for them.
    if (bListChanged)
        RefashAlertWin();
    return true;
}

void CAlert::ApplyEvaluation(const struAlertEvaluation& result) {
    for (const struAlertFiring& firing : result.firings) {
        if (firing.eKind == struAlertFiring::POPUP)
            ShowAlertMessageWin(firing.detail);
        else
            ShowMessageWin(firing.detail);
    }
    if (result.nFlicker != ALERT_FLICKER_KEEP)
        GetAlertLink()->SetFlicker(result.nFlicker == ALERT_FLICKER_ON);
}

void CAlert::RefashAlertWin() {
    if (GetAlertLink()->MainFrameExists())
        GetAlertLink()->RefreshPages();
}

void CAlert::StartReloadThread() {
    HANDLE hThread = CreateThread(nullptr, 0, &ReLoadAlertThread, this, 0, nullptr);
    if (hThread)
        CloseHandle(hThread);
    else
        HLOG(LOG_LEVEL_ERROR, L"CreateThread fail!!!");
}

// ---- firing ----

void CAlert::ShowAlertMessageWin(const struAlertConfigDetail& d) {
    CScriptValue info = CScriptValue::MakeMap();
    info.SetItem(L"alertNo", d.alertNo);
    info.SetItem(L"no", d.no);
    info.SetItem(L"title", kPopupTitle);
    info.SetItem(L"message", d.message);
    info.SetItem(L"actionNo", d.actionNo);
    info.SetItem(L"sourceType", d.actionRuleFlag == L"1" ? L"2" : L"1");
    info.SetItem(L"alertLevel", d.alertLevel);
    info.SetItem(L"alertMode", d.alertMode);
    info.SetItem(L"procMode", d.procMode);
    CScriptValue list = CScriptValue::MakeArray();
    list.Append(info);
    GetAlertLink()->ShowPopup(list);
    SetAlertFired(d);
}

void CAlert::ShowMessageWin(const struAlertConfigDetail& d) {
    CScriptValue message = CScriptValue::MakeMap();
    message.SetItem(L"alertType", L"1");
    message.SetItem(L"alertID", d.alertNo);
    message.SetItem(L"message", d.message);
    CScriptValue list = CScriptValue::MakeArray();
    list.Append(message);
    GetAlertLink()->ShowToast(list);
    SetAlertFired(d);
}

// The firing time is already stamped on the copy by the evaluator.
void CAlert::SetAlertFired(const struAlertConfigDetail& d) {
    if (WriteAlertList(&d))
        WriteLastAlertTime(d.alertNo, d.no, d.lastAlertTime);
}

// ---- responses ----

int CAlert::DelayAlert(int nAlertNo, int nNo, int nDelaySecond) {
    nDelaySecond = std::min<int>(std::max(nDelaySecond, 1), MAX_DELAY_SECOND);
    {
        std::lock_guard<std::mutex> lock(m_csMap);
        auto it = _mapAlertConfigDetail.find(AlertPartKey(nAlertNo, nNo));
        if (it == _mapAlertConfigDetail.end())
            return -1;
        struAlertConfigDetail& d = *it->second;
        ++d.delayCount;
        d.delayTick = GetClock()->Tick64();
        d.delayDueTick = d.delayTick + static_cast<uint64_t>(nDelaySecond) * 1000;
    }
    g_nAlertLastMinute = -1;
    return 0;
}

int CAlert::AlertResponseProc(int nAlertNo, int nNo, const std::wstring& strResponseType) {
    std::lock_guard<std::mutex> lock(m_csMap);
    auto it = _mapAlertConfigDetail.find(AlertPartKey(nAlertNo, nNo));
    if (it == _mapAlertConfigDetail.end())
        return -1;
    struAlertConfigDetail& d = *it->second;
    d.stLastResponseTime = GetClock()->LocalTime();
    d.lastResponseTime = FormatSysTime(d.stLastResponseTime);
    d.lastResponseType = strResponseType;
    d.delayDueTick = 0;
    return 0;
}

int CAlert::AlertResponseList(const CScriptValue& list) {
    for (int i = 0; list.IsArray() && i < list.Length(); ++i) {
        const CScriptValue& map = list.GetItem(i);
        AlertResponseProc(AlertValueInt(map, L"alertNo", -1), AlertValueInt(map, L"no", -1),
                          AlertValueText(map, L"responseType"));
    }
    return 0;
}

// The missed-alert entry is built under m_csMap; it is listed and stored
// after the lock is released.
int CAlert::AlertNoResponseProc(int nAlertNo, int nNo) {
    int nToday = GetCurDateInt();
    CScriptValue entry;
    {
        std::lock_guard<std::mutex> lock(m_csMap);
        auto it = _mapAlertConfigDetail.find(AlertPartKey(nAlertNo, nNo));
        if (it != _mapAlertConfigDetail.end()) {
            const struAlertConfigDetail& d = *it->second;
            entry = MakeAlertEntry(d, nToday, true, d.alertFlag, d.showAlertMinute,
                                   NumberedAlertMessage(d, d.message));
        }
    }
    CAlertExpiredList* pList = GetAlertLink()->ExpiredList();
    if (!entry.IsUndefined() && pList) {
        CScriptValue list = CScriptValue::MakeArray();
        list.Append(entry);
        pList->AddAlertExpired(list);
        pList->InsertAlertExpiredToDB(nToday, nAlertNo, nNo);
    }
    g_nAlertLastMinute = -1;
    return 0;
}

int CAlert::AlertExpiredResponseProc(int nAlertDate, int nAlertNo, int nNo, const std::wstring&) {
    if (CAlertExpiredList* pList = GetAlertLink()->ExpiredList()) {
        pList->DeleteAlertExpiredFromDB(nAlertDate, nAlertNo, nNo);
        pList->RemoveAlertExpired(nAlertDate, nAlertNo, nNo);
    }
    g_nAlertLastMinute = -1;
    return 0;
}

int CAlert::AlertExpiredResponseList(const CScriptValue& list) {
    for (int i = 0; list.IsArray() && i < list.Length(); ++i) {
        const CScriptValue& map = list.GetItem(i);
        AlertExpiredResponseProc(AlertValueInt(map, L"alertDate", -1), AlertValueInt(map, L"alertNo", -1),
                                 AlertValueInt(map, L"no", -1), AlertValueText(map, L"responseType"));
    }
    return 0;
}

void CAlert::CanceleFlicker() {
    CAlertLink* pLink = GetAlertLink();
    CAlertExpiredList* pList = pLink->ExpiredList();
    if (!pList)
        return;
    {
        std::lock_guard<std::mutex> lock(m_csMap);
        m_nExpiredCountSeen = pList->GetAlertExpiredCount();
    }
    pLink->SetFlicker(false);
    pLink->HideExpiredWindow();
}

CScriptValue CAlert::GetToDayShowAlertInfo() {
    std::lock_guard<std::mutex> lock(m_csMap);
    return m_todayAlertInfo;
}

int CAlert::GetAlertExpiredCount() {
    CAlertExpiredList* pList = GetAlertLink()->ExpiredList();
    return pList ? pList->GetAlertExpiredCount() : 0;
}

int CAlert::GetExpiredCountSeen() {
    std::lock_guard<std::mutex> lock(m_csMap);
    return m_nExpiredCountSeen;
}

bool CAlert::GetDetail(int nAlertNo, int nNo, struAlertConfigDetail& detail) {
    std::lock_guard<std::mutex> lock(m_csMap);
    auto it = _mapAlertConfigDetail.find(AlertPartKey(nAlertNo, nNo));
    if (it == _mapAlertConfigDetail.end())
        return false;
    detail = *it->second;
    return true;
}

void CAlert::GetMapSizes(size_t& nConfig, size_t& nDetail, size_t& nItem, size_t& nList) {
    {
        std::lock_guard<std::mutex> lock(m_csMap);
        nConfig = _mapAlertConfig.size();
        nDetail = _mapAlertConfigDetail.size();
        nItem = _mapAlertConfigItem.size();
    }
    std::lock_guard<std::mutex> lock(m_csList);
    nList = _mapAlertList.size();
}
