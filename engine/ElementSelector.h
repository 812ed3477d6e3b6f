// CElementSelector: the small CSS selector subset pages and windows use to
// find elements: tag, *, #id, .class, [attr], [attr='v'] (quotes optional),
// compounds of these, the state pseudo-classes :hover, :focus, :checked,
// :disabled and :current (from the element's state bits; :checked and
// :disabled also from the attributes of the same name), and descendant
// chains separated by blanks. Style sheets rank matches by Specificity.
#pragma once

#include "engine/nimboUI.h"

#include <string>
#include <utility>
#include <vector>

class CElementSelector {
public:
    explicit CElementSelector(const std::wstring& strSelector);
    bool IsValid() const { return m_bValid; }
    bool Matches(const HELEMENT& element) const;
    // Elements below (not including) root that match, in document order.
    void Select(const HELEMENT& root, std::vector<HELEMENT>& found, bool bFirstOnly) const;
    // ids * 10000 + (classes, attributes, pseudo-classes) * 100 + tags.
    int Specificity() const;

private:
    struct struCompound {
        std::wstring strTag; // empty or "*": any
        std::wstring strId;
        std::vector<std::wstring> vecClasses;
        std::vector<std::pair<std::wstring, std::wstring>> vecAttrs; // value "\x01": presence only
        UINT nStates = 0;                                            // NIMBO_STATE_* bits all required
    };
    bool ParseCompound(const std::wstring& text, struCompound& compound);
    static bool MatchesCompound(const struCompound& compound, const HELEMENT& element);
    bool MatchesFrom(const HELEMENT& element, int nIndex) const;

    std::vector<struCompound> m_vecParts;
    bool m_bValid = true;
};
