// CRecordColumns: a record's columns described once (column name, member,
// type, the field of the server's reply record where there is one, and the
// uses it takes part in). The one description produces the SELECT list, the
// read of a row, the bound values and texts of the insert and the update, the
// parse of a reply record, the copy of what an update wrote, and the
// record's script object. Adding a column is one line of its description.
#pragma once

#include "core/SQLValue.h"
#include "core/TextToInt.h"
#include "engine/ScriptValue.h"

#include <initializer_list>
#include <string>
#include <vector>

// The uses a column takes part in.
enum : unsigned {
    COLUMN_TABLE = 1,  // a column of the table: SELECT list, row read, insert
    COLUMN_UPDATE = 2, // written by the update of a server record
    COLUMN_SCRIPT = 4, // shown in the record's script object
};
// A column's reply field when the reply carries none.
const int NO_WIRE_FIELD = -1;

template <class R> struct struRecordColumn {
    const wchar_t* szName;
    int R::*pInt;           // the member of a number column, else null
    std::wstring R::*pText; // the member of a text column, else null
    int nWireField;         // field index (from 0) in the reply record, or NO_WIRE_FIELD
    unsigned nUses;
};

template <class R>
struRecordColumn<R> IntColumn(const wchar_t* szName, int R::*pMember, int nWireField, unsigned nUses) {
    return {szName, pMember, nullptr, nWireField, nUses};
}
template <class R>
struRecordColumn<R> TextColumn(const wchar_t* szName, std::wstring R::*pMember, int nWireField,
                               unsigned nUses) {
    return {szName, nullptr, pMember, nWireField, nUses};
}

template <class R> class CRecordColumns {
public:
    CRecordColumns(std::initializer_list<struRecordColumn<R>> columns) : m_columns(columns) {}

    // "a,b,c": the names of the columns with the use.
    std::wstring NameList(unsigned nUse) const {
        std::wstring text;
        for (const auto& c : m_columns) {
            if (!(c.nUses & nUse))
                continue;
            if (!text.empty())
                text += L",";
            text += c.szName;
        }
        return text;
    }
    // "?,?,?": one placeholder per column with the use.
    std::wstring Placeholders(unsigned nUse) const {
        std::wstring text;
        for (const auto& c : m_columns)
            if (c.nUses & nUse)
                text += text.empty() ? L"?" : L",?";
        return text;
    }
    // "a=?,b=?,": the update's assignments, each followed by a comma.
    std::wstring Assignments(unsigned nUse) const {
        std::wstring text;
        for (const auto& c : m_columns)
            if (c.nUses & nUse)
                text += std::wstring(c.szName) + L"=?,";
        return text;
    }
    int Count(unsigned nUse) const {
        int n = 0;
        for (const auto& c : m_columns)
            if (c.nUses & nUse)
                ++n;
        return n;
    }
    // The number of fields of a reply record: one past the highest wire field.
    int WireFieldCount() const {
        int n = 0;
        for (const auto& c : m_columns)
            if (c.nWireField >= n)
                n = c.nWireField + 1;
        return n;
    }

    // A row read by the NameList(nUse) SELECT: its texts in column order.
    void ReadRow(R& r, const std::vector<std::wstring>& row, unsigned nUse) const {
        size_t i = 0;
        for (const auto& c : m_columns)
            if ((c.nUses & nUse) && i < row.size())
                Set(r, c, row[i++]);
    }
    // A reply record's fields (SplitServerRecord), by each column's wire field.
    void ReadFields(R& r, const std::vector<std::wstring>& fields) const {
        for (const auto& c : m_columns)
            if (c.nWireField != NO_WIRE_FIELD && static_cast<size_t>(c.nWireField) < fields.size())
                Set(r, c, fields[c.nWireField]);
    }
    // The bound values of the columns with the use, in column order.
    SQLParams Params(const R& r, unsigned nUse) const {
        SQLParams params;
        for (const auto& c : m_columns)
            if (c.nUses & nUse)
                params.push_back(c.pInt ? CSQLValue(r.*c.pInt) : CSQLValue(r.*c.pText));
        return params;
    }
    // Copies the columns with the use.
    void Copy(const R& from, R& to, unsigned nUse) const {
        for (const auto& c : m_columns) {
            if (!(c.nUses & nUse))
                continue;
            if (c.pInt)
                to.*c.pInt = from.*c.pInt;
            else
                to.*c.pText = from.*c.pText;
        }
    }
    // The script object of the columns with the use, under their names.
    CScriptValue ScriptObject(const R& r, unsigned nUse) const {
        CScriptValue v = CScriptValue::MakeMap();
        for (const auto& c : m_columns)
            if (c.nUses & nUse)
                v.SetItem(c.szName, c.pInt ? CScriptValue(r.*c.pInt) : CScriptValue(r.*c.pText));
        return v;
    }

private:
    static void Set(R& r, const struRecordColumn<R>& c, const std::wstring& strText) {
        if (c.pInt)
            r.*c.pInt = TextToInt(strText);
        else
            r.*c.pText = strText;
    }

    std::vector<struRecordColumn<R>> m_columns;
};
