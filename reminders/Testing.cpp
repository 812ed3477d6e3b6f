// CTesting; see Testing.h. A test item never taken, or never reminded, has
// no parsed time and counts as infinitely old, so a new item is reminded at
// the first check instead of never.
#include "reminders/Testing.h"

#include "core/Clock.h"
#include "core/CxLog.h"
#include "core/DateTimeHelper.h"
#include "core/MyDatabase.h"
#include "core/ProcessState.h"
#include "core/ScriptClassBinder.h"
#include "core/TextToInt.h"
#include "core/ThreadStart.h"
#include "core/global.h"
#include "reminders/ReminderLink.h"
#include "ui/MessageWin.h"

#include <climits>

CTesting* g_pTesting = nullptr;
std::atomic<int16_t> g_nTestingLastMinute{-1};

namespace {

const wchar_t kSelectTesting[] =
    L"select testingItemID, testingItemName, lastTestingTime, testingCycle, alertFlag, "
    L"duraMinute, lastAlertTime,alertResponseFunc from tTesting order by testingItemID;";
enum {
    COL_ID,
    COL_NAME,
    COL_LAST_TESTING,
    COL_CYCLE,
    COL_ALERT_FLAG,
    COL_DURA,
    COL_LAST_ALERT,
    COL_RESPONSE,
    COL_COUNT
};

bool Ending() {
    return g_nRunState.load() == RUN_STATE_ENDING;
}

// Parses a time text; false (the record untouched) when it does not parse.
bool ParseTimeText(const std::wstring& strText, SYSTEMTIME& st) {
    return ParseDateTimeStr(WideToCodePage(strText).c_str(), st);
}

// Minutes from a known time to now; INT_MAX for a time never known. False
// when the difference cannot be counted (outside the helpers' years).
bool MinutesSince(bool bKnown, const SYSTEMTIME& from, const SYSTEMTIME& now, int& nMinutes) {
    if (!bKnown) {
        nMinutes = INT_MAX;
        return true;
    }
    return DateDiffSysTime("minute", from, now, nMinutes);
}

bool IsDue(const struTesting& t, const SYSTEMTIME& now) {
    if (t.alertFlag != L"1")
        return false;
    int nTested = 0, nAlerted = 0;
    return MinutesSince(t.bLastTestingTime, t.stLastTestingTime, now, nTested) && nTested > t.testingCycle &&
           MinutesSince(t.bLastAlertTime, t.stLastAlertTime, now, nAlerted) && nAlerted > t.duraMinute;
}

std::unique_ptr<struTesting> TestingFromRow(const std::vector<std::wstring>& row) {
    auto p = std::make_unique<struTesting>();
    p->testingItemID = row[COL_ID];
    p->testingItemName = row[COL_NAME];
    p->lastTestingTime = row[COL_LAST_TESTING];
    p->testingCycle = TextToInt(row[COL_CYCLE]);
    p->alertFlag = row[COL_ALERT_FLAG];
    p->duraMinute = TextToInt(row[COL_DURA]);
    p->lastAlertTime = row[COL_LAST_ALERT];
    p->alertResponseFunc = row[COL_RESPONSE];
    p->bLastTestingTime = ParseTimeText(p->lastTestingTime, p->stLastTestingTime);
    p->bLastAlertTime = ParseTimeText(p->lastAlertTime, p->stLastAlertTime);
    return p;
}

CScriptValue ReminderMessage(const struTesting& t) {
    CScriptValue map = CScriptValue::MakeMap();
    map.SetItem(L"alertType", L"2");
    map.SetItem(L"alertID", t.alertID);
    map.SetItem(L"message", t.testingItemName);
    map.SetItem(L"ResponseFunc", t.alertResponseFunc);
    CScriptValue list = CScriptValue::MakeArray();
    list.Append(map);
    return list;
}

} // namespace

CTesting::CTesting() {
    InitMember();
}

CTesting::~CTesting() {
    if (m_hThread)
        CloseHandle(m_hThread);
}

void CTesting::InitMember() {
    m_hThread = nullptr;
    g_nTestingLastMinute = -1;
}

int CTesting::StartWork() {
    if (!ReadTestingFormDB()) {
        HLOG(LOG_LEVEL_ERROR, L"ReadTestingFormDB fail!!!");
        return 0;
    }
    if (m_hThread)
        return 1;
    m_hThread = CreateThread(nullptr, 0, RunTesting, this, 0, nullptr);
    if (!m_hThread) {
        HLOG(LOG_LEVEL_ERROR, L"CreateThread fail!!!");
        return 0;
    }
    return 1;
}

// A read error keeps the loading going with no items (logged by the
// database layer), as a damaged reminder table must not stop the login.
int CTesting::ReadTestingFormDB() {
    ClearTesting();
    if (!g_pMyDatabase)
        return 0;
    SQLResultTable rows;
    if (g_pMyDatabase->SelectTableWithReturn(kSelectTesting, rows) < 0)
        HLOG(LOG_LEVEL_ERROR, L"ReadTestingFormDB: tTesting cannot be read");
    std::lock_guard<std::mutex> lock(m_csTesting);
    for (const std::vector<std::wstring>& row : rows) {
        if (row.size() < COL_COUNT)
            continue;
        std::unique_ptr<struTesting> p = TestingFromRow(row);
        std::wstring strID = p->testingItemID;
        if (!m_mapTesting.emplace(strID, std::move(p)).second)
            HLOG(LOG_LEVEL_ERROR, L"m_mapTesting.insert[%ls] fail!!!", strID.c_str());
    }
    return 1;
}

void CTesting::ClearTesting() {
    std::lock_guard<std::mutex> lock(m_csTesting);
    m_mapTesting.clear();
}

int CTesting::WriteLastAlertTime(const std::wstring& strTestingItemID) {
    if (!g_pMyDatabase)
        return -1;
    return g_pMyDatabase->ExecuteSQLCommandWithReturn(
        L"update tTesting set lastAlertTime=datetime('now','localtime'), "
        L"modifyTime=datetime('now','localtime') "
        L"where testingItemID=?;",
        {CSQLValue(strTestingItemID)});
}

std::vector<CScriptValue> CTesting::TakeDueRemindersLocked(const SYSTEMTIME& now,
                                                           std::vector<std::wstring>& ids) {
    std::vector<CScriptValue> messages;
    for (auto& entry : m_mapTesting) {
        struTesting& t = *entry.second;
        if (!IsDue(t, now))
            continue;
        t.stLastAlertTime = now;
        t.bLastAlertTime = true;
        t.lastAlertTime = FormatSysTime(now);
        messages.push_back(ReminderMessage(t));
        ids.push_back(t.testingItemID);
    }
    return messages;
}

int CTesting::RunTestingOnce() {
    SYSTEMTIME now = GetClock()->LocalTime();
    if (g_nTestingLastMinute.load() == static_cast<int16_t>(now.wMinute))
        return TESTING_SAME_MINUTE;
    CMessageWin* pToast = g_pMessageWin;
    if (!pToast)
        return TESTING_NO_TOAST;
    std::vector<std::wstring> ids;
    std::vector<CScriptValue> messages;
    {
        std::lock_guard<std::mutex> lock(m_csTesting);
        messages = TakeDueRemindersLocked(now, ids);
    }
    int nReminded = 0;
    for (size_t i = 0; i < messages.size() && !Ending(); ++i) {
        pToast->AddMessage(messages[i]);
        // A failed write leaves the reminder time in memory: the item is not
        // reminded again before its interval.
        if (WriteLastAlertTime(ids[i]) != 1)
            HLOG(LOG_LEVEL_WARNING, L"WriteLastAlertTime[%ls] fail", ids[i].c_str());
        ++nReminded;
        GetClock()->SleepMs(ITEM_PAUSE_MS);
    }
    g_nTestingLastMinute = static_cast<int16_t>(now.wMinute);
    return nReminded;
}

bool CTesting::PauseWhileRunning(int nSlices, DWORD nSliceMs) {
    for (int i = 0; i < nSlices && !Ending(); ++i)
        GetClock()->SleepMs(nSliceMs);
    return !Ending();
}

void CTesting::RunTestingLoop() {
    while (!Ending() && !GetReminderLink()->IsMainFrameReady())
        GetClock()->SleepMs(WAIT_STEP_MS);
    if (!PauseWhileRunning(FIRST_CHECK_PAUSE_MS / WAIT_STEP_MS, WAIT_STEP_MS))
        return;
    while (!Ending()) {
        if (RunTestingOnce() == TESTING_NO_TOAST) {
            GetClock()->SleepMs(ITEM_PAUSE_MS);
            continue;
        }
        PauseWhileRunning(CHECK_PAUSE_MS / WAIT_STEP_MS, WAIT_STEP_MS);
    }
}

DWORD WINAPI CTesting::RunTesting(LPVOID pParam) {
    BeginThisThread(L"testing");
    auto* pThis = static_cast<CTesting*>(pParam);
    pThis->RunTestingLoop();
    HLOG(LOG_LEVEL_WARNING, L"CTesting::RunTesting exit...");
    if (Ending()) {
        GetClock()->SleepMs(EXIT_PAUSE_MS);
        pThis->ClearTesting();
    }
    HLOG(LOG_LEVEL_WARNING, L"CTesting::RunTesting exit.");
    return 0;
}

bool CTesting::WaitForThread(DWORD nTimeoutMs) {
    return !m_hThread || WaitForSingleObject(m_hThread, nTimeoutMs) == WAIT_OBJECT_0;
}

// A time the page gives that does not parse changes nothing: the item keeps
// the text and the time it had.
int CTesting::TestingAfterUpdateVar(const CScriptValue& list) {
    if (list.Length() <= 0) {
        HLOG(LOG_LEVEL_WARNING, L"TestingAfterUpdateVar: jVal.length()<=0");
        return -1;
    }
    const CScriptValue& item = list.GetItem(0);
    std::wstring strID = item.GetItem(L"testingItemID").GetString();
    std::wstring strTime = item.GetItem(L"lastTestingTime").GetString();
    SYSTEMTIME st{};
    if (!ParseTimeText(strTime, st))
        return 0;
    std::lock_guard<std::mutex> lock(m_csTesting);
    auto it = m_mapTesting.find(strID);
    if (it != m_mapTesting.end()) {
        it->second->lastTestingTime = strTime;
        it->second->stLastTestingTime = st;
        it->second->bLastTestingTime = true;
    }
    return 0;
}

bool CTesting::GetTesting(const std::wstring& strTestingItemID, struTesting& copy) const {
    std::lock_guard<std::mutex> lock(m_csTesting);
    auto it = m_mapTesting.find(strTestingItemID);
    if (it == m_mapTesting.end())
        return false;
    copy = *it->second;
    return true;
}

size_t CTesting::GetCount() const {
    std::lock_guard<std::mutex> lock(m_csTesting);
    return m_mapTesting.size();
}

int CTesting::RegisterScriptClass(HVM vm) {
    static const ScriptClassPtr s_pClass =
        CScriptClassBinder("testing")
            .Method("testingAfterUpdateVar",
                    [](struScriptCall& call) {
                        const CScriptValue& list = ScriptArgArray(call, 0);
                        return CScriptValue(g_pTesting ? g_pTesting->TestingAfterUpdateVar(list) : -1);
                    })
            .Build();
    return BindScriptClass(vm, s_pClass);
}

int CTesting::BussDataProc(const std::wstring& strReply) {
    (void)strReply;
    return 0;
}
