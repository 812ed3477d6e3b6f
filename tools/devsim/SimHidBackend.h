// CSimHidBackend: simulated USB HID devices behind the HID backend seam, for
// tests and the device simulator. Each device interface has a path, vendor
// and product id and report lengths; it can be plugged and unplugged, holds a
// queue of input reports, answers output reports through a responder, and
// injects faults. Waits run in slices on the clock given at construction (the
// clock in use, GetClock(), when none is given), so time-outs pass on a
// virtual clock without real waiting. A module DLL with its own clock hands
// its clock over, since the waits run on the DLL's threads.
//
// Threads: every method may be called from any thread; one lock guards the
// devices and handles. Responders are called without the lock held, so they
// may queue reports.
#pragma once

#include "core/Clock.h"
#include "modules/shared/HidBackend.h"

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

// Faults a device injects until they are cleared.
struct struSimFaults {
    bool bOpenFails = false;            // the interface cannot be opened
    bool bAttributesFail = false;       // its attributes cannot be read
    bool bReadStartFails = false;       // a read fails at once
    bool bReadNeverCompletes = false;   // a read stays pending (ends by its time-out)
    bool bReadErrorCompletion = false;  // a read completes with an error
    bool bWriteStartFails = false;      // a write fails at once
    bool bWriteNeverCompletes = false;  // a write stays pending
    bool bWriteErrorCompletion = false; // a write completes with an error
    bool bUnplugDuringRead = false;     // the device goes away while a read waits
    int nReadBytes = -1;                // >= 0: a completed read reports this byte count
};

class CSimHidBackend : public CHidBackend {
public:
    // Called with each output report the device receives (report id first).
    typedef std::function<void(const std::vector<BYTE>& report)> Responder;

    explicit CSimHidBackend(CClock* pClock = nullptr) : m_pClock(pClock) {}

    // Adds a present device interface; answers its number.
    int AddDevice(const std::wstring& strPath, int nVendorID, int nProductID, int nInputLength,
                  int nOutputLength);
    // Plugging back in keeps the device's path and ids; unplugging ends its
    // pending transfers with an error and its handles stop working.
    void Plug(int nDevice);
    void Unplug(int nDevice);
    // Queues an input report from its payload (after the id byte); cut or
    // zero-padded to the device's report length.
    void QueueInput(int nDevice, const std::vector<BYTE>& payload);
    void ClearInput(int nDevice);
    void SetResponder(int nDevice, Responder responder);
    void SetFaults(int nDevice, const struSimFaults& faults);

    size_t PendingInput(int nDevice);
    // Output reports the device received, report id first.
    std::vector<std::vector<BYTE>> TakeWrites(int nDevice);
    int OpenHandleCount();
    int OpenCount(int nDevice);
    int CancelCount();

    std::vector<std::wstring> ListInterfaces() override;
    HANDLE OpenInterface(const std::wstring& strPath, DWORD dwAccess) override;
    void CloseInterface(HANDLE hDevice) override;
    bool GetAttributes(HANDLE hDevice, USHORT* pVendorID, USHORT* pProductID) override;
    bool GetReportLengths(HANDLE hDevice, USHORT* pInputLength, USHORT* pOutputLength) override;
    EHidIo StartRead(HANDLE hRead, BYTE* pBuffer, DWORD n, OVERLAPPED* pOverlapped) override;
    EHidIo StartWrite(HANDLE hWrite, const BYTE* pBuffer, DWORD n, OVERLAPPED* pOverlapped) override;
    EHidIo WaitTransfer(HANDLE hFile, OVERLAPPED* pOverlapped, DWORD nTimeoutMs, DWORD* pBytes) override;
    bool CancelTransfer(HANDLE hFile, OVERLAPPED* pOverlapped) override;

private:
    struct struDevice {
        std::wstring strPath;
        int nVendorID, nProductID, nInputLength, nOutputLength;
        bool bPresent = true;
        unsigned nGeneration = 0; // handles of an earlier plug-in stop working
        std::deque<std::vector<BYTE>> input;
        Responder responder;
        struSimFaults faults;
        std::vector<std::vector<BYTE>> writes;
        int nOpens = 0;
    };
    struct struHandle {
        int nDevice;
        unsigned nGeneration;
        DWORD dwAccess;
        bool bPending = false;
        bool bRead = false;
        BYTE* pBuffer = nullptr;
        DWORD nLength = 0;
        std::vector<BYTE> writeData;
    };
    enum EStep { STEP_WAIT, STEP_DONE, STEP_FAILED };

    struHandle* FindHandle(HANDLE h);
    struDevice* LiveDevice(const struHandle& handle);
    EStep StepTransfer(HANDLE hFile, DWORD* pBytes, std::vector<BYTE>* pWritten, Responder* pResponder);
    EHidIo StartTransfer(HANDLE hFile, bool bRead, BYTE* pBuffer, const BYTE* pData, DWORD n);

    CClock* Clock() { return m_pClock ? m_pClock : GetClock(); }

    CClock* const m_pClock;
    std::mutex m_lock;
    std::vector<struDevice> m_devices;
    std::map<HANDLE, struHandle> m_handles;
    uintptr_t m_nNextHandle = 0x5000;
    int m_nCancels = 0;
};
