// CSQLText: the text of one statement of a statement set. Copies share the
// one immutable text, so a set of many statements with the same text (a
// batch of history rows) holds it once, and the transaction knows at a
// glance that a statement runs the text it has just prepared.
// Reads like a const std::wstring wherever one is expected.
#pragma once

#include <memory>
#include <string>

class CSQLText {
public:
    CSQLText() : m_pText(EmptyText()) {}
    CSQLText(const wchar_t* sz) : CSQLText(std::wstring(sz ? sz : L"")) {}
    CSQLText(std::wstring str) : m_pText(std::make_shared<const std::wstring>(std::move(str))) {}

    const std::wstring& str() const { return *m_pText; }
    operator const std::wstring&() const { return *m_pText; }
    const wchar_t* c_str() const { return m_pText->c_str(); }
    bool empty() const { return m_pText->empty(); }
    // For holders that share the text (a statement's bound value).
    const std::shared_ptr<const std::wstring>& Shared() const { return m_pText; }

    // The same text; a copy of the same text is found without comparing.
    bool operator==(const CSQLText& other) const {
        return m_pText == other.m_pText || *m_pText == *other.m_pText;
    }
    bool operator!=(const CSQLText& other) const { return !(*this == other); }

private:
    static const std::shared_ptr<const std::wstring>& EmptyText() {
        static const std::shared_ptr<const std::wstring> kEmpty = std::make_shared<const std::wstring>();
        return kEmpty;
    }

    std::shared_ptr<const std::wstring> m_pText;
};
