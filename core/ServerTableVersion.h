// CServerTableVersion: what each server-fed table keeps for the
// server exchange. The local version is the highest server record number
// the table has applied; every request asks the server for records beyond
// it, so it only ever moves up. The quest tick is when the table last asked
// (the heartbeat spaces requests by it).
//
// Threading: both values are atomics. The version moves on the send-queue
// thread as replies are applied and is read by the request builders; the
// tick is stamped by whichever thread sends a request.
#pragma once

#include <atomic>
#include <cstdint>

class CServerTableVersion {
public:
    // szOpListTable: the table's operation list, whose largest recNo is the
    // version stored in the user database. The text must outlive the object.
    explicit CServerTableVersion(const wchar_t* szOpListTable) : m_szOpListTable(szOpListTable) {}
    CServerTableVersion(const CServerTableVersion&) = delete;
    CServerTableVersion& operator=(const CServerTableVersion&) = delete;

    // The login loading step's part: the stored version, and a fresh quest tick.
    void LoadFromDB();
    // The largest recNo of the operation list, 0 when none.
    int ReadMaxRecNoFromDB() const;

    int GetLocalVersion() const { return m_nLocalVersion.load(); }
    // Moves the version up to nRecNo after a committed record; a lower
    // (older) number leaves it as it is.
    void RaiseLocalVersion(int nRecNo);
    // The server's own figure in a "nothing newer" reply, lower or not.
    void SetLocalVersion(int nVersion) { m_nLocalVersion = nVersion; }

    uint64_t GetLastQuestTick() const { return m_dwLastQuestTick.load(); }
    // Stamps the clock's tick now and answers it.
    uint64_t SetLastQuestTick();

private:
    const wchar_t* m_szOpListTable;
    std::atomic<int> m_nLocalVersion{0};
    std::atomic<uint64_t> m_dwLastQuestTick{0};
};
