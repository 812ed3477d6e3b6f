// CAreaSlotList: a server-fed list of the user's weather area held in fixed
// slots and mirrored in a table of the user database (the weather forecast
// and the life indexes). It holds the slots, their count and their lock, and
// does what every such list does the same way: the login load, reading the
// records of a reply one by one (the 780-character and area rules), the
// keyed write of a changed record, the local version (the first slot's), the
// readers' copy and the pages' script list. How a reply's writes are grouped
// (one statement per record, or all in one transaction) stays with the list.
//
// Threading: m_csSlots guards the slots and the count, and is held only for
// copies in and out; no lock is held across a database write or while a
// reply's record is handed to the list's own step.
#pragma once

#include "core/CxLog.h"
#include "core/DateTimeHelper.h"
#include "core/MyDatabase.h"
#include "core/RecordColumns.h"
#include "core/SQLStatement.h"
#include "core/ServerRecord.h"

#include <array>
#include <mutex>
#include <string>
#include <vector>

// What a slot list's table is: its name, the fixed condition that finds a
// record's row by its key, the loader's condition (area and date bound, then
// its order and limit), the loader's name for its log line, the columns, the
// key's values and the member that holds the record's version.
template <class R> struct struAreaSlotTable {
    const wchar_t* szTable;
    const wchar_t* szKeyCondition;
    const wchar_t* szLoadCondition;
    const wchar_t* szLoader;
    const CRecordColumns<R>& (*pColumns)();
    SQLParams (*pKeyParams)(const R&);
    int R::*pVersion;
};

template <class R, int N> class CAreaSlotList {
public:
    typedef std::array<R, N> Slots;

    // A reply record this long or longer ends the reply.
    enum { MAX_RECORD_LEN = 780 };

    // The statements' texts are made once, here, so that the threads that
    // load and apply replies only read them.
    explicit CAreaSlotList(const struAreaSlotTable<R>& table)
        : m_table(table), m_strSelectSQL(SelectSQL()), m_strUpdateSQL(UpdateSQL()),
          m_strInsertSQL(InsertSQL()) {}
    CAreaSlotList(const CAreaSlotList&) = delete;
    CAreaSlotList& operator=(const CAreaSlotList&) = delete;

    const CRecordColumns<R>& Columns() const { return m_table.pColumns(); }

    // Every slot back to its reset values; the count stays.
    void Reset() {
        std::lock_guard<std::mutex> lock(m_csSlots);
        m_slots.fill(R());
    }

    // The stored rows of the area from the program's local date (the table's
    // load condition), at most N, into the slots in order. 1, or 0 after a
    // logged database failure (slots and count then stay).
    int ReadFromDB(int nAreaCodeNo) {
        SQLResultTable table;
        if (!g_pMyDatabase || g_pMyDatabase->SelectTableWithReturn(m_strSelectSQL, table,
                                                                   {nAreaCodeNo, GetCurDateInt()}) != 0) {
            HLOG(LOG_LEVEL_ERROR, L"%ls: %ls could not be read", m_table.szLoader, m_table.szTable);
            return 0;
        }
        std::lock_guard<std::mutex> lock(m_csSlots);
        m_nCount = 0;
        for (const auto& row : table) {
            if (m_nCount >= N)
                break;
            Columns().ReadRow(m_slots[m_nCount++], row, COLUMN_TABLE);
        }
        return 1;
    }

    // Hands record k (from 0) of a reply to step (k, record) for k = 0, 1,
    // ... until a record is empty, 780 characters or longer (logged), names
    // an area below 1, or N were taken. Answers the number taken.
    template <class Step> int ForEachReplyRecord(const std::wstring& strReply, Step step) const {
        const CRecordColumns<R>& columns = Columns();
        int nTaken = 0;
        while (nTaken < N) {
            std::wstring strRecord = ServerReplyRecord(strReply, nTaken + 1);
            if (strRecord.empty())
                break;
            if (strRecord.size() >= MAX_RECORD_LEN) {
                HLOG(LOG_LEVEL_ERROR, L"wcslen(szSQL) >= MAX_PATH*3");
                break;
            }
            R entry;
            columns.ReadFields(entry, SplitServerRecord(strRecord, columns.WireFieldCount()));
            if (entry.areaCodeNo < 1)
                break;
            step(nTaken++, entry);
        }
        return nTaken;
    }

    // True when the record's version differs from the slot's.
    bool IsChanged(const R& entry, const R& slot) const {
        return entry.*m_table.pVersion != slot.*m_table.pVersion;
    }

    // The statement that writes a changed record: an update of its row (all
    // but the key, and modifyTime) when the table holds one, else an insert;
    // either must change exactly one row.
    struSQLStatement WriteStatement(const R& entry) const {
        const CRecordColumns<R>& columns = Columns();
        const SQLParams keyParams = m_table.pKeyParams(entry);
        SQLParams updateParams = columns.Params(entry, COLUMN_UPDATE);
        updateParams.push_back(entry.modifyTime);
        updateParams.insert(updateParams.end(), keyParams.begin(), keyParams.end());
        const struSQLStatement update(m_strUpdateSQL, updateParams, 1);
        const struSQLStatement insert(m_strInsertSQL, columns.Params(entry, COLUMN_TABLE), 1);
        return ChooseKeyedRowStatement(m_table.szTable, m_table.szKeyCondition, keyParams, update, insert);
    }

    // A copy of every slot.
    Slots GetSlots() const {
        std::lock_guard<std::mutex> lock(m_csSlots);
        return m_slots;
    }
    // A copy of slot k.
    R GetSlot(int k) const {
        std::lock_guard<std::mutex> lock(m_csSlots);
        return m_slots[k];
    }
    // Replaces every slot and the count.
    void SetSlots(const Slots& slots, int nCount) {
        std::lock_guard<std::mutex> lock(m_csSlots);
        m_slots = slots;
        m_nCount = nCount;
    }
    // Copies the reply's columns of the record into slot k.
    void CopyReplyColumns(int k, const R& entry) {
        std::lock_guard<std::mutex> lock(m_csSlots);
        Columns().Copy(entry, m_slots[k], COLUMN_REPLY);
    }
    void SetCount(int nCount) {
        std::lock_guard<std::mutex> lock(m_csSlots);
        m_nCount = nCount;
    }

    // A copy of the valid slots, in slot order.
    std::vector<R> GetValid() const {
        std::lock_guard<std::mutex> lock(m_csSlots);
        return std::vector<R>(m_slots.begin(), m_slots.begin() + m_nCount);
    }
    // The first slot's version (the reset value while none was stored).
    int GetLocalVersion() const {
        std::lock_guard<std::mutex> lock(m_csSlots);
        return m_slots[0].*m_table.pVersion;
    }
    // The pages' list: one map per valid slot.
    CScriptValue ScriptList() const {
        CScriptValue list = CScriptValue::MakeArray();
        for (const auto& entry : GetValid())
            list.Append(Columns().ScriptObject(entry, COLUMN_SCRIPT));
        return list;
    }

private:
    std::wstring SelectSQL() const {
        return L"select " + Columns().NameList(COLUMN_TABLE) + L" from " + m_table.szTable + L" " +
               m_table.szLoadCondition + L";";
    }
    std::wstring UpdateSQL() const {
        return L"update " + std::wstring(m_table.szTable) + L" set " + Columns().Assignments(COLUMN_UPDATE) +
               L"modifyTime=? " + m_table.szKeyCondition + L";";
    }
    std::wstring InsertSQL() const {
        return L"insert into " + std::wstring(m_table.szTable) + L" (" + Columns().NameList(COLUMN_TABLE) +
               L") values (" + Columns().Placeholders(COLUMN_TABLE) + L");";
    }

    const struAreaSlotTable<R>& m_table;
    const std::wstring m_strSelectSQL;
    const std::wstring m_strUpdateSQL;
    const std::wstring m_strInsertSQL;
    mutable std::mutex m_csSlots;
    Slots m_slots;
    int m_nCount = 0;
};
