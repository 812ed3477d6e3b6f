// The device reader's thread: its readings one after another; see
// HealthResourcesDeviceReader.h.
#include "health/HealthResourcesDeviceReader.h"

#include "core/Clock.h"
#include "core/CxLog.h"
#include "core/ProcessState.h"
#include "core/ThreadStart.h"

#include <atomic>
#include <deque>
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
    // Waiting readings in hand-over order; the front one is under way while bRunning.
    std::deque<struDeviceReading> queue;
    bool bRunning = false;
    std::atomic<bool> bStop{false};
    HANDLE hWork = CreateEventW(nullptr, FALSE, FALSE, nullptr); // a reading was handed over
    HANDLE hIdle = CreateEventW(nullptr, TRUE, TRUE, nullptr);   // set while no reading waits or runs

    ~struState() {
        if (hWork)
            CloseHandle(hWork);
        if (hIdle)
            CloseHandle(hIdle);
    }

    bool IsWaitingLocked(const struDeviceReading& reading) const {
        for (const struDeviceReading& r : queue)
            if (r.pElement == reading.pElement && r.cMode == reading.cMode)
                return true;
        return false;
    }

    // The thread's step: asks the module for the front reading, if any, and
    // applies the answer; true when a reading ran.
    bool ReadOnce() {
        struDeviceReading reading;
        {
            std::lock_guard<std::mutex> lock(cs);
            if (queue.empty())
                return false;
            reading = queue.front();
            bRunning = true;
        }
        read(reading);
        if (!bStop)
            apply(reading);
        std::lock_guard<std::mutex> lock(cs);
        queue.pop_front();
        bRunning = false;
        if (queue.empty())
            SetEvent(hIdle);
        return true;
    }
};

namespace {

DWORD WINAPI DeviceReaderThread(LPVOID pParam) {
    BeginThisThread(L"device reader");
    std::unique_ptr<std::shared_ptr<CHealthResourcesDeviceReader::struState>> pHolder(
        static_cast<std::shared_ptr<CHealthResourcesDeviceReader::struState>*>(pParam));
    CHealthResourcesDeviceReader::struState& state = **pHolder;
    while (!state.bStop && g_nRunState != RUN_STATE_ENDING) {
        GetClock()->WaitMs(state.hWork, WORK_WAIT_MS);
        while (!state.bStop && g_nRunState != RUN_STATE_ENDING && state.ReadOnce()) {
        }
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

CHealthResourcesDeviceReader::HandOver CHealthResourcesDeviceReader::Start(const struDeviceReading& reading) {
    // A thread that ended with the run state takes no more work.
    if (!m_hThread || WaitForSingleObject(m_hThread, 0) == WAIT_OBJECT_0)
        return NOT_HANDED;
    std::lock_guard<std::mutex> lock(m_pState->cs);
    if (m_pState->IsWaitingLocked(reading))
        return ALREADY_WAITING;
    bool bIdle = m_pState->queue.empty();
    m_pState->queue.push_back(reading);
    ResetEvent(m_pState->hIdle);
    SetEvent(m_pState->hWork);
    return bIdle ? HANDED_TO_IDLE : HANDED_BEHIND_OTHERS;
}

bool CHealthResourcesDeviceReader::WaitIdle(DWORD ms) {
    return GetClock()->WaitMs(m_pState->hIdle, ms) == WAIT_OBJECT_0;
}

bool CHealthResourcesDeviceReader::IsBusy() const {
    std::lock_guard<std::mutex> lock(m_pState->cs);
    return !m_pState->queue.empty();
}
