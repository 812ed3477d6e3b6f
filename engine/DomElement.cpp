// CDomElement; see DomElement.h.
#include "engine/DomElement.h"

#include "engine/DomDocument.h"

#include <cwctype>

namespace {

std::wstring Trim(const std::wstring& s) {
    size_t b = s.find_first_not_of(L" \t\r\n");
    if (b == std::wstring::npos)
        return L"";
    size_t e = s.find_last_not_of(L" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s)
        c = static_cast<wchar_t>(towlower(c));
    return s;
}

struct struNamedColor {
    const wchar_t* szName;
    COLORREF cr;
};
const struNamedColor kNamedColors[] = {
    {L"black", RGB(0, 0, 0)},      {L"white", RGB(255, 255, 255)}, {L"red", RGB(255, 0, 0)},
    {L"green", RGB(0, 128, 0)},    {L"lime", RGB(0, 255, 0)},      {L"blue", RGB(0, 0, 255)},
    {L"yellow", RGB(255, 255, 0)}, {L"gray", RGB(128, 128, 128)},  {L"silver", RGB(192, 192, 192)},
    {L"orange", RGB(255, 165, 0)}, {L"navy", RGB(0, 0, 128)},      {L"purple", RGB(128, 0, 128)},
};

} // namespace

bool ParseCssColor(const std::wstring& strText, COLORREF& cr) {
    std::wstring s = Lower(Trim(strText));
    if (s.size() == 4 && s[0] == L'#') {
        unsigned long v = wcstoul(s.c_str() + 1, nullptr, 16);
        cr = RGB(((v >> 8) & 0xF) * 17, ((v >> 4) & 0xF) * 17, (v & 0xF) * 17);
        return true;
    }
    if (s.size() == 7 && s[0] == L'#') {
        unsigned long v = wcstoul(s.c_str() + 1, nullptr, 16);
        cr = RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
        return true;
    }
    if (s.compare(0, 4, L"rgb(") == 0) {
        int r = 0, g = 0, b = 0;
        if (swscanf(s.c_str(), L"rgb(%d,%d,%d)", &r, &g, &b) != 3 &&
            swscanf(s.c_str(), L"rgb( %d , %d , %d )", &r, &g, &b) != 3)
            return false;
        cr = RGB(r & 0xFF, g & 0xFF, b & 0xFF);
        return true;
    }
    for (const struNamedColor& named : kNamedColors)
        if (s == named.szName) {
            cr = named.cr;
            return true;
        }
    return false;
}

bool CDomElement::HasAttribute(const std::wstring& strName) const {
    for (const auto& attr : m_vecAttrs)
        if (attr.first == strName)
            return true;
    return false;
}

std::wstring CDomElement::GetAttribute(const std::wstring& strName) const {
    for (const auto& attr : m_vecAttrs)
        if (attr.first == strName)
            return attr.second;
    return L"";
}

void CDomElement::SetAttribute(const std::wstring& strName, const std::wstring& strValue) {
    for (auto& attr : m_vecAttrs)
        if (attr.first == strName) {
            attr.second = strValue;
            return;
        }
    m_vecAttrs.emplace_back(strName, strValue);
}

void CDomElement::RemoveAttribute(const std::wstring& strName) {
    for (size_t i = 0; i < m_vecAttrs.size(); ++i)
        if (m_vecAttrs[i].first == strName) {
            m_vecAttrs.erase(m_vecAttrs.begin() + static_cast<long>(i));
            return;
        }
}

bool CDomElement::HasClass(const std::wstring& strClass) const {
    std::wstring classes = L" " + GetAttribute(L"class") + L" ";
    for (wchar_t& c : classes)
        if (c == L'\t' || c == L'\n' || c == L'\r')
            c = L' ';
    return classes.find(L" " + strClass + L" ") != std::wstring::npos;
}

std::wstring CDomElement::GetText() const {
    if (IsText())
        return m_strText;
    std::wstring text;
    for (size_t i = 0; i < m_vecChildren.size(); ++i) {
        const HELEMENT& child = m_vecChildren[i];
        // The blanks the parser keeps between inline elements separate words
        // on the screen; the text reads as the page wrote its words.
        bool separator =
            i > 0 && child->IsText() && child->m_strText.find_first_not_of(L" \t\r\n") == std::wstring::npos;
        if (child->GetTag() != L"script" && child->GetTag() != L"style" && !separator)
            text += child->GetText();
    }
    return text;
}

void CDomElement::AppendChild(const HELEMENT& child) {
    child->m_pParent = weak_from_this();
    child->m_pDoc = m_pDoc;
    m_vecChildren.push_back(child);
}

void CDomElement::InsertChild(size_t nPos, const HELEMENT& child) {
    child->m_pParent = weak_from_this();
    child->m_pDoc = m_pDoc;
    if (nPos > m_vecChildren.size())
        nPos = m_vecChildren.size();
    m_vecChildren.insert(m_vecChildren.begin() + static_cast<long>(nPos), child);
}

bool CDomElement::RemoveChild(const HELEMENT& child) {
    for (size_t i = 0; i < m_vecChildren.size(); ++i)
        if (m_vecChildren[i] == child) {
            m_vecChildren.erase(m_vecChildren.begin() + static_cast<long>(i));
            child->m_pParent.reset();
            NoteDetached();
            return true;
        }
    return false;
}

bool CDomElement::IsInDocument() const {
    std::shared_ptr<CDomDocument> doc = m_pDoc.lock();
    if (!doc)
        return false;
    const CDomElement* top = this;
    for (HELEMENT up = GetParent(); up; up = up->GetParent())
        top = up.get();
    return doc->GetRoot().get() == top;
}

void CDomElement::RemoveChildren() {
    if (m_vecChildren.empty())
        return;
    for (const HELEMENT& child : m_vecChildren)
        child->m_pParent.reset();
    m_vecChildren.clear();
    NoteDetached();
}

void CDomElement::NoteDetached() const {
    if (std::shared_ptr<CDomDocument> doc = m_pDoc.lock())
        doc->NoteDetached();
}

bool CDomElement::IsClickable() const {
    if (m_strTag == L"button")
        return true;
    if (m_strTag == L"input") {
        std::wstring type = Lower(GetAttribute(L"type"));
        return type == L"button" || type == L"submit";
    }
    if (m_strTag == L"li") {
        HELEMENT parent = GetParent();
        return parent && parent->GetTag() == L"menu";
    }
    return false;
}

bool CDomElement::IsInput() const {
    if (m_strTag == L"textarea")
        return true;
    if (m_strTag != L"input")
        return false;
    std::wstring type = Lower(GetAttribute(L"type"));
    return type.empty() || type == L"text" || type == L"password";
}
