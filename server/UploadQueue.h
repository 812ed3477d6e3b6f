// CUploadQueue<R>: the upload queue of one kind of the user's own rows
// (user actions, health notes): the rows the server has not confirmed yet
// (syncFlag '0'), loaded at login and sent one at a time, lowest number
// first. Each acknowledgement of the kind (of a queued row or of a row a
// page sent live) marks its row and sends the next queued row.
//
// At most one queued row is in flight: the next is sent only once the one in
// flight was acknowledged, or its exchange ended without (then it is sent
// again by the next start). A repeated acknowledgement finds its row as the
// first one left it: it changes nothing and the drain goes on. The backlog
// starts with the first heartbeat reply after login, or with the first
// acknowledgement, whichever comes first.
//
// Threading: the loader runs on the login thread; acknowledgements, the
// heartbeat's start and the ends of exchanges on the send-queue thread; a
// page's local delete on its UI thread. m_csQueue guards the map and the
// in-flight number; no lock is held across a database statement or the
// request builder.
#pragma once

#include "core/CxLog.h"
#include "core/MyDatabase.h"
#include "core/RecordColumns.h"
#include "core/ServerRecord.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

// The uses of an upload record's columns beside RecordColumns.h's: the
// fields of its upload request.
enum : unsigned { COLUMN_UPLOAD = COLUMN_OWN_USE };

// What one kind of queue is: its table, its number column and member, its
// columns (COLUMN_TABLE the loaded ones, COLUMN_UPLOAD the request's), its
// log name, whether a delete ("2") acknowledgement deletes the row, and its
// request builder.
template <class R> struct struUploadQueueKind {
    const wchar_t* szTable;
    const wchar_t* szNumberColumn;
    int R::*pNumber;
    const CRecordColumns<R>& (*pfnColumns)();
    const wchar_t* szLogName;
    bool bDeleteOnDeleteAck;
    int (*pfnUpload)(const std::vector<std::wstring>& vecFields);
};

template <class R> class CUploadQueue {
public:
    explicit CUploadQueue(const struUploadQueueKind<R>& kind) : m_kind(kind) {}
    CUploadQueue(const CUploadQueue&) = delete;
    CUploadQueue& operator=(const CUploadQueue&) = delete;

    // The unconfirmed rows of the user into the queue (a known number is
    // refilled). 1, or 0 when the read failed (the rows read before stay).
    int Load(int nUserNo) {
        SQLResultTable table;
        std::wstring strSQL = L"select " + Columns().NameList(COLUMN_TABLE) + L" from " + m_kind.szTable +
                              L" where userNo=? and syncFlag='0' ;";
        int nRead = g_pMyDatabase ? g_pMyDatabase->SelectTableWithReturn(strSQL, table, {nUserNo}) : -1;
        std::lock_guard<std::mutex> lock(m_csQueue);
        for (const auto& row : table) {
            R record;
            Columns().ReadRow(record, row, COLUMN_TABLE);
            m_mapQueue[record.*m_kind.pNumber] = record;
        }
        m_nInFlight = kNone;
        m_bStarted = false;
        return nRead == 0 ? 1 : 0;
    }

    // Sends the first queued row unless one is in flight.
    void UpLoadNext() {
        R record;
        {
            std::lock_guard<std::mutex> lock(m_csQueue);
            if (m_nInFlight != kNone || m_mapQueue.empty())
                return;
            record = m_mapQueue.begin()->second;
            m_nInFlight = record.*m_kind.pNumber;
        }
        if (m_kind.pfnUpload(Columns().Texts(record, COLUMN_UPLOAD)) == 0)
            return;
        // Refused (offline): it stays first in the queue for the next start.
        EndInFlight(record.*m_kind.pNumber);
    }

    // The heartbeat's start of the backlog: the first one after login sends.
    void StartDrain() {
        {
            std::lock_guard<std::mutex> lock(m_csQueue);
            if (m_bStarted)
                return;
            m_bStarted = true;
        }
        UpLoadNext();
    }

    // The exchange of an upload of number nNumber ended (its reply, if any,
    // already handled): a row still in flight was not acknowledged.
    void UploadEnded(int nNumber) { EndInFlight(nNumber); }

    // Removes a number from the queue; nothing when it is not queued.
    void Remove(int nNumber) {
        std::lock_guard<std::mutex> lock(m_csQueue);
        m_mapQueue.erase(nNumber);
    }

    size_t Count() const {
        std::lock_guard<std::mutex> lock(m_csQueue);
        return m_mapQueue.size();
    }
    bool IsQueued(int nNumber) const {
        std::lock_guard<std::mutex> lock(m_csQueue);
        return m_mapQueue.count(nNumber) != 0;
    }

    // An acknowledgement: code, -, userNo, number, lastOpCode, syncNo. A
    // negative code is answered as it is and the queue waits. A statement
    // that changed another number of rows than 1 (and not because the row
    // already is as the acknowledgement asks) is logged and answered, and
    // the queue waits. Otherwise the number leaves the queue, the next row
    // is sent, and the answer is the changed-row count.
    int BussDataProc(const std::wstring& strReply) {
        std::vector<std::wstring> f = SplitServerRecord(strReply, 6);
        int nCode = TextToInt(f[0]);
        if (nCode < 0)
            return nCode;
        int nNumber = TextToInt(f[3]);
        bool bAlready = false;
        int nChanged = WriteAcknowledgement(f[4], TextToInt(f[2]), nNumber, TextToInt(f[5]), bAlready);
        if (bAlready)
            return Acknowledged(nNumber, 0);
        if (nChanged != 1) {
            HLOG(LOG_LEVEL_WARNING, L"%ls: ExecuteSQLCommandWithReturn:[%d]", m_kind.szLogName, nChanged);
            return nChanged;
        }
        return Acknowledged(nNumber, nChanged);
    }

private:
    static const int kNone = -2147483647 - 1;

    const CRecordColumns<R>& Columns() const { return m_kind.pfnColumns(); }
    std::wstring Table() const { return m_kind.szTable; }
    std::wstring Number() const { return m_kind.szNumberColumn; }

    // The row's change by the acknowledged lastOpCode: "2" deletes it (where
    // the kind says so), "0" confirms it with the server's number, another
    // code confirms it as it is (so that it is not sent again at every
    // login). Each statement leaves a row that already is as it would make
    // it alone; bAlready then says so. Answers the changed-row count.
    int WriteAcknowledgement(const std::wstring& strOp, int nUserNo, int nNumber, int nSyncNo,
                             bool& bAlready) {
        const std::wstring strRow = L" where userNo=? and " + Number() + L"=?";
        const std::wstring strSet = L"update " + Table() + L" set ";
        const std::wstring strStamp = L"modifyTime=datetime('now','localtime')";
        int nChanged = 0;
        if (strOp == L"2" && m_kind.bDeleteOnDeleteAck) {
            nChanged = Exec(L"delete from " + Table() + strRow + L";", {nUserNo, nNumber});
            bAlready = nChanged == 0 && RowCount(L"", {nUserNo, nNumber}) == 0;
        } else if (strOp == L"0") {
            nChanged = Exec(strSet + L"syncNo=?,syncFlag='1'," + strStamp + strRow +
                                L" and not (syncFlag='1' and syncNo=?);",
                            {nSyncNo, nUserNo, nNumber, nSyncNo});
            bAlready =
                nChanged == 0 && RowCount(L" and syncFlag='1' and syncNo=?", {nUserNo, nNumber, nSyncNo}) > 0;
        } else {
            nChanged = Exec(strSet + L"syncFlag='1'," + strStamp + strRow + L" and syncFlag<>'1';",
                            {nUserNo, nNumber});
            bAlready = nChanged == 0 && RowCount(L" and syncFlag='1'", {nUserNo, nNumber}) > 0;
        }
        return nChanged;
    }

    static int Exec(const std::wstring& strSQL, const SQLParams& params) {
        return g_pMyDatabase ? g_pMyDatabase->ExecuteSQLCommandWithReturn(strSQL, params) : -1;
    }
    // Rows of the user and number with a further condition (fixed text).
    int RowCount(const wchar_t* szMore, const SQLParams& params) const {
        std::wstring strCondition = L"where userNo=? and " + Number() + L"=?" + szMore;
        return g_pMyDatabase ? g_pMyDatabase->ReadRecordCount(Table(), strCondition, params) : -1;
    }

    void EndInFlight(int nNumber) {
        std::lock_guard<std::mutex> lock(m_csQueue);
        if (m_nInFlight == nNumber)
            m_nInFlight = kNone;
    }

    int Acknowledged(int nNumber, int nChanged) {
        {
            std::lock_guard<std::mutex> lock(m_csQueue);
            m_mapQueue.erase(nNumber);
            if (m_nInFlight == nNumber)
                m_nInFlight = kNone;
            m_bStarted = true;
        }
        UpLoadNext();
        return nChanged;
    }

    const struUploadQueueKind<R>& m_kind;
    mutable std::mutex m_csQueue;
    std::map<int, R> m_mapQueue;
    int m_nInFlight = kNone;
    bool m_bStarted = false;
};
