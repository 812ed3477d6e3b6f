// The computer-use monitor: its thread, the samples, the crediting of work,
// the day's recording, the day change and the server's reply; see
// UserOperation.h. The catalogue and the day's restore are in
// UserOperationCatalogue.cpp, the script class in UserOperationScript.cpp.
#include "reminders/UserOperation.h"

#include "core/Clock.h"
#include "core/CxLog.h"
#include "core/DateTimeHelper.h"
#include "core/MyDatabase.h"
#include "core/ProcessState.h"
#include "core/TextToInt.h"
#include "core/ThreadStart.h"
#include "core/global.h"
#include "engine/ScriptValue.h"
#include "reminders/UserInputProbe.h"
#include "reminders/UserOpDataColumns.h"
#include "reminders/UserOpLink.h"

#include <algorithm>
#include <new>

CUserOperation* g_pUserOperation = nullptr;

namespace {

// The wait for the main frame and its monitor page looks again every
// READY_WAIT_MS on the stop event: a program whose monitor page is never
// shown keeps the thread waiting all day, which must cost next to nothing.
enum { READY_WAIT_MS = 500, CYCLE_PAUSE_MS = 10, NO_INPUT_PAUSE_MS = 50, EXIT_PAUSE_MS = 500 };

// Result code, period and application list of the 4241 reply.
enum { REPLY_FIELD_RESULT = 1, REPLY_FIELD_PERIOD = 5, REPLY_FIELD_APP_LIST = 7 };

bool Ending() {
    return g_nRunState.load() == RUN_STATE_ENDING;
}

// a per 100 b, rounded halves up, 0 for b below 1 and never above 100.
int RatePercent(int a, int b) {
    if (b < 1 || a < 0)
        return 0;
    long long n = (static_cast<long long>(a) * 100 + b / 2) / b;
    return n > 100 ? 100 : static_cast<int>(n);
}

const wchar_t kSelectDayRow[] = L"select recDate,syncNo from tUserOpData where userNo=? and recDate=?;";

const std::wstring& InsertDaySQL() {
    static const std::wstring s_sql =
        L"insert into tUserOpData (" + UserOpDataColumns().NameList(USEROP_COLUMN_UPLOAD) +
        L",modifyTime) values (" + UserOpDataColumns().Placeholders(USEROP_COLUMN_UPLOAD) +
        L",datetime('now','localtime'));";
    return s_sql;
}

const std::wstring& UpdateDaySQL() {
    static const std::wstring s_sql = L"update tUserOpData set " +
                                      UserOpDataColumns().Assignments(COLUMN_UPDATE) +
                                      L"modifyTime=datetime('now','localtime') where userNo=? and recDate=?;";
    return s_sql;
}

CScriptValue ElementItem(const wchar_t* szID, int nValueNo) {
    CScriptValue item = CScriptValue::MakeMap();
    item.SetItem(L"healthElementID", CScriptValue(szID));
    item.SetItem(L"valueNo", CScriptValue(nValueNo));
    item.SetItem(L"value", CScriptValue(GetUserOpLink()->FormatElementValue(szID, nValueNo)));
    item.SetItem(L"recordDataList", CScriptValue(0));
    return item;
}

} // namespace

CUserOperation::CUserOperation() : m_nClockTick(GetClock()->Tick64()), m_nToday(GetCurDateInt()) {
    m_UserOpData.recDate = m_nToday.load();
}

CUserOperation::~CUserOperation() {
    StopWork(2 * kWaitTimeMs);
    if (m_hThread)
        CloseHandle(m_hThread);
    if (m_hStopEvent)
        CloseHandle(m_hStopEvent);
}

// ---------------------------------------------------------------- start and stop

int CUserOperation::StartWork() {
    std::lock_guard<std::mutex> start(m_csStart);
    ReadAppTypeFromDB();
    ResetUserOp();
    ReadLastUserOperation();
    if (m_hThread)
        return 0;
    // Without the module-name routine every sample reads as a process that
    // cannot be opened: nothing is credited.
    if (!GetUserInputProbe()->Bind())
        HLOG(LOG_LEVEL_WARNING, L"GetModuleFileNameExW not found");
    m_hStopEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!m_hStopEvent) {
        HLOG(LOG_LEVEL_ERROR, L"CreateEvent fail!!!");
        return -1;
    }
    m_bStop = false;
    m_hThread = CreateThread(nullptr, 0, &CUserOperation::WorkThread, this, 0, nullptr);
    if (!m_hThread) {
        HLOG(LOG_LEVEL_ERROR, L"CreateThread fail!!!");
        return -2;
    }
    return 0;
}

bool CUserOperation::StopWork(DWORD nWaitMs) {
    m_bStop = true;
    HANDLE hThread;
    {
        std::lock_guard<std::mutex> start(m_csStart);
        if (m_hStopEvent)
            SetEvent(m_hStopEvent);
        hThread = m_hThread;
    }
    return !hThread || WaitForSingleObject(hThread, nWaitMs) == WAIT_OBJECT_0;
}

DWORD WINAPI CUserOperation::WorkThread(LPVOID pParam) {
    BeginThisThread(L"userop");
    auto* pThis = static_cast<CUserOperation*>(pParam);
    while (!Ending() && !pThis->m_bStop && !GetUserOpLink()->IsWorkReady())
        if (GetClock()->WaitMs(pThis->m_hStopEvent, READY_WAIT_MS) == WAIT_OBJECT_0)
            return 0;
    pThis->m_nLastDayCheckTick = 0;
    while (!Ending() && !pThis->m_bStop) {
        // The sample's wait is the pause between samples: only a failed
        // wait, which would otherwise come round at once, pauses again.
        DWORD nWait = GetClock()->WaitMs(pThis->m_hStopEvent, pThis->m_dwWaitTime);
        if (nWait == WAIT_OBJECT_0)
            return 0;
        if (nWait == WAIT_TIMEOUT)
            pThis->WorkOnce();
        else
            GetClock()->SleepMs(CYCLE_PAUSE_MS);
    }
    HLOG(LOG_LEVEL_WARNING, L"CUserOperation::WorkThread exit...");
    if (Ending())
        GetClock()->SleepMs(EXIT_PAUSE_MS);
    HLOG(LOG_LEVEL_WARNING, L"CUserOperation::WorkThread exit.");
    return 0;
}

// ---------------------------------------------------------------- sampling

void CUserOperation::WorkOnce() {
    TickClock();
    uint64_t nInput = 0;
    if (!GetUserInputProbe()->GetLastInputTick(nInput)) {
        GetClock()->SleepMs(NO_INPUT_PAUSE_MS);
        return;
    }
    uint64_t nLast;
    {
        std::lock_guard<std::mutex> lock(m_cs);
        nLast = m_nLastInputTime;
    }
    if (nInput - nLast > kMinInputStepMs) {
        ProcData(nInput);
        std::lock_guard<std::mutex> lock(m_cs);
        m_nLastInputTime = nInput;
    }
    CheckDay();
}

void CUserOperation::TickClock() {
    std::lock_guard<std::mutex> lock(m_cs);
    AdvanceClockLocked(GetClock()->Tick64());
}

void CUserOperation::AdvanceClockLocked(uint64_t nNow) {
    if (nNow < m_nClockTick) {
        m_nClockTick = nNow;
        return;
    }
    uint64_t nElapsed = nNow - m_nClockTick;
    if (nElapsed <= m_dwMaxIdleTime)
        m_nClockRunMs += nElapsed;
    m_nClockTick = nNow;
}

int CUserOperation::ProcData(uint64_t nInputTick) {
    std::wstring strPath;
    eForegroundProgram eFound = GetUserInputProbe()->GetForegroundProgram(strPath);
    if (eFound == FOREGROUND_NO_WINDOW) {
        HLOG(LOG_LEVEL_MESSAGE, L"GetForegroundWindow == NULL");
        return 0;
    }
    if (eFound != FOREGROUND_OK) {
        HLOG(LOG_LEVEL_MESSAGE, L"OpenProcess return NULL");
        return 0;
    }
    std::wstring strCredited;
    uint64_t nGap = 0;
    bool bChartEmpty;
    {
        std::lock_guard<std::mutex> lock(m_cs);
        if (m_nLastInputTime != 0) {
            nGap = nInputTick - m_nLastInputTime;
            strCredited = m_strLastProgram;
        }
        m_nLastInputTime = nInputTick;
        m_strLastProgram = strPath;
        bChartEmpty = m_strUserOpGraphData.empty();
    }
    // The first input sets the reference; a gap longer than the idle limit
    // (or a clock that went back) is idle time.
    if (nGap == 0 || nGap > m_dwMaxIdleTime || strCredited.empty())
        return 0;
    ProcessUserTimeAdd(strCredited, nGap);
    if (bChartEmpty)
        MakeUserOpGraphData();
    return 0;
}

int CUserOperation::ProcessUserTimeAdd(std::wstring strPath, uint64_t nMs) {
    LowerPathAtoZ(strPath);
    std::wstring strFolder, strFileName = strPath;
    SplitAppPath(strPath, strFolder, strFileName);
    bool bKnown;
    {
        std::lock_guard<std::mutex> lock(m_cs);
        bKnown = m_mapProcessInfo.count(strPath) > 0;
    }
    // A program new today is classified before the lock is taken (a read of its own).
    int nNewType = bKnown ? APP_TYPE_OTHER : GetAppTypeByAppFile(strFileName);

    std::lock_guard<std::mutex> lock(m_cs);
    AdvanceClockLocked(GetClock()->Tick64());
    m_dwComputerUseMs = static_cast<uint64_t>(m_UserOpData.baseComputerUseSecond) * 1000 + m_nClockRunMs;
    m_dwMskbUseMs = std::min(m_dwMskbUseMs + nMs, m_dwComputerUseMs);
    PROCESSINFO* pInfo = nullptr;
    try {
        auto it = m_mapProcessInfo.find(strPath);
        if (it == m_mapProcessInfo.end()) {
            PROCESSINFO info;
            info.fullName = strPath;
            info.fileName = strFileName;
            info.appType = nNewType;
            it = m_mapProcessInfo.emplace(strPath, info).first;
        }
        pInfo = &it->second;
    } catch (const std::bad_alloc&) {
        HLOG(LOG_LEVEL_ERROR, L"new PROCESSINFO fail!!!");
        return -1;
    }
    pInfo->useMs += nMs;
    if (pInfo->appType == APP_TYPE_BROWSER)
        m_nBrowerUseMs = std::min(m_nBrowerUseMs + nMs, m_dwMskbUseMs);
    UpdateFiguresLocked();
    std::vector<const PROCESSINFO*> ranking;
    CalcAppTypeUse(&ranking);
    FillTopSixLocked(ranking);
    return 0;
}

void CUserOperation::UpdateFiguresLocked() {
    m_nBrowerUseMs = std::min(m_nBrowerUseMs, m_dwMskbUseMs);
    m_UserOpData.computerUseSecond = UserOpSeconds(m_dwComputerUseMs);
    m_UserOpData.mskbUseSecond = UserOpSeconds(m_dwMskbUseMs);
    m_UserOpData.browerUseSecond = UserOpSeconds(m_nBrowerUseMs);
    m_nMskbOpRate = RatePercent(m_UserOpData.mskbUseSecond, m_UserOpData.computerUseSecond);
    m_nBrowerUseRate = RatePercent(m_UserOpData.browerUseSecond, m_UserOpData.mskbUseSecond);
}

void CUserOperation::ResetUserOp() {
    int nUserNo = GetUserOpLink()->GetLoginUserNo();
    std::lock_guard<std::mutex> lock(m_cs);
    ResetLocked();
    m_UserOpData.userNo = nUserNo;
}

void CUserOperation::ResetLocked() {
    m_mapAppTypeUse.clear();
    m_mapProcessInfo.clear();
    m_nLastInputTime = 0;
    m_nClockTick = GetClock()->Tick64();
    m_nClockRunMs = 0;
    m_dwComputerUseMs = m_dwMskbUseMs = m_nBrowerUseMs = 0;
    m_UserOpData = struUserOpData();
    m_UserOpData.recDate = m_nToday.load();
    m_nMskbOpRate = m_nBrowerUseRate = 0;
}

// ---------------------------------------------------------------- the day

void CUserOperation::CheckDay() {
    uint64_t nNow = GetClock()->Tick64();
    if ((nNow - m_nLastDayCheckTick) / 1000 <= kDayCheckSeconds)
        return;
    int nDate = GetCurDateInt();
    if (nDate != m_nToday.load())
        RecordOrChangeDay(nDate, true);
    GetUserOpLink()->PostFloatUserOpInfo();
    m_nLastDayCheckTick = nNow;
}

int CUserOperation::RecordUserOpertion() {
    return RecordOrChangeDay(GetCurDateInt(), false);
}

// The row is written under the record lock; what follows a written row (the
// health engine, whose value texts may wait for the main frame's page, the
// chart and the upload) runs after it is released, so the timer on the
// main frame's thread never waits for a page call it would have to serve.
int CUserOperation::RecordOrChangeDay(int nDate, bool bOnlyOnNewDate) {
    struDayWrite written;
    bool bNewDay;
    {
        std::lock_guard<std::mutex> record(m_csRecord);
        // The timer's recording and the thread's check may both see the new date: one changes the day.
        bNewDay = nDate != m_nToday.load();
        if (!bNewDay && bOnlyOnNewDate)
            return 0;
        RecordDayLocked(written);
        if (bNewDay) {
            // The ended day is written under its own date once, then the new
            // day starts empty or at its stored figures (a restart on the same day).
            m_nToday = nDate;
            ResetUserOp();
            ReadLastUserOperation();
        }
    }
    if (written.nResult == 1)
        HandOnDay(written);
    if (bNewDay)
        GetUserOpLink()->RefashAgeValue();
    return written.nResult;
}

void CUserOperation::RecordDayLocked(struDayWrite& written) {
    struUserOpData& data = written.data;
    {
        std::lock_guard<std::mutex> lock(m_cs);
        if (m_UserOpData.userNo < 0) {
            int nLogin = GetUserOpLink()->GetLoginUserNo();
            if (nLogin > 0)
                m_UserOpData.userNo = nLogin;
        }
        data = m_UserOpData;
        written.nMskbOpRate = m_nMskbOpRate;
    }
    written.nResult = -1;
    if (data.userNo < 0 || !g_pMyDatabase)
        return;
    SQLResultTable table;
    int nRead = g_pMyDatabase->SelectTableWithReturn(kSelectDayRow, table, {data.userNo, data.recDate});
    if (nRead < 0) {
        HLOG(LOG_LEVEL_ERROR, L"执行失败[%ls]", kSelectDayRow);
        written.nResult = nRead;
        return;
    }
    bool bExists = !table.empty() && table[0].size() >= 2;
    data.syncNo = bExists ? TextToInt(table[0][1]) + 1 : 1;
    std::wstring strSQL = bExists ? UpdateDaySQL() : InsertDaySQL();
    SQLParams params = bExists ? UserOpDataColumns().Params(data, COLUMN_UPDATE)
                               : UserOpDataColumns().Params(data, USEROP_COLUMN_UPLOAD);
    if (bExists) {
        params.push_back(data.userNo);
        params.push_back(data.recDate);
    }
    GetClock()->SleepMs(1);
    written.nResult = g_pMyDatabase->ExecuteSQLCommandWithReturn(strSQL, params);
    if (written.nResult < 0) {
        HLOG(LOG_LEVEL_WARNING, L"CUserOperation::RecordUserOpertion:ExecuteSQLCommandWithReturn");
        return;
    }
    if (written.nResult != 1) {
        HLOG(LOG_LEVEL_WARNING, L"CUserOperation::RecordUserOpertion: %d rows for %d", written.nResult,
             data.recDate);
        return;
    }
    std::lock_guard<std::mutex> lock(m_cs);
    if (m_UserOpData.recDate == data.recDate)
        m_UserOpData.syncNo = data.syncNo;
}

void CUserOperation::HandOnDay(const struDayWrite& written) {
    HandDayToHealth(written.data, written.nMskbOpRate);
    MakeUserOpGraphData();
    GetUserOpLink()->UploadUserOpData(written.data);
}

void CUserOperation::HandDayToHealth(const struUserOpData& data, int nMskbOpRate) {
    CScriptValue list = CScriptValue::MakeArray();
    list.Append(ElementItem(L"computerUseSecond", data.computerUseSecond));
    list.Append(ElementItem(L"mskbUseSecond", data.mskbUseSecond));
    list.Append(ElementItem(L"surfingInternetSecond", data.browerUseSecond));
    list.Append(ElementItem(L"mskbOpRate", nMskbOpRate));
    GetUserOpLink()->RecordElementValues(list);
}

// ---------------------------------------------------------------- server reply

int CUserOperation::BussDataProc(const std::wstring& strReply) {
    int nResult = TextToInt(GetValue(strReply, REPLY_FIELD_RESULT, FIELD_SEPARATOR));
    if (nResult < 0)
        return nResult;
    int nPeriod = TextToInt(GetValue(strReply, REPLY_FIELD_PERIOD, FIELD_SEPARATOR));
    nPeriod = std::max<int>(kMinRecordPeriodSeconds, std::min<int>(nPeriod, kMaxRecordPeriodSeconds));
    if (nPeriod * 1000 != m_nRecordPeriod.load()) {
        m_nRecordPeriod = nPeriod * 1000;
        GetUserOpLink()->ResetRecordTimer();
    }
    // The list is taken whole: a path may be longer than a field's usual limit.
    ApplyAppList(
        GetValue(strReply, REPLY_FIELD_APP_LIST, FIELD_SEPARATOR, static_cast<int>(strReply.size()) + 1));
    return 0;
}

// ---------------------------------------------------------------- figures

bool CUserOperation::GetUseSecondByName(const wchar_t* szName, int& nSeconds) {
    if (!szName)
        return false;
    std::wstring strName(szName);
    std::lock_guard<std::mutex> lock(m_cs);
    if (strName == L"computerUseSecond")
        nSeconds = m_UserOpData.computerUseSecond;
    else if (strName == L"mskbUseSecond")
        nSeconds = m_UserOpData.mskbUseSecond;
    else if (strName == L"surfingInternetSecond")
        nSeconds = m_UserOpData.browerUseSecond;
    else
        return false;
    return true;
}

struUserOpFigures CUserOperation::GetUserOpFigures() {
    std::lock_guard<std::mutex> lock(m_cs);
    struUserOpFigures figures;
    figures.computerUseSecond = m_UserOpData.computerUseSecond;
    figures.mskbUseSecond = m_UserOpData.mskbUseSecond;
    figures.browerUseSecond = m_UserOpData.browerUseSecond;
    figures.mskbOpRate = m_nMskbOpRate;
    figures.browerUseRate = m_nBrowerUseRate;
    return figures;
}

struUserOpData CUserOperation::GetUserOpData() {
    std::lock_guard<std::mutex> lock(m_cs);
    return m_UserOpData;
}

std::wstring CUserOperation::GetLastUserOpGraphData() {
    std::lock_guard<std::mutex> lock(m_cs);
    return m_strUserOpGraphData;
}

std::vector<PROCESSINFO> CUserOperation::GetProcessInfo() {
    std::lock_guard<std::mutex> lock(m_cs);
    std::vector<PROCESSINFO> list;
    for (const auto& entry : m_mapProcessInfo)
        list.push_back(entry.second);
    return list;
}

std::vector<struAppTypeUse> CUserOperation::GetAppTypeUse() {
    std::lock_guard<std::mutex> lock(m_cs);
    std::vector<struAppTypeUse> list;
    for (const auto& entry : m_mapAppTypeUse)
        list.push_back(entry.second);
    return list;
}

std::vector<struAppType> CUserOperation::GetAppTypes() {
    std::lock_guard<std::mutex> lock(m_cs);
    std::vector<struAppType> list;
    for (const auto& entry : m_mapAppType)
        list.push_back(entry.second);
    return list;
}
