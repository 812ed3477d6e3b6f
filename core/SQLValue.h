// CSQLValue: one value bound to a statement's next '?' parameter. Every
// value that comes from outside the program (a page, the server, a device,
// the user) reaches SQL this way and never as part of the statement text.
// The implicit constructors let callers write a parameter list inline:
//   db.ExecuteSQLCommandWithReturn(L"update t set a=? where b=?;", {nValue, strName});
// A value is kept small (a large statement set holds hundreds of thousands
// of them at once): a number shares its place with the other kind of
// number, and a blob, which few statements bind, lives on the heap. A text
// that many statements bind (one element's name in a batch of its rows) is
// handed over as a CSQLText and shared, not copied.
#pragma once

#include "core/SQLText.h"

#include <memory>
#include <string>

class CSQLValue {
public:
    enum Kind { KIND_NULL, KIND_INTEGER, KIND_REAL, KIND_TEXT, KIND_BLOB };

    CSQLValue() = default; // NULL
    CSQLValue(std::nullptr_t) {}
    CSQLValue(int n) : m_eKind(KIND_INTEGER), m_nInteger(n) {}
    CSQLValue(unsigned int n) : m_eKind(KIND_INTEGER), m_nInteger(n) {}
    CSQLValue(long n) : m_eKind(KIND_INTEGER), m_nInteger(n) {}
    CSQLValue(long long n) : m_eKind(KIND_INTEGER), m_nInteger(n) {}
    CSQLValue(double d) : m_eKind(KIND_REAL), m_dReal(d) {}
    CSQLValue(const wchar_t* sz) : m_eKind(sz ? KIND_TEXT : KIND_NULL), m_strText(sz ? sz : L"") {}
    CSQLValue(std::wstring str) : m_eKind(KIND_TEXT), m_strText(std::move(str)) {}
    CSQLValue(const CSQLText& text) : m_eKind(KIND_TEXT), m_pShared(text.Shared()) {}

    static CSQLValue Blob(const std::string& bytes) {
        CSQLValue value;
        value.m_eKind = KIND_BLOB;
        value.m_pShared = std::make_shared<const std::string>(bytes);
        return value;
    }

    Kind GetKind() const { return m_eKind; }
    long long GetInteger() const { return m_eKind == KIND_INTEGER ? m_nInteger : 0; }
    double GetReal() const { return m_eKind == KIND_REAL ? m_dReal : 0; }
    const std::wstring& GetText() const {
        return m_eKind == KIND_TEXT && m_pShared ? *static_cast<const std::wstring*>(m_pShared.get())
                                                 : m_strText;
    }
    const std::string& GetBlob() const {
        static const std::string kNoBytes;
        return m_eKind == KIND_BLOB && m_pShared ? *static_cast<const std::string*>(m_pShared.get())
                                                 : kNoBytes;
    }

private:
    Kind m_eKind = KIND_NULL;
    union {
        long long m_nInteger = 0;
        double m_dReal;
    };
    std::wstring m_strText;
    // A blob's bytes, or a shared text's characters (std::string or
    // std::wstring, as the kind says).
    std::shared_ptr<const void> m_pShared;
};
