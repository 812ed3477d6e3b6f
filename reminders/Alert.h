// CAlert: the alert engine. It reminds the user by the rules the server
// delivers into the user database (rule, parts, conditions; AlertRecords.h),
// evaluates them once a minute on the alert thread, hands firing alerts to
// the alert pop-up or the message toast, records each firing, and carries
// out the user's answers (snooze, acknowledgement, dismissal, missed alerts)
// for the script class "alert".
//
// Files: Alert.cpp (object, thread, responses), AlertLoad.cpp (loading the
// tables, recording firings), AlertEvaluate.cpp (the evaluator),
// AlertScript.cpp (the script class "alert").
//
// Threading. m_csMap guards the config, detail and item maps, every record
// in them, m_todayAlertInfo and m_nExpiredCountSeen; m_csList guards the
// firing list. Lock order: m_csMap before m_csList. The evaluator runs with
// m_csMap held and only collects what it decides (pop-ups, toasts, flicker);
// the firings are handed to the windows and written to the database after
// m_csMap is released, in order. No page call, window wait or database write
// happens with either lock held. The missed-alert list has its own lock
// (CAlertExpiredList), taken after m_csMap or alone.
//
// The thread is a run-once step (RunAlertOnce) plus a thin loop that sleeps
// through the program's clock, so tests drive the step on a virtual clock.
#pragma once

#include "core/UserDataObject.h"
#include "engine/ScriptValue.h"
#include "engine/nimboUI.h"
#include "reminders/AlertRecords.h"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

// The minute (0-59) at which the alert thread last evaluated; -1 forces an
// evaluation at the thread's next check.
extern std::atomic<int> g_nAlertLastMinute;

struct struAlertNow;

// What one evaluation decided, carried out after m_csMap is released.
struct struAlertFiring {
    enum Kind { POPUP, TOAST };
    Kind eKind;
    struAlertConfigDetail detail; // a copy, stamped with the firing time
};
enum { ALERT_FLICKER_KEEP = -1, ALERT_FLICKER_OFF = 0, ALERT_FLICKER_ON = 1 };
struct struAlertEvaluation {
    std::vector<struAlertFiring> firings;
    int nFlicker = ALERT_FLICKER_KEEP;
    int nExpiredCount = 0;
};

class CAlert : public CUserDataObject {
public:
    enum { DEFAULT_DELAY_SECOND = 180, MAX_DELAY_SECOND = 86400 };

    CAlert();
    ~CAlert() override;
    CAlert(const CAlert&) = delete;
    CAlert& operator=(const CAlert&) = delete;

    // --- loading and recording (AlertLoad.cpp) ---
    // Loads the four tables (config, detail, item, today's interval
    // firings), stopping at the first loader that answers 0 (answers 0
    // then); afterwards forces an evaluation and answers 1.
    int ReadAlertFormDB();
    int ReadAlertConfigFormDB();
    int ReadAlertConfigDetailFormDB();
    int ReadAlertConfigItemFormDB();
    int ReadAlertListType1FormDB();
    void ClearAlertConfig();
    void ClearAlertConfigDetail();
    void ClearAlertConfigItem();
    void ClearAlertList();
    // Records one firing of the detail (its lastAlertTime set): a firing
    // list entry and a tAlertList row for today. False for a null record.
    bool WriteAlertList(const struAlertConfigDetail* pDetail);
    // Stamps the firing time into both rule tables; the changed-row count of
    // the tAlertConfig update, or -1.
    int WriteLastAlertTime(int nAlertNo, int nNo, const std::wstring& strTime);

    // --- the evaluator (AlertEvaluate.cpp); m_csMap held by the caller ---
    // Evaluates every active part, builds today's list and decides the
    // firings and the flicker; answers the number of missed alerts.
    int CalcToDayShowAlertInfo(struAlertEvaluation& result);

    // --- the thread (Alert.cpp) ---
    // The login loading step: loads the tables and starts the alert thread; 1 or 0.
    int StartWork();
    static DWORD WINAPI RunAlert(LPVOID pParam);
    // One check of the thread: reloads the tables when the local date
    // changed, and evaluates when the minute differs from the marker.
    void RunAlertOnce();
    // Evaluates (when the pop-up exists), carries out the firings and
    // refreshes the pages when today's list changed; answers whether it
    // evaluated.
    bool CalcAndRefash();
    void RefashAlertWin();
    // Loads the tables again on a thread of its own; does not wait.
    void StartReloadThread();
    // Ends the alert thread (tests and shutdown); true when it ended in time.
    bool StopThread(DWORD nTimeoutMs);

    // --- firing (Alert.cpp); no lock of this object held ---
    void ShowAlertMessageWin(const struAlertConfigDetail& detail);
    void ShowMessageWin(const struAlertConfigDetail& detail);
    void SetAlertFired(const struAlertConfigDetail& detail);

    // --- responses (Alert.cpp), on window threads ---
    // Snoozes the part for nDelaySecond (clamped to 1 .. 86400): 0, or -1
    // when the part is not loaded.
    int DelayAlert(int nAlertNo, int nNo, int nDelaySecond);
    int AlertResponseProc(int nAlertNo, int nNo, const std::wstring& strResponseType);
    int AlertResponseList(const CScriptValue& list);
    int AlertNoResponseProc(int nAlertNo, int nNo);
    int AlertExpiredResponseProc(int nAlertDate, int nAlertNo, int nNo, const std::wstring& strResponseType);
    int AlertExpiredResponseList(const CScriptValue& list);
    void CanceleFlicker();
    // A copy of today's list; undefined before the first evaluation.
    CScriptValue GetToDayShowAlertInfo();
    // The length of the missed-alert list; 0 without it.
    int GetAlertExpiredCount();
    int GetExpiredCountSeen();

    // A copy of a loaded part; false when it is not loaded.
    bool GetDetail(int nAlertNo, int nNo, struAlertConfigDetail& detail);
    // Entry counts of the config, detail, item and firing maps.
    void GetMapSizes(size_t& nConfig, size_t& nDetail, size_t& nItem, size_t& nList);

    // --- CUserDataObject ---
    int RegisterScriptClass(HVM vm) override;
    int BussDataProc(const std::wstring& strReply) override;

private:
    void InitMember();
    void ApplyEvaluation(const struAlertEvaluation& result);
    // The evaluator's steps (AlertEvaluate.cpp), m_csMap held.
    bool ConditionsHold(struAlertConfigDetail& detail, const struAlertNow& now, int& nFlag);
    std::vector<std::unique_ptr<struAlertConfigDetail>> CopyEarlierFirings(const struAlertNow& now,
                                                                           AlertComeDownMap& comeDown);
    void ClassifyParts(const struAlertNow& now, AlertComeDownMap& comeDown);
    CScriptValue BuildTodayList(const struAlertNow& now, const AlertComeDownMap& comeDown,
                                struAlertEvaluation& result);
    void DecideFlicker(struAlertEvaluation& result);

    HANDLE m_hThread = nullptr;
    CScriptValue m_todayAlertInfo;
    int m_nExpiredCountSeen = 0;
    std::mutex m_csMap;
    std::mutex m_csList;
    AlertConfigMap _mapAlertConfig;
    AlertDetailMap _mapAlertConfigDetail;
    AlertListMap _mapAlertList;
    AlertItemMap _mapAlertConfigItem;

    // The local date (yyyymmdd) the tables were last loaded for.
    std::atomic<int> m_nLoadedDate{0};
    std::atomic<bool> m_bStopThread{false};
    std::mutex m_csThread; // guards m_hThread
};

extern CAlert* g_pAlert;
