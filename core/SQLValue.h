// CSQLValue: one value bound to a statement's next '?' parameter. Every
// value that comes from outside the program (a page, the server, a device,
// the user) reaches SQL this way and never as part of the statement text.
// The implicit constructors let callers write a parameter list inline:
//   db.ExecuteSQLCommandWithReturn(L"update t set a=? where b=?;", {nValue, strName});
#pragma once

#include <string>
#include <vector>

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

    static CSQLValue Blob(const std::string& bytes) {
        CSQLValue value;
        value.m_eKind = KIND_BLOB;
        value.m_strBlob = bytes;
        return value;
    }

    Kind GetKind() const { return m_eKind; }
    long long GetInteger() const { return m_nInteger; }
    double GetReal() const { return m_dReal; }
    const std::wstring& GetText() const { return m_strText; }
    const std::string& GetBlob() const { return m_strBlob; }

private:
    Kind m_eKind = KIND_NULL;
    long long m_nInteger = 0;
    double m_dReal = 0;
    std::wstring m_strText;
    std::string m_strBlob;
};

// The values of one statement's parameters, in the order of its '?' marks.
typedef std::vector<CSQLValue> SQLParams;
