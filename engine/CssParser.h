// CCssParser: turns style sheet text and style attribute text into rules and
// declarations. It only splits the text; whether a property and its value
// mean anything is decided when the declaration is applied. What cannot be
// read (a rule without its block, a declaration without a colon, an at-rule)
// is skipped and counted so the page can be told once.
#pragma once

#include <string>
#include <vector>

struct struCssDeclaration {
    std::wstring strName; // lower case
    std::wstring strValue;
    bool bImportant = false;
};

struct struCssRule {
    std::wstring strSelector; // one selector of a comma-separated group
    std::vector<struCssDeclaration> vecDeclarations;
};

class CCssParser {
public:
    // Appends the rules of a style sheet; answers how many parts were skipped.
    static int ParseSheet(const std::wstring& strText, std::vector<struCssRule>& vecRules);
    // Appends the declarations of a block or style attribute; answers how
    // many were skipped.
    static int ParseDeclarations(const std::wstring& strText,
                                 std::vector<struCssDeclaration>& vecDeclarations);
    static std::wstring StripComments(const std::wstring& strText);
    // A style attribute with property strName set to strValue in place of
    // any earlier value (an empty value removes the property).
    static std::wstring SetDeclaration(const std::wstring& strStyle, const std::wstring& strName,
                                       const std::wstring& strValue);
    // Whether the style attribute already sets property strName to strValue
    // alone (an empty value: does not set it), so that setting it again
    // would leave the element's style as it is.
    static bool HoldsDeclaration(const std::wstring& strStyle, const std::wstring& strName,
                                 const std::wstring& strValue);
};
