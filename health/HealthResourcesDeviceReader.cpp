// The device reader's thread: one reading at a time; see
// HealthResourcesDeviceReader.h.
#include "health/HealthResourcesDeviceReader.h"

#include "core/Clock.h"
#include "core/CxLog.h"
#include "core/ProcessState.h"
#include "core/ThreadName.h"

#include <atomic>
#include <mutex>

namespace {

enum {
    WORK_WAIT_MS = 1000, // only to notice the run state's end; work sets the event
    END_WAIT_MS = 10000, // longer than any module call (a silent pedometer's is about 6.3 s)
};

} // namespace

struct CHealthResourcesDeviceReader::struState {
    ReadFunc read;
    ApplyFunc apply;
    std::mutex cs;
    bool bBusy = false;
    bool bPending = false;
    struDeviceReading pending;
    std::atomic<bool> bStop{false};
    HANDLE hWork = CreateEventW(nullptr, FALSE, FALSE, nullptr); // a reading was handed over
    HANDLE hIdle = CreateEventW(nullptr, TRUE, TRUE, nullptr);   // set while no reading is under way

    ~struState() {
        if (hWork)
            CloseHandle(hWork);
        if (hIdle)
            CloseHandle(hIdle);
    }

    // The thread's step: takes the reading handed over, if any, asks the
    // module and applies the answer; true when a reading ran.
    bool ReadOnce() {
        struDeviceReading reading;
        {
            std::lock_guard<std::mutex> lock(cs);
            if (!bPending)
                return false;
            reading = std::move(pending);
            bPending = false;
        }
        read(reading);
        if (!bStop)
            apply(reading);
        std::lock_guard<std::mutex> lock(cs);
        bBusy = false;
        SetEvent(hIdle);
        return true;
    }
};

namespace {

DWORD WINAPI DeviceReaderThread(LPVOID pParam) {
    NameThisThread(L"device reader");
    std::unique_ptr<std::shared_ptr<CHealthResourcesDeviceReader::struState>> pHolder(
        static_cast<std::shared_ptr<CHealthResourcesDeviceReader::struState>*>(pParam));
    CHealthResourcesDeviceReader::struState& state = **pHolder;
    while (!state.bStop && g_nRunState != RUN_STATE_ENDING) {
        GetClock()->WaitMs(state.hWork, WORK_WAIT_MS);
        state.ReadOnce();
    }
    return 0;
}

} // namespace

CHealthResourcesDeviceReader::CHealthResourcesDeviceReader(ReadFunc read, ApplyFunc apply)
    : m_pState(std::make_shared<struState>()) {
    m_pState->read = std::move(read);
    m_pState->apply = std::move(apply);
    if (!m_pState->hWork || !m_pState->hIdle)
        return;
    auto* pHolder = new (std::nothrow) std::shared_ptr<struState>(m_pState);
    if (pHolder)
        m_hThread = CreateThread(nullptr, 0, DeviceReaderThread, pHolder, 0, nullptr);
    if (!m_hThread) {
        delete pHolder;
        HLOG(LOG_LEVEL_ERROR, L"CreateThread DeviceReaderThread fail!!!");
    }
}

CHealthResourcesDeviceReader::~CHealthResourcesDeviceReader() {
    if (!m_hThread)
        return;
    m_pState->bStop = true;
    SetEvent(m_pState->hWork);
    // Real time on purpose: a test's virtual clock may no longer move.
    if (WaitForSingleObject(m_hThread, END_WAIT_MS) != WAIT_OBJECT_0)
        HLOG(LOG_LEVEL_WARNING, L"device reader still in a module call at its end; its answer is dropped");
    CloseHandle(m_hThread);
}

bool CHealthResourcesDeviceReader::Start(const struDeviceReading& reading) {
    // A thread that ended with the run state takes no more work.
    if (!m_hThread || WaitForSingleObject(m_hThread, 0) == WAIT_OBJECT_0)
        return false;
    std::lock_guard<std::mutex> lock(m_pState->cs);
    if (m_pState->bBusy)
        return false;
    m_pState->bBusy = true;
    m_pState->pending = reading;
    m_pState->bPending = true;
    ResetEvent(m_pState->hIdle);
    SetEvent(m_pState->hWork);
    return true;
}

bool CHealthResourcesDeviceReader::WaitIdle(DWORD ms) {
    return GetClock()->WaitMs(m_pState->hIdle, ms) == WAIT_OBJECT_0;
}

bool CHealthResourcesDeviceReader::IsBusy() const {
    std::lock_guard<std::mutex> lock(m_pState->cs);
    return m_pState->bBusy;
}
