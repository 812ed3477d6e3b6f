// CMessageTable: what the four message levels (public, user, user type,
// user group) share. Messages are only ever added: each reply carries one
// message with a number the server issues in growing order per level; a new
// one is inserted into the level's table and kept in a map for the run, and
// the highest number held is the level's version. The pages read the tables
// themselves.
//
// A level's class is this template over its record, with its traits (table,
// number column, which reply it accepts, whether it has a "nothing newer"
// form, its script class) and, for public messages, what follows a stored
// message (OnStored).
//
// Threading: replies are applied on the send-queue thread, the loader runs on
// the login thread and the heartbeat reads the version from any thread: the
// version is atomic and m_csMess guards the map. The map's records are never
// freed while the program runs.
#pragma once

#include "core/CxLog.h"
#include "core/MyDatabase.h"
#include "core/RecordColumns.h"
#include "core/ServerRecord.h"
#include "core/UserDataObject.h"
#include "server/ArticleTable.h"
#include "core/ScriptClassBinder.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Which replies a level takes (field 1 of the reply).
enum MessageAcceptRule {
    MESSAGE_ACCEPT_ANY,               // public: field 1 is the number itself
    MESSAGE_ACCEPT_LOGIN_USER,        // user: field 1 must be the logged-in user's number
    MESSAGE_ACCEPT_NOT_NOTHING_NEWER, // type and group: field 1 -99999 is "nothing newer", field 3 the
                                      // version
};

template <class R> struct struMessageTraits {
    const wchar_t* szTable;
    const wchar_t* szNumberColumn;
    int R::*pNumber;
    int nNumberField; // from 0
    MessageAcceptRule eAccept;
    const char* szScriptClass;
    const CRecordColumns<R>& (*pfnColumns)();
};

// The logged-in user's number (the login reply's), -1 without a login.
int MessageLoginUserNo();

template <class R> class CMessageTable : public CUserDataObject {
public:
    explicit CMessageTable(const struMessageTraits<R>& traits) : m_traits(traits) {}
    CMessageTable(const CMessageTable&) = delete;
    CMessageTable& operator=(const CMessageTable&) = delete;

    // The login loading step: the version from the table; the map stays as
    // it is. Answers 0.
    int LoadFromDB() {
        m_nLocalVersion = ReadMaxNoFromDB();
        return 0;
    }
    // The highest number of the table (0 for an empty one), -1 when it
    // cannot be read.
    int ReadMaxNoFromDB() {
        SQLResultTable table;
        std::wstring strSql =
            std::wstring(L"select max(") + m_traits.szNumberColumn + L") from " + m_traits.szTable + L";";
        if (!g_pMyDatabase || g_pMyDatabase->SelectTableWithReturn(strSql, table) != 0 || table.empty() ||
            table[0].empty())
            return -1;
        return TextToInt(table[0][0]);
    }
    int GetLocalVersion() const override { return m_nLocalVersion.load(); }

    // One message: 1 when stored, 0 otherwise (ignored, "nothing newer",
    // already held, or the insert failed, logged).
    int BussDataProc(const std::wstring& strReply) override {
        const CRecordColumns<R>& columns = m_traits.pfnColumns();
        std::vector<std::wstring> f = SplitServerRecord(strReply, columns.WireFieldCount());
        if (!Accepts(f))
            return 0;
        int nNumber = TextToInt(f[m_traits.nNumberField]);
        if (nNumber < 0 || IsHeld(nNumber))
            return 0;
        auto pRecord = std::make_shared<R>();
        columns.ReadFields(*pRecord, f);
        std::wstring strSql = InsertSQL();
        int nInserted =
            g_pMyDatabase
                ? g_pMyDatabase->ExecuteSQLCommandWithReturn(strSql, columns.Params(*pRecord, COLUMN_TABLE))
                : -1;
        if (nInserted != 1) {
            HLOG(LOG_LEVEL_WARNING, L"ExecuteSQLCommandWithReturn:[%d][%ls]", nInserted, strSql.c_str());
            return 0;
        }
        {
            std::lock_guard<std::mutex> lock(m_csMess);
            m_mapMess[nNumber] = pRecord;
        }
        RaiseLocalVersion(nNumber);
        OnStored(*pRecord);
        return 1;
    }

    int RegisterScriptClass(HVM vm) override { return BindEmptyScriptClass(vm, m_traits.szScriptClass); }

    // Messages received in this run.
    size_t GetCount() const {
        std::lock_guard<std::mutex> lock(m_csMess);
        return m_mapMess.size();
    }

protected:
    // What follows a stored message; nothing for most levels.
    virtual void OnStored(const R& record) { (void)record; }

private:
    // Field 1's rule; a "nothing newer" reply sets the version on the way.
    bool Accepts(const std::vector<std::wstring>& f) {
        int nFirst = TextToInt(f[0]);
        switch (m_traits.eAccept) {
        case MESSAGE_ACCEPT_LOGIN_USER:
            return nFirst == MessageLoginUserNo();
        case MESSAGE_ACCEPT_NOT_NOTHING_NEWER:
            if (nFirst == SERVER_NOTHING_NEWER) {
                m_nLocalVersion = TextToInt(f[2]);
                return false;
            }
            return true;
        case MESSAGE_ACCEPT_ANY:
        default:
            return true;
        }
    }
    bool IsHeld(int nNumber) const {
        std::lock_guard<std::mutex> lock(m_csMess);
        return m_mapMess.count(nNumber) > 0;
    }
    void RaiseLocalVersion(int nNumber) {
        int nVersion = m_nLocalVersion.load();
        while (nNumber > nVersion && !m_nLocalVersion.compare_exchange_weak(nVersion, nNumber)) {
        }
    }
    std::wstring InsertSQL() const { return InsertStampedRowSQL(m_traits.szTable, m_traits.pfnColumns()); }

    const struMessageTraits<R> m_traits;
    std::atomic<int> m_nLocalVersion{0};
    mutable std::mutex m_csMess;
    std::map<int, std::shared_ptr<R>> m_mapMess;
};
