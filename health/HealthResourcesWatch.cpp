// The health watch thread: keeps the device-fed elements current.
//
// The thread first waits for the main frame (window, script engine, state
// not 0) and for the monitor page to set the load state "healthElement" to 1,
// then registers for device changes, checks which device sources are present
// and pushes the whole element list. After that, about every 500 ms, it makes
// two passes over the elements (WatchOnce): the display poll asks each due
// element's module for its latest reading and shows it (cache and page list
// only); the record poll asks for the average of the buffered readings and
// records it, and records -29999 for values older than their validity.
// Only an element with work in a pass (due with its source present, or
// expired) costs it a 1 ms pause; the pause between passes is one wait on a
// wake signal that StopWatch ends, so an idle watch wakes twice a second.
// Device modules are asked through one reader thread per module
// (HealthResourcesDeviceReader.h): a slow or silent device costs a pass at
// most one short wait, never its seconds of retries.
//
// Threads and locks: record fields are read as copies under the element lock
// and written through the store's own operations; module calls, recordings
// and page pushes run with no lock of this object held. Every sleep goes
// through the program's clock and every loop tests the run state, so the
// thread ends within one pause of shutdown and tests run it on virtual time.
#include "core/ThreadStart.h"
#include "health/HealthResources.h"

#include "core/Clock.h"
#include "core/Config.h"
#include "core/CxLog.h"
#include "core/DateTimeHelper.h"
#include "core/ProcessState.h"
#include "core/TextToInt.h"
#include "core/global.h"
#include "health/HealthLink.h"
#include "health/ModuleBinder.h"

#include <cstring>
#include <cwchar>
#include <string>

namespace {

enum {
    WAIT_STEP_MS = 500, // the wait for the main frame and the monitor page, at the pass rhythm
    PASS_PAUSE_MS = 500,
    ELEMENT_STEP_MS = 1,
    EXIT_PAUSE_MS = 500,
    // How long a pass waits for a module's reading before leaving it to the
    // module's reader: a quick module's value still lands within the pass,
    // and the three modules together stay well within one pause.
    READING_WAIT_MS = 50,
};

// The modes of a module request: the latest reading, the buffered average.
const char MODE_LATEST = '1';
const char MODE_AVERAGE = '2';

const wchar_t kHealthElementPage[] = L"healthElement";
const char kSourceTypeDevice[] = "3";
const char kSourceTypeComputer[] = "1";

bool Ending() {
    return g_nRunState == RUN_STATE_ENDING;
}

// Seconds since a tick, unsigned so that a wrapped tick does no harm.
uint64_t SecondsSince(uint64_t nTick) {
    return (GetClock()->Tick64() - nTick) / 1000;
}

// An element's period (seconds; 0 or less is off) has passed since its tick.
// Only a due element costs its pass the short pause that spaces out the
// module calls and writes; the idle elements are passed over at once.
bool IsDue(int nCycle, uint64_t nLastTick) {
    return nCycle > 0 && SecondsSince(nLastTick) >= static_cast<uint64_t>(nCycle);
}

// A value older than its validity (minutes); an unreadable time never expires.
bool IsExpired(const struHealthElementW& r) {
    SYSTEMTIME generated;
    int nMinutes = 0;
    return r.valueValidity > 0 && ParseDateTimeStr(WideToCodePage(r.valueGeneratedTime).c_str(), generated) &&
           DateDiffSysTime("minute", generated, GetClock()->LocalTime(), nMinutes) &&
           nMinutes > r.valueValidity;
}

// A source type that may deliver values now; null when missing or absent.
HealthElementSourceTypePtr PresentSourceType(int nSourceNo) {
    HealthElementSourceTypePtr p =
        g_pHealthElementSourceType ? g_pHealthElementSourceType->FindBySourceNo(nSourceNo) : nullptr;
    return p && p->sourceStatus == SOURCE_STATUS_PRESENT ? p : nullptr;
}

bool IsSourceType(const HealthElementSourceTypePtr& p, const char* szType) {
    return p->sourceType == std::wstring(szType, szType + strlen(szType));
}

// The room values the floating bar's surroundings panel shows.
bool IsRoomEnvironmentElement(const std::wstring& strID) {
    return strID == L"devAirQuality" || strID == L"devHumidity" || strID == L"devTemperature";
}

bool IsComputerElement(const std::wstring& strID) {
    return strID == L"computerUseSecond" || strID == L"mskbUseSecond" || strID == L"surfingInternetSecond";
}

} // namespace

bool CHealthResources::IsWatchReady() {
    if (!GetHealthLink()->IsMainFrameReady())
        return false;
    return g_Config.GetLoadPageState(kHealthElementPage) == 1;
}

DWORD WINAPI CHealthResources::RunHealthResourcesWatch(LPVOID pParam) {
    BeginThisThread(L"health watch");
    auto* pThis = static_cast<CHealthResources*>(pParam);
    while (!Ending() && !pThis->m_bStopWatch && !IsWatchReady())
        GetClock()->SleepMs(WAIT_STEP_MS);
    if (!Ending() && !pThis->m_bStopWatch)
        pThis->WatchStartup();
    pThis->m_bWatchRunning = 1;
    while (!Ending() && !pThis->m_bStopWatch && pThis->m_bWatchRunning) {
        pThis->WatchOnce();
        // One wait, not slices: StopWatch (also called at the program's end)
        // ends it at once, so an idle watch wakes only for its passes, once
        // per pass (a wake signal, not an event).
        GetClock()->WaitSignalMs(pThis->m_watchStop, PASS_PAUSE_MS);
    }
    HLOG(LOG_LEVEL_WARNING, L"CHealthResources::RunHealthResourcesWatch exit...");
    if (Ending())
        GetClock()->SleepMs(EXIT_PAUSE_MS);
    HLOG(LOG_LEVEL_WARNING, L"CHealthResources::RunHealthResourcesWatch exit.");
    return 0;
}

CHealthResources::~CHealthResources() {
    if (!StopWatch(kEndWaitMs))
        HLOG(LOG_LEVEL_ERROR, L"the watch thread did not end within %d ms", static_cast<int>(kEndWaitMs));
    // Real time on purpose: a test's virtual clock may no longer move.
    for (DWORD nWaited = 0; m_nDevDataThreads > 0 && nWaited < kEndWaitMs; nWaited += 10)
        Sleep(10);
    if (m_nDevDataThreads > 0)
        HLOG(LOG_LEVEL_ERROR, L"%d device-data threads still run", m_nDevDataThreads.load());
    if (m_hThread)
        CloseHandle(m_hThread);
}

bool CHealthResources::StopWatch(DWORD nTimeoutMs) {
    m_bStopWatch = true;
    m_watchStop.Set();
    return WaitWatchEnd(nTimeoutMs);
}

bool CHealthResources::WaitWatchEnd(DWORD nTimeoutMs) {
    HANDLE hThread;
    {
        std::lock_guard<std::mutex> lock(m_csStartWork);
        hThread = m_hThread;
    }
    return !hThread || WaitForSingleObject(hThread, nTimeoutMs) == WAIT_OBJECT_0;
}

void CHealthResources::WatchStartup() {
    RegisterUSBNotification();
    CheckDevSourceStatus();
    HLOG(LOG_LEVEL_MESSAGE, L"RunHealthResourcesWatch");
    RefashAllElementList(-1);
}

void CHealthResources::WatchOnce() {
    RefashDevElementValue();
    RecordDevElementValue();
}

int CHealthResources::RefashDevElementValue() {
    for (const HealthElementPtr& p : GetHealthElementList()) {
        if (Ending())
            break;
        std::wstring strID;
        int nSourceNo;
        {
            std::lock_guard<std::mutex> lock(m_csHealthElement);
            if (!IsDue(p->reDispCycle, p->lastDispTick))
                continue;
            p->lastDispTick = GetClock()->Tick64();
            strID = p->healthElementID;
            nSourceNo = p->sourceNo;
        }
        HealthElementSourceTypePtr pSource = PresentSourceType(nSourceNo);
        if (!pSource)
            continue;
        GetClock()->SleepMs(ELEMENT_STEP_MS);
        if (IsSourceType(pSource, kSourceTypeDevice)) {
            if (pSource->module && g_pModuleBinder)
                ReadDeviceElement(pSource->module, p, strID, MODE_LATEST);
        } else if (IsSourceType(pSource, kSourceTypeComputer)) {
            ShowComputerUseValue(p, strID);
        }
    }
    return 0;
}

int CHealthResources::RecordDevElementValue() {
    for (const HealthElementPtr& p : GetHealthElementList()) {
        if (Ending())
            break;
        struHealthElementW r;
        {
            std::lock_guard<std::mutex> lock(m_csHealthElement);
            r = *p;
        }
        // Expiry: a value older than its validity becomes "no data", recorded
        // with the current time so the next expiry is a whole period away.
        bool bPaced = IsExpired(r);
        if (bPaced) {
            GetClock()->SleepMs(ELEMENT_STEP_MS);
            SetHealthElementValueNo(r.healthElementID, NODATA_VALUE, RECORD_DATA, REFASH_DISP);
        }
        {
            std::lock_guard<std::mutex> lock(m_csHealthElement);
            if (!IsDue(p->changeCycle, p->lastRecordTick))
                continue;
            p->lastRecordTick = GetClock()->Tick64();
        }
        HealthElementSourceTypePtr pSource = PresentSourceType(r.sourceNo);
        if (!pSource)
            continue;
        if (!bPaced)
            GetClock()->SleepMs(ELEMENT_STEP_MS);
        if (IsSourceType(pSource, kSourceTypeDevice)) {
            if (pSource->module && g_pModuleBinder)
                ReadDeviceElement(pSource->module, p, r.healthElementID, MODE_AVERAGE);
        } else if (IsSourceType(pSource, kSourceTypeComputer)) {
            // Computer-use values are recorded by the computer-use monitor;
            // here they are only shown.
            ShowComputerUseValue(p, r.healthElementID);
        }
    }
    return 0;
}

// While the user is away the figures stand still: an unchanged value is
// neither formatted by the page nor pushed to it again.
void CHealthResources::ShowComputerUseValue(const HealthElementPtr& p, const std::wstring& strID) {
    int nSeconds = 0;
    if (!GetComputerUseValue(strID, nSeconds))
        return;
    {
        std::lock_guard<std::mutex> lock(m_csHealthElement);
        if (p->valueNo == nSeconds && !p->value.empty())
            return;
    }
    UpdateElementValue(p, nSeconds, FormatValueNo(p, nSeconds));
}

void CHealthResources::ReadDeviceElement(const void* pModule, const HealthElementPtr& pRecord,
                                         const std::wstring& strID, char cMode) {
    CHealthResourcesDeviceReader* pReader = DeviceReaderOf(pModule);
    if (!pReader)
        return;
    struDeviceReading reading;
    reading.pElement = pRecord;
    reading.strID = strID;
    reading.cMode = cMode;
    // Only a reading that found the module idle is waited for: behind a slow
    // one the pass would wait in vain.
    if (pReader->Start(reading) == CHealthResourcesDeviceReader::HANDED_TO_IDLE)
        pReader->WaitIdle(READING_WAIT_MS);
}

CHealthResourcesDeviceReader* CHealthResources::DeviceReaderOf(const void* pModule) {
    std::lock_guard<std::mutex> lock(m_csDeviceReader);
    std::unique_ptr<CHealthResourcesDeviceReader>& pReader = m_mapDeviceReader[pModule];
    if (!pReader)
        pReader = std::make_unique<CHealthResourcesDeviceReader>(
            [](struDeviceReading& r) {
                r.nResult = g_pModuleBinder
                                ? g_pModuleBinder->ReadModuleValue(r.strID, r.cMode, &r.strValue, &r.strTime)
                                : -1;
            },
            [this](const struDeviceReading& r) { ApplyDeviceReading(r); });
    return pReader.get();
}

// Only an answer of exactly 0 counts; a failed call leaves the element as it
// was until its next period.
void CHealthResources::ApplyDeviceReading(const struDeviceReading& reading) {
    if (reading.nResult != 0)
        return;
    int nDecLen;
    {
        std::lock_guard<std::mutex> lock(m_csHealthElement);
        nDecLen = reading.pElement->decLen;
    }
    int nValueNo = ValueToValueNo(nDecLen, reading.strValue);
    if (reading.cMode == MODE_AVERAGE) {
        RecordElementValueNo(reading.pElement, nValueNo, reading.strTime, true);
        return;
    }
    UpdateElementValue(reading.pElement, nValueNo, reading.strValue);
    if (IsRoomEnvironmentElement(reading.strID))
        GetHealthLink()->PostFloatUserEnvUserEnv();
}

bool CHealthResources::IsDeviceReadingUnderWay() {
    std::lock_guard<std::mutex> lock(m_csDeviceReader);
    for (const auto& entry : m_mapDeviceReader)
        if (entry.second->IsBusy())
            return true;
    return false;
}

int CHealthResources::ValueToValueNo(int nDecLen, const std::wstring& strValue) {
    if (nDecLen < 1)
        return TextToInt(strValue);
    if (nDecLen > MAX_DEC_LEN)
        nDecLen = MAX_DEC_LEN;
    double dValue = _wtof(strValue.c_str()) * IntPow(10, nDecLen);
    // Decimal texts are rarely exact in binary ("0.29" * 100 is 28.999...):
    // a nudge far below the last decimal keeps the truncation from losing a
    // whole unit, while extra digits of the text are still cut off.
    dValue += dValue < 0 ? -1e-6 : 1e-6;
    // Out-of-range texts (a damaged reading) must not overflow the cast.
    if (dValue >= 2147483647.0)
        return 2147483647;
    if (dValue <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(dValue);
}

bool CHealthResources::GetComputerUseValue(const std::wstring& strID, int& nSeconds) {
    if (!IsComputerElement(strID))
        return false;
    return GetHealthLink()->GetComputerUseSecond(strID, nSeconds);
}
