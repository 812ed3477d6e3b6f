// CElementSelector; see ElementSelector.h.
#include "engine/ElementSelector.h"

#include "engine/DomElement.h"

#include <cwctype>

namespace {
const wchar_t kPresenceOnly[] = L"\x01";

bool IsNameChar(wchar_t c) {
    return iswalnum(c) || c == L'-' || c == L'_' || c > 0x7F;
}

struct struPseudoClass {
    const wchar_t* szName;
    UINT nState;
};
const struPseudoClass kPseudoClasses[] = {{L"hover", NIMBO_STATE_HOVER},
                                          {L"focus", NIMBO_STATE_FOCUS},
                                          {L"checked", NIMBO_STATE_CHECKED},
                                          {L"disabled", NIMBO_STATE_DISABLED},
                                          {L"current", NIMBO_STATE_CURRENT}};

// The element's state bits, with the checked and disabled attributes a page
// writes in its HTML counted as their states.
UINT StatesOf(const HELEMENT& element) {
    UINT states = element->m_nState;
    if (element->HasAttribute(L"checked"))
        states |= NIMBO_STATE_CHECKED;
    if (element->HasAttribute(L"disabled"))
        states |= NIMBO_STATE_DISABLED;
    return states;
}
} // namespace

CElementSelector::CElementSelector(const std::wstring& strSelector) {
    size_t pos = 0;
    while (pos < strSelector.size()) {
        while (pos < strSelector.size() && iswspace(strSelector[pos]))
            ++pos;
        if (pos >= strSelector.size())
            break;
        size_t end = pos;
        bool inBracket = false;
        while (end < strSelector.size() && (inBracket || !iswspace(strSelector[end]))) {
            if (strSelector[end] == L'[')
                inBracket = true;
            if (strSelector[end] == L']')
                inBracket = false;
            ++end;
        }
        struCompound compound;
        if (!ParseCompound(strSelector.substr(pos, end - pos), compound))
            m_bValid = false;
        m_vecParts.push_back(compound);
        pos = end;
    }
    if (m_vecParts.empty())
        m_bValid = false;
}

bool CElementSelector::ParseCompound(const std::wstring& text, struCompound& compound) {
    size_t i = 0;
    auto readName = [&]() {
        size_t start = i;
        while (i < text.size() && IsNameChar(text[i]))
            ++i;
        return text.substr(start, i - start);
    };
    if (i < text.size() && text[i] == L'*')
        ++i;
    else {
        compound.strTag = readName();
        for (wchar_t& c : compound.strTag)
            c = static_cast<wchar_t>(towlower(c));
    }
    while (i < text.size()) {
        wchar_t c = text[i++];
        if (c == L'#') {
            compound.strId = readName();
            if (compound.strId.empty())
                return false;
        } else if (c == L'.') {
            std::wstring name = readName();
            if (name.empty())
                return false;
            compound.vecClasses.push_back(name);
        } else if (c == L':') {
            std::wstring name = readName();
            for (wchar_t& ch : name)
                ch = static_cast<wchar_t>(towlower(ch));
            UINT state = 0;
            for (const struPseudoClass& pseudo : kPseudoClasses)
                if (name == pseudo.szName)
                    state = pseudo.nState;
            if (!state)
                return false;
            compound.nStates |= state;
        } else if (c == L'[') {
            size_t close = text.find(L']', i);
            if (close == std::wstring::npos)
                return false;
            std::wstring inner = text.substr(i, close - i);
            i = close + 1;
            size_t eq = inner.find(L'=');
            if (eq == std::wstring::npos) {
                compound.vecAttrs.emplace_back(inner, kPresenceOnly);
                continue;
            }
            std::wstring value = inner.substr(eq + 1);
            if (value.size() >= 2 && (value[0] == L'\'' || value[0] == L'"') && value.back() == value[0])
                value = value.substr(1, value.size() - 2);
            compound.vecAttrs.emplace_back(inner.substr(0, eq), value);
        } else {
            return false;
        }
    }
    return true;
}

bool CElementSelector::MatchesCompound(const struCompound& compound, const HELEMENT& element) {
    if (!element || element->IsText())
        return false;
    if (!compound.strTag.empty() && compound.strTag != element->GetTag())
        return false;
    if (!compound.strId.empty() && element->GetAttribute(L"id") != compound.strId)
        return false;
    for (const std::wstring& name : compound.vecClasses)
        if (!element->HasClass(name))
            return false;
    if (compound.nStates && (StatesOf(element) & compound.nStates) != compound.nStates)
        return false;
    for (const auto& attr : compound.vecAttrs) {
        if (!element->HasAttribute(attr.first))
            return false;
        if (attr.second != kPresenceOnly && element->GetAttribute(attr.first) != attr.second)
            return false;
    }
    return true;
}

bool CElementSelector::MatchesFrom(const HELEMENT& element, int nIndex) const {
    if (!MatchesCompound(m_vecParts[static_cast<size_t>(nIndex)], element))
        return false;
    if (nIndex == 0)
        return true;
    for (HELEMENT up = element->GetParent(); up; up = up->GetParent())
        if (MatchesFrom(up, nIndex - 1))
            return true;
    return false;
}

bool CElementSelector::Matches(const HELEMENT& element) const {
    return m_bValid && MatchesFrom(element, static_cast<int>(m_vecParts.size()) - 1);
}

void CElementSelector::Select(const HELEMENT& root, std::vector<HELEMENT>& found, bool bFirstOnly) const {
    if (!root || !m_bValid)
        return;
    for (const HELEMENT& child : root->GetChildren()) {
        if (bFirstOnly && !found.empty())
            return;
        if (Matches(child))
            found.push_back(child);
        Select(child, found, bFirstOnly);
    }
}

int CElementSelector::Specificity() const {
    int ids = 0, classes = 0, tags = 0;
    for (const struCompound& part : m_vecParts) {
        ids += part.strId.empty() ? 0 : 1;
        classes += static_cast<int>(part.vecClasses.size() + part.vecAttrs.size());
        for (UINT bits = part.nStates; bits; bits &= bits - 1)
            ++classes;
        tags += (part.strTag.empty() || part.strTag == L"*") ? 0 : 1;
    }
    return ids * 10000 + classes * 100 + tags;
}
