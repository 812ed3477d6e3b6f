// CArticleTable: what the three article tables (navigation, focus articles,
// the articles of the user's group) share. Each mirrors a change log of the
// server one change per reply: the change's record is written by its
// lastOpCode together with the table's one-row operation list, in one
// transaction (core/ServerRecord.h), and the operation list's recNo is the
// table's version. The pages read the tables themselves; nothing of them is
// held in memory, and a stored change tells them to read again.
//
// A table class is this template over its record, with its traits (table,
// key, operation list, where a "nothing newer" reply puts the server's
// version, whether loading stamps the request tick, its script class).
//
// Threading: replies are applied on the send-queue thread, the loader runs
// on the login thread; the version and the tick are atomics
// (CServerTableVersion) read by the heartbeat from any thread.
#pragma once

#include "core/CxLog.h"
#include "core/RecordColumns.h"
#include "core/ScriptClassBinder.h"
#include "core/ServerRecord.h"
#include "core/ServerTableVersion.h"
#include "core/UserDataObject.h"
#include "server/CommHost.h"

#include <string>
#include <vector>

// The reply's field 1 when the server has nothing newer to send.
const int SERVER_NOTHING_NEWER = -99999;

// "insert into <table> (<columns>,modifyTime) values (?...,now)": a row of a
// server-fed table with the local time of its writing (the server's own
// modifyTime is never stored).
template <class R> std::wstring InsertStampedRowSQL(const wchar_t* szTable, const CRecordColumns<R>& c) {
    return std::wstring(L"insert into ") + szTable + L" (" + c.NameList(COLUMN_TABLE) +
           L",modifyTime) values (" + c.Placeholders(COLUMN_TABLE) + L",datetime('now','localtime'));";
}

template <class R> struct struArticleTraits {
    const wchar_t* szTable;
    const wchar_t* szKeyColumn;
    const wchar_t* szKeyCondition; // "where <key>=?"
    int R::*pKey;
    const wchar_t* szOpList;
    int R::*pOpListGroup;          // a second key the operation list keeps (articleGroupNo), or null
    int nNothingNewerVersionField; // from 1
    bool bTickAtLoad;
    const char* szScriptClass; // null: none
    const CRecordColumns<R>& (*pfnColumns)();
};

template <class R> class CArticleTable : public CUserDataObject {
public:
    explicit CArticleTable(const struArticleTraits<R>& traits)
        : m_traits(traits), m_version(traits.szOpList) {}
    CArticleTable(const CArticleTable&) = delete;
    CArticleTable& operator=(const CArticleTable&) = delete;

    // The login loading step: the version from the operation list. Answers 0.
    int LoadFromDB() {
        if (m_traits.bTickAtLoad)
            m_version.LoadFromDB();
        else
            m_version.SetLocalVersion(ReadMaxRecNoFromDB());
        return 0;
    }
    // The largest recNo of the operation list, 0 when none or unreadable.
    int ReadMaxRecNoFromDB() { return m_version.ReadMaxRecNoFromDB(); }

    uint64_t GetLastQuestTick() const override { return m_version.GetLastQuestTick(); }
    uint64_t SetLastQuestTick() override { return m_version.SetLastQuestTick(); }
    int GetLocalVersion() const override { return m_version.GetLocalVersion(); }

    // One change of the server's log: 0 once applied (or dropped for an
    // unknown code, or a "nothing newer" reply), negative when the count or
    // the transaction failed (logged; nothing stored, version unchanged).
    int BussDataProc(const std::wstring& strReply) override {
        const CRecordColumns<R>& columns = m_traits.pfnColumns();
        std::vector<std::wstring> f = SplitServerRecord(strReply, columns.WireFieldCount());
        if (TextToInt(f[0]) == SERVER_NOTHING_NEWER) {
            m_version.SetLocalVersion(TextToInt(f[m_traits.nNothingNewerVersionField - 1]));
            return 0;
        }
        R record;
        columns.ReadFields(record, f);
        return ApplyServerRecord(MakeServerRecord(record), m_version, record.lastRecNo,
                                 [] { CCommHost::Program().PostArticles(); });
    }

    int RegisterScriptClass(HVM vm) override {
        return m_traits.szScriptClass ? BindEmptyScriptClass(vm, m_traits.szScriptClass) : 0;
    }

private:
    struServerRecord MakeServerRecord(const R& r) const {
        const CRecordColumns<R>& columns = m_traits.pfnColumns();
        int nKey = r.*m_traits.pKey;
        struServerRecord record;
        record.szTable = m_traits.szTable;
        record.szKeyCondition = m_traits.szKeyCondition;
        record.keyParams = {CSQLValue(nKey)};
        record.strOpCode = r.lastOpCode;
        record.insertRow = {InsertSQL(), columns.Params(r, COLUMN_TABLE)};
        record.updateRow = {UpdateSQL(), columns.Params(r, COLUMN_UPDATE)};
        record.updateRow.params.push_back(CSQLValue(nKey));
        record.deleteRow = {std::wstring(L"delete from ") + m_traits.szTable + L" " +
                                m_traits.szKeyCondition + L";",
                            {CSQLValue(nKey)}};
        SQLParams opParams = {CSQLValue(r.lastRecNo), CSQLValue(nKey)};
        if (m_traits.pOpListGroup)
            opParams.push_back(CSQLValue(r.*m_traits.pOpListGroup));
        opParams.insert(opParams.end(), {CSQLValue(r.lastOpCode), CSQLValue(r.status), CSQLValue(r.note),
                                         CSQLValue(r.lastRecNo)});
        record.updateOpList = {OpListSQL(), opParams};
        return record;
    }

    std::wstring InsertSQL() const { return InsertStampedRowSQL(m_traits.szTable, m_traits.pfnColumns()); }
    std::wstring UpdateSQL() const {
        return std::wstring(L"update ") + m_traits.szTable + L" set " +
               m_traits.pfnColumns().Assignments(COLUMN_UPDATE) + L"modifyTime=datetime('now','localtime') " +
               m_traits.szKeyCondition + L";";
    }
    // The operation list's one row, overwritten; the stored version never
    // goes down, so an older change leaves the row as it is.
    std::wstring OpListSQL() const {
        std::wstring strGroup = m_traits.pOpListGroup ? L"articleGroupNo=?," : L"";
        return std::wstring(L"update ") + m_traits.szOpList + L" set recNo=?," + m_traits.szKeyColumn +
               L"=?," + strGroup +
               L"opCode=?,status=?,note=?,modifyTime=datetime('now','localtime') where recNo<?;";
    }

    const struArticleTraits<R> m_traits;
    CServerTableVersion m_version;
};
