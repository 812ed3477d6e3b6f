// CHealthResourcesDeviceReader: one device module's readings, taken on a
// thread of their own so that a slow device never stalls the health watch.
//
// A module call can take seconds (a plugged but silent pedometer retries its
// block reads for about 6 s per request). The watch hands each due reading of
// a module to that module's reader, which takes them one after another in
// hand-over order. The watch waits only briefly, and only for a reading that
// found the reader idle: a quick module's reading is applied within the pass,
// in element order, as before; a slow module's readings wait their turn and
// are applied by the reader as they arrive, none lost and none asked twice
// (a reading still waiting is not handed over again).
//
// Threads and locks: m_pState->cs guards the queue; the module call and the
// application of its answer run on the reader's thread with no lock held.
// The thread waits for work through the program's clock and ends with the
// run state 4 or the reader's destruction. The state is shared with the
// thread, so a thread that outlives its reader (a module call still running
// at the end) never touches freed memory, and it applies nothing once the
// reader is gone.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

struct struHealthElementW;

// One reading of one element: what to ask, and the module's answer.
struct struDeviceReading {
    std::shared_ptr<struHealthElementW> pElement;
    std::wstring strID;
    char cMode = 0;   // '1' the latest reading (display poll), '2' the average (record poll)
    int nResult = -1; // 0 when the module answered a value
    std::wstring strValue;
    std::wstring strTime;
};

class CHealthResourcesDeviceReader {
public:
    // Asks the module for a reading (fills nResult, strValue, strTime).
    using ReadFunc = std::function<void(struDeviceReading&)>;
    // Shows or records an answered reading.
    using ApplyFunc = std::function<void(const struDeviceReading&)>;

    CHealthResourcesDeviceReader(ReadFunc read, ApplyFunc apply);
    ~CHealthResourcesDeviceReader();
    CHealthResourcesDeviceReader(const CHealthResourcesDeviceReader&) = delete;
    CHealthResourcesDeviceReader& operator=(const CHealthResourcesDeviceReader&) = delete;

    enum HandOver {
        HANDED_TO_IDLE,       // the reader starts on it at once
        HANDED_BEHIND_OTHERS, // it waits behind the readings handed over before
        ALREADY_WAITING,      // the same element and mode wait already: not handed again
        NOT_HANDED,           // the reader's thread could not start or has ended
    };
    HandOver Start(const struDeviceReading& reading);
    // Waits through the clock until no reading waits or runs, at most ms;
    // true when the reader is idle.
    bool WaitIdle(DWORD ms);
    // True while a reading waits or runs.
    bool IsBusy() const;

    struct struState;

private:
    std::shared_ptr<struState> m_pState;
    HANDLE m_hThread = nullptr;
};
