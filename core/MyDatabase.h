// CMyDatabase: the one access layer to the logged-in user's database. Each
// login's loading (Init) takes the path the login named in the configuration
// once; reads, statement sets and the SQL thread's single writes all use
// that one path until the next Init, so no write lands in another user's
// database while a later login rewrites the configuration.
//
// Reads run on the calling thread, each on a connection of its own opened
// for the one operation, without any lock. Writes are serialised process-
// wide by one write lock (a flag and its holder's name, taken by polling
// every 10 ms under m_csLock): single statements run on the caller's thread
// through the SQL thread object, statement sets as one transaction on a
// connection of their own, page-queued statements on the SQL thread. Nothing
// writes before Init (the first loading step after login): every write and
// the lock answer -1 until then.
//
// Values from outside the program enter statements only as bound
// parameters: every call that takes SQL takes the text (with '?' marks; a
// condition text is a fixed template of the caller's) and a parameter list,
// the last argument, empty by default.
#pragma once

#include "core/SQLParams.h"
#include "core/SQLStatement.h"
#include "engine/ScriptValue.h"
#include "engine/nimboUI.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

class CSQLThread;

// The rows of a select in SQLite's order; each row the column texts in
// column order, a NULL as an empty text.
typedef std::vector<std::vector<std::wstring>> SQLResultTable;

// Counters of tSerialNo.
enum { SERIAL_ALERT_NO = 5000, SERIAL_ELEMENT_DATA_REC_NO = 5010, SERIAL_ACTION_DATA_REC_NO = 5020 };

class CMyDatabase {
public:
    enum { kDefaultLockTimeoutMs = 30000, kMaxSerialCount = 1000, kMaxSerialNo = 99999999 };

    CMyDatabase();
    ~CMyDatabase();
    CMyDatabase(const CMyDatabase&) = delete;
    CMyDatabase& operator=(const CMyDatabase&) = delete;

    // Takes the login's user database as the one path of every operation,
    // starts the SQL thread on it (or moves the running one to it) and makes
    // writes usable: 0, or -1 when the SQL thread object cannot be made.
    int Init();
    bool IsInited() const { return m_bInited; }
    // Binds the database script classes on a window's script engine.
    int RegisterScriptClass(HVM vm);

    // --- Reads (any thread) ---
    // Appends every result row to table (rows already in it stay): 0, or -1
    // after a logged failure.
    int SelectTableWithReturn(const std::wstring& strSQL, SQLResultTable& table,
                              const SQLParams& params = {});
    // "select <field> from <table> <condition>;": the first column of the
    // first row as an integer (leading digits; 0 for no number or NULL), or
    // nDefault when there is no row or after a logged failure.
    int ReadFieldValueField(const std::wstring& strTable, const std::wstring& strField,
                            const std::wstring& strCondition, int nDefault, const SQLParams& params = {});
    // "select count(*) from <table> <condition>;": the count, -1 after a logged failure.
    int ReadRecordCount(const std::wstring& strTable, const std::wstring& strCondition,
                        const SQLParams& params = {});

    // The rows for a page: an array of maps column name -> text, undefined
    // when there is no row, the integer -1 after a logged failure.
    CScriptValue SelectSQL(const std::wstring& strSQL, const SQLParams& params = {});

    // Dictionary lookups: the name of the last row with the key, or empty.
    std::wstring GetDictLiveIndexIDName(const std::wstring& strIndexID);
    std::wstring GetDictWindDirectionName(int nWindDirectionNo);
    std::wstring GetDictWeatherName(int nWeatherNo);
    std::wstring GetDictSolarTermsName(int nSolarTermsNo);
    std::wstring GetDictAreaNameByAreaCodeNo(int nAreaCodeNo);
    std::wstring GetDictAreaCodeName(int nAreaCodeNo);
    std::wstring GetDictAreaName(int nAreaNo);

    // --- The write lock ---
    // 0 when taken, -1 when nTimeoutMs (negative: the default) ran out or
    // before Init. Not re-entrant; a time-out of 0 always fails. A page
    // takes it with its script engine's serial as nPageOwner: a page's hold
    // ends by itself once it is older than the default time-out (a page
    // cannot stall the program's writes for longer than they wait).
    int LockSqliteTable(const std::wstring& strHolder, int nTimeoutMs, uint64_t nPageOwner = 0);
    // Releases the lock whoever holds it; always 0.
    int UnLockSqliteTable(const std::wstring& strHolder);
    // A page's release: ends a page's hold, whichever page took it, and
    // leaves a hold of the program's own writers alone. 0, or -1 before Init.
    int UnLockPageHold();
    // Ends the hold of one page's engine (the engine ended without unlocking).
    void ReleasePageHold(uint64_t nPageOwner);
    // Whether the lock is held (a page's expired hold no longer counts).
    bool IsWriteLocked();
    // The name given by the last successful LockSqliteTable.
    std::wstring GetLockHolder();

    // --- Writes (after Init, any thread) ---
    // One statement on the calling thread: the changed-row count, or -1.
    int ExecuteSQLCommandWithReturn(const std::wstring& strSQL, const SQLParams& params = {});
    // One insert on the calling thread: the new row id, -1 without the lock,
    // 0 when the statement failed.
    int InsertTableWithReturnRowID(const std::wstring& strSQL, const SQLParams& params = {});
    // All statements in one transaction: 0 when committed, -1 otherwise.
    int ExecSQLSet(const SQLStatementList& list);
    // A page's statement set: the member "sql" of every element of an array
    // (missing: an empty text), with the values of its optional array
    // member "params" bound in order, run as ExecSQLSet; 0 for an empty array,
    // -1 (logged) when a value of "params" cannot be bound.
    int ExecSQLSetFromValue(const CScriptValue& list);
    // Queues one statement for the SQL thread: 0 when queued, -1 otherwise.
    int ExecSQL_asyn(const std::wstring& strSQL, const SQLParams& params = {});
    // Reserves nCount consecutive numbers of counter nSerialCode and answers
    // the first; -2 for a count outside 1 to 1000, -997 when the counter
    // cannot be read, -1 when it cannot be written (nothing is reserved).
    int MakeSerialNo(int nSerialCode, int nCount);

    static const wchar_t* SerialName(int nSerialCode);

private:
    std::wstring UserDBPath() const;
    std::wstring LookupDictName(const wchar_t* szSQL, const CSQLValue& key);
    void ExpirePageHold();
    int ReadFirstInt(const std::wstring& strSQL, const SQLParams& params, int nNoRow, int nFailure);
    int ReserveSerialNo(int nSerialCode, int nCount);

    std::atomic<bool> m_bInited{false};
    std::wstring m_strUserDBPath; // guarded by m_csPath; empty before Init
    mutable std::mutex m_csPath;
    bool m_bLocked = false;    // guarded by m_csLock
    std::wstring m_strHolder;  // guarded by m_csLock
    uint64_t m_nPageOwner = 0; // guarded by m_csLock: the holding page's engine, 0 for the program
    uint64_t m_nLockTick = 0;  // guarded by m_csLock: when the hold began
    std::mutex m_csLock;
    CSQLThread* m_pSQLThread = nullptr;
    int m_nDefaultTimeoutMs = kDefaultLockTimeoutMs;
};

extern CMyDatabase* g_pMyDatabase;
