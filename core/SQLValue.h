// CSQLValue: one value bound to a statement's next '?' parameter. Every
// value that comes from outside the program (a page, the server, a device,
// the user) reaches SQL this way and never as part of the statement text.
// The implicit constructors let callers write a parameter list inline:
//   db.ExecuteSQLCommandWithReturn(L"update t set a=? where b=?;", {nValue, strName});
// A value is kept small, because a large statement set holds hundreds of
// thousands of them at once and writing and reading that memory is most of
// what the set costs beyond SQLite's own work: a number, a short text's
// characters and a pointer to a longer text share one place. A short text
// (most values a row binds: numbers as text, flags, codes) is held inside
// the value; a longer one, and a blob, is held once on the heap and shared
// by copies. A text that many statements bind (one element's name in a
// batch of its rows) is handed over as a CSQLText and shared, not copied.
#pragma once

#include "core/SQLText.h"

#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <string>
#include <utility>

class CSQLValue {
public:
    enum Kind : unsigned char { KIND_NULL, KIND_INTEGER, KIND_REAL, KIND_TEXT, KIND_BLOB };

    CSQLValue() : m_nInteger(0) {} // NULL
    CSQLValue(std::nullptr_t) : CSQLValue() {}
    CSQLValue(int n) : m_eKind(KIND_INTEGER), m_nInteger(n) {}
    CSQLValue(unsigned int n) : m_eKind(KIND_INTEGER), m_nInteger(n) {}
    CSQLValue(long n) : m_eKind(KIND_INTEGER), m_nInteger(n) {}
    CSQLValue(long long n) : m_eKind(KIND_INTEGER), m_nInteger(n) {}
    CSQLValue(double d) : m_eKind(KIND_REAL), m_dReal(d) {}
    CSQLValue(const wchar_t* sz) : m_nInteger(0) {
        if (sz)
            SetText(sz, std::wcslen(sz), nullptr);
    }
    CSQLValue(std::wstring str) : m_nInteger(0) { SetText(str.data(), str.size(), &str); }
    CSQLValue(const CSQLText& text) : m_eKind(KIND_TEXT), m_eStore(STORE_SHARED), m_pShared(text.Shared()) {}

    CSQLValue(const CSQLValue& other) : m_nInteger(0) { CopyFrom(other); }
    CSQLValue(CSQLValue&& other) noexcept : m_nInteger(0) { MoveFrom(other); }
    CSQLValue& operator=(const CSQLValue& other) {
        if (this != &other) {
            CSQLValue copy(other); // may throw: this value stays as it was
            Destroy();
            MoveFrom(copy);
        }
        return *this;
    }
    CSQLValue& operator=(CSQLValue&& other) noexcept {
        if (this != &other) {
            Destroy();
            MoveFrom(other);
        }
        return *this;
    }
    ~CSQLValue() { Destroy(); }

    static CSQLValue Blob(const std::string& bytes) {
        CSQLValue value;
        new (&value.m_pShared) std::shared_ptr<const void>(std::make_shared<const std::string>(bytes));
        value.m_eKind = KIND_BLOB;
        value.m_eStore = STORE_SHARED;
        return value;
    }

    // A text of this many characters is held inside its value.
    static bool IsShortText(size_t nLength) { return nLength <= SHORT_CHARS; }

    Kind GetKind() const { return m_eKind; }
    long long GetInteger() const { return m_eKind == KIND_INTEGER ? m_nInteger : 0; }
    double GetReal() const { return m_eKind == KIND_REAL ? m_dReal : 0; }
    // A text's characters (not NUL-terminated) and their count; none for
    // another kind.
    const wchar_t* TextData() const {
        if (m_eKind != KIND_TEXT)
            return L"";
        return m_eStore == STORE_SHORT ? m_szShort
                                       : static_cast<const std::wstring*>(m_pShared.get())->data();
    }
    size_t TextLength() const {
        if (m_eKind != KIND_TEXT)
            return 0;
        return m_eStore == STORE_SHORT ? m_nShortLength
                                       : static_cast<const std::wstring*>(m_pShared.get())->size();
    }
    const std::string& GetBlob() const {
        static const std::string kNoBytes;
        return m_eKind == KIND_BLOB ? *static_cast<const std::string*>(m_pShared.get()) : kNoBytes;
    }

private:
    // Which member of the union is alive: a number (or nothing), a short
    // text's characters, or a shared heap text or blob.
    enum Store : unsigned char { STORE_NUMBER, STORE_SHORT, STORE_SHARED };
    enum { SHORT_CHARS = 8 };

    // The value is NULL when called. A long text's characters move into the
    // heap from pOwner when given.
    void SetText(const wchar_t* p, size_t nLength, std::wstring* pOwner) {
        if (IsShortText(nLength)) {
            std::wmemcpy(m_szShort, p, nLength);
            m_nShortLength = static_cast<unsigned char>(nLength);
            m_eStore = STORE_SHORT;
        } else {
            std::shared_ptr<const void> pText = pOwner
                                                    ? std::make_shared<const std::wstring>(std::move(*pOwner))
                                                    : std::make_shared<const std::wstring>(p, nLength);
            new (&m_pShared) std::shared_ptr<const void>(std::move(pText));
            m_eStore = STORE_SHARED;
        }
        m_eKind = KIND_TEXT;
    }
    void Destroy() {
        if (m_eStore == STORE_SHARED)
            m_pShared.~shared_ptr();
        m_eStore = STORE_NUMBER;
    }
    // Into a value whose union holds nothing alive; other is left NULL.
    void MoveFrom(CSQLValue& other) noexcept {
        if (other.m_eStore == STORE_SHARED)
            new (&m_pShared) std::shared_ptr<const void>(std::move(other.m_pShared));
        else
            std::memcpy(m_szShort, other.m_szShort, sizeof m_szShort);
        m_eKind = other.m_eKind;
        m_eStore = other.m_eStore;
        m_nShortLength = other.m_nShortLength;
        other.Destroy();
        other.m_eKind = KIND_NULL;
    }
    void CopyFrom(const CSQLValue& other) {
        if (other.m_eStore == STORE_SHARED)
            new (&m_pShared) std::shared_ptr<const void>(other.m_pShared);
        else
            std::memcpy(m_szShort, other.m_szShort, sizeof m_szShort);
        m_eKind = other.m_eKind;
        m_eStore = other.m_eStore;
        m_nShortLength = other.m_nShortLength;
    }

    Kind m_eKind = KIND_NULL;
    Store m_eStore = STORE_NUMBER;
    unsigned char m_nShortLength = 0;
    union {
        long long m_nInteger;
        double m_dReal;
        wchar_t m_szShort[SHORT_CHARS];
        // A blob's bytes, or a text's characters (std::string or
        // std::wstring, as the kind says).
        std::shared_ptr<const void> m_pShared;
    };
};
