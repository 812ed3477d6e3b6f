// CHIDClass: one USB HID device of a device module, found by vendor and
// product id among the present HID interfaces, opened for overlapped reading
// and writing, and used report by report under a time-out.
//
// Threads: only OpenDevice takes the object's lock. ReadReport, WriteReport and
// CloseHandles take none; each module keeps its exchanges apart with its own
// module lock, so at most one transfer is outstanding per handle.
//
// Every failed or timed-out transfer closes all handles and clears the found
// mark; the next exchange starts with OpenDevice again. A transfer that is
// cancelled is waited for before its buffer is used again, and one that does
// not end in time is abandoned with its buffer rather than reused.
#pragma once

#include "modules/shared/HidBackend.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// One direction's overlapped structure with its event and its report buffer,
// exactly one report long. Freed only when no transfer can still write to it.
struct struHidTransfer {
    OVERLAPPED overlapped;
    std::vector<BYTE> buffer;

    struHidTransfer();
    ~struHidTransfer();
    struHidTransfer(const struHidTransfer&) = delete;
    struHidTransfer& operator=(const struHidTransfer&) = delete;
};

class CHIDClass {
public:
    CHIDClass(int nProductID, int nVendorID);
    virtual ~CHIDClass();
    CHIDClass(const CHIDClass&) = delete;
    CHIDClass& operator=(const CHIDClass&) = delete;

    // Looks the device up again and opens it. True when found and open; the
    // first usable interface with both ids wins.
    bool OpenDevice();
    // Sends one output report: report id 0, then min(n, output length - 1)
    // payload bytes, zero-filled. 1 written, 0 failed.
    int WriteReport(const BYTE* pBytes, int n, DWORD nTimeoutMs);
    // Receives one input report and copies its payload (after the id byte) to
    // pDest, zero-filling nSize bytes first. The number of bytes copied (at
    // least 1), or 0 on failure, when pDest is not to be used.
    int ReadReport(BYTE* pDest, int nSize, DWORD nTimeoutMs);
    // Closes the device, read and write handles that are open.
    void CloseHandles();

    bool IsFound() const { return m_bFound; }
    bool HasOpenHandle() const { return m_hDevice || m_hRead || m_hWrite; }
    int GetInputReportLength() const { return m_nInputLength; }
    int GetOutputReportLength() const { return m_nOutputLength; }

private:
    bool TryInterface(CHidBackend* pBackend, const std::wstring& strPath);
    bool GetCaps(CHidBackend* pBackend);
    bool OpenReadWrite(CHidBackend* pBackend, const std::wstring& strPath);
    bool FinishTransfer(HANDLE hFile, std::unique_ptr<struHidTransfer>& pTransfer, DWORD nTimeoutMs,
                        DWORD* pBytes);
    void Fail();

    int m_nVendorID;
    int m_nProductID;
    CHidBackend* m_pBackend = nullptr; // the backend the open handles belong to
    HANDLE m_hDevice = nullptr;
    HANDLE m_hRead = nullptr;
    HANDLE m_hWrite = nullptr;
    std::unique_ptr<struHidTransfer> m_pRead;
    std::unique_ptr<struHidTransfer> m_pWrite;
    int m_nInputLength = 0;
    int m_nOutputLength = 0;
    bool m_bFound = false;
    std::mutex m_lock;
};
