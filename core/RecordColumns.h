// CRecordColumns: a record's columns described once (column name, member,
// type, the field of the server's reply record where there is one, and the
// uses it takes part in). The one description produces the SELECT list, the
// read of a row, the bound values and texts of the insert and the update, the
// parse of a reply record, the copy of what an update wrote, and the
// record's script object. Adding a column is one line of its description.
#pragma once

#include "core/SQLParams.h"
#include "core/TextToInt.h"
#include "engine/ScriptValue.h"

#include <climits>
#include <initializer_list>
#include <string>
#include <vector>

// The uses a column takes part in.
enum : unsigned {
    COLUMN_TABLE = 1,          // a column of the table: SELECT list, row read, insert
    COLUMN_UPDATE = 2,         // written by the update of a server record
    COLUMN_SCRIPT = 4,         // shown in the record's script object
    COLUMN_REPLY = 8,          // taken from the server's reply into the record (compare, copy)
    COLUMN_WRITTEN_EMPTY = 16, // never kept: every statement writes it as ''
    COLUMN_OWN_USE = 32,       // the first use bit a record may define for itself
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

    // The columns with the use, in order.
    std::vector<struRecordColumn<R>> Columns(unsigned nUse) const {
        std::vector<struRecordColumn<R>> columns;
        for (const auto& c : m_columns)
            if (c.nUses & nUse)
                columns.push_back(c);
        return columns;
    }
    int Count(unsigned nUse) const { return static_cast<int>(Columns(nUse).size()); }
    // The number of fields of a reply record: one past the highest wire field.
    int WireFieldCount() const {
        int n = 0;
        for (const auto& c : m_columns)
            if (c.nWireField >= n)
                n = c.nWireField + 1;
        return n;
    }

    // "a,b,c": the names of the columns with the use.
    std::wstring NameList(unsigned nUse) const {
        std::wstring text;
        for (const auto& c : Columns(nUse))
            text += (text.empty() ? L"" : L",") + std::wstring(c.szName);
        return text;
    }
    // "?,?,?": an insert's values, one placeholder per column with the use.
    std::wstring Placeholders(unsigned nUse) const {
        std::wstring text;
        for (const auto& c : Columns(nUse))
            text += (text.empty() ? L"" : L",") + std::wstring(IsWrittenEmpty(c) ? L"''" : L"?");
        return text;
    }
    // "a=?,b=?,": an update's assignments, each followed by a comma.
    std::wstring Assignments(unsigned nUse) const {
        std::wstring text;
        for (const auto& c : Columns(nUse))
            text += std::wstring(c.szName) + (IsWrittenEmpty(c) ? L"=''," : L"=?,");
        return text;
    }
    // The bound values of the columns with the use, in column order (none
    // for a column written empty).
    SQLParams Params(const R& r, unsigned nUse) const {
        SQLParams params;
        for (const auto& c : Columns(nUse))
            if (!IsWrittenEmpty(c))
                params.push_back(c.pInt ? CSQLValue(r.*c.pInt) : CSQLValue(r.*c.pText));
        return params;
    }

    // A row read by the NameList(nUse) SELECT: its texts in column order.
    void ReadRow(R& r, const std::vector<std::wstring>& row, unsigned nUse) const {
        size_t i = 0;
        for (const auto& c : Columns(nUse))
            if (i < row.size())
                Set(r, c, row[i++]);
    }
    // A reply record's fields (SplitServerRecord), by each column's wire field.
    void ReadFields(R& r, const std::vector<std::wstring>& fields) const {
        for (const auto& c : m_columns)
            if (c.nWireField != NO_WIRE_FIELD && static_cast<size_t>(c.nWireField) < fields.size())
                Set(r, c, fields[c.nWireField]);
    }

    // The columns with the use as texts, numbers in decimal (a request's fields).
    std::vector<std::wstring> Texts(const R& r, unsigned nUse) const {
        std::vector<std::wstring> texts;
        for (const auto& c : Columns(nUse))
            texts.push_back(c.pInt ? std::to_wstring(r.*c.pInt) : r.*c.pText);
        return texts;
    }
    // The members of a page's map under the names of the columns with the
    // use; a column the map lacks (or gives as neither text nor number)
    // keeps its value. Numbers come as numbers or decimal texts.
    void ReadMap(R& r, const CScriptValue& map, unsigned nUse) const {
        for (const auto& c : Columns(nUse)) {
            const CScriptValue& v = map.GetItem(c.szName);
            if (c.pInt && v.IsInt())
                r.*c.pInt = v.GetInt();
            else if (c.pInt && v.IsFloat())
                r.*c.pInt = ClampToInt(v.GetFloat());
            else if (c.pInt && v.IsString())
                r.*c.pInt = TextToInt(v.GetString());
            else if (c.pText && v.IsString())
                r.*c.pText = v.GetString();
            else if (c.pText && v.IsInt())
                r.*c.pText = std::to_wstring(v.GetInt());
        }
    }

    // Copies the columns with the use.
    void Copy(const R& from, R& to, unsigned nUse) const {
        for (const auto& c : Columns(nUse)) {
            if (c.pInt)
                to.*c.pInt = from.*c.pInt;
            else
                to.*c.pText = from.*c.pText;
        }
    }
    // True when the columns with the use are equal.
    bool Equal(const R& a, const R& b, unsigned nUse) const {
        for (const auto& c : Columns(nUse))
            if (c.pInt ? a.*c.pInt != b.*c.pInt : a.*c.pText != b.*c.pText)
                return false;
        return true;
    }

    static CScriptValue ScriptValueOf(const R& r, const struRecordColumn<R>& c) {
        return c.pInt ? CScriptValue(r.*c.pInt) : CScriptValue(r.*c.pText);
    }
    // The script object of the columns with the use, under their names.
    CScriptValue ScriptObject(const R& r, unsigned nUse) const {
        CScriptValue v = CScriptValue::MakeMap();
        for (const auto& c : Columns(nUse))
            v.SetItem(c.szName, ScriptValueOf(r, c));
        return v;
    }

private:
    static int ClampToInt(double d) {
        if (!(d == d))
            return 0;
        return d >= INT_MAX ? INT_MAX : d <= INT_MIN ? INT_MIN : static_cast<int>(d);
    }
    static bool IsWrittenEmpty(const struRecordColumn<R>& c) { return (c.nUses & COLUMN_WRITTEN_EMPTY) != 0; }
    static void Set(R& r, const struRecordColumn<R>& c, const std::wstring& strText) {
        if (c.pInt)
            r.*c.pInt = TextToInt(strText);
        else
            r.*c.pText = strText;
    }

    std::vector<struRecordColumn<R>> m_columns;
};
