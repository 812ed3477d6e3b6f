// CCssParser; see CssParser.h.
#include "engine/CssParser.h"

#include <cwctype>

namespace {

std::wstring Trim(const std::wstring& s) {
    size_t b = s.find_first_not_of(L" \t\r\n\f");
    if (b == std::wstring::npos)
        return L"";
    size_t e = s.find_last_not_of(L" \t\r\n\f");
    return s.substr(b, e - b + 1);
}

// The position of the first c at nesting depth 0 (outside quotes, () and
// {}), from pos; npos when none.
size_t FindOutside(const std::wstring& s, size_t pos, wchar_t c) {
    int depth = 0;
    wchar_t quote = 0;
    for (size_t i = pos; i < s.size(); ++i) {
        wchar_t ch = s[i];
        if (quote) {
            if (ch == quote)
                quote = 0;
            continue;
        }
        if (ch == c && depth == 0)
            return i;
        if (ch == L'"' || ch == L'\'')
            quote = ch;
        else if (ch == L'(' || ch == L'{')
            ++depth;
        else if ((ch == L')' || ch == L'}') && depth > 0)
            --depth;
    }
    return std::wstring::npos;
}

// The end of the block that opens at s[open] == '{' (the index of its '}'),
// or npos when the text ends first.
size_t BlockEnd(const std::wstring& s, size_t open) {
    int depth = 0;
    for (size_t i = open; i < s.size(); ++i) {
        if (s[i] == L'{')
            ++depth;
        else if (s[i] == L'}' && --depth == 0)
            return i;
    }
    return std::wstring::npos;
}

bool IsPropertyName(const std::wstring& name) {
    if (name.empty())
        return false;
    for (wchar_t c : name)
        if (!(iswalnum(c) || c == L'-'))
            return false;
    return true;
}

} // namespace

std::wstring CCssParser::StripComments(const std::wstring& strText) {
    std::wstring out;
    out.reserve(strText.size());
    size_t pos = 0;
    while (pos < strText.size()) {
        size_t open = strText.find(L"/*", pos);
        if (open == std::wstring::npos) {
            out.append(strText, pos, std::wstring::npos);
            break;
        }
        out.append(strText, pos, open - pos);
        size_t close = strText.find(L"*/", open + 2);
        if (close == std::wstring::npos)
            break;
        out += L' ';
        pos = close + 2;
    }
    return out;
}

int CCssParser::ParseDeclarations(const std::wstring& strText,
                                  std::vector<struCssDeclaration>& vecDeclarations) {
    int skipped = 0;
    std::wstring text = StripComments(strText);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = FindOutside(text, pos, L';');
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring decl = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (decl.empty())
            continue;
        size_t colon = decl.find(L':');
        struCssDeclaration out;
        if (colon != std::wstring::npos) {
            out.strName = Trim(decl.substr(0, colon));
            for (wchar_t& c : out.strName)
                c = static_cast<wchar_t>(towlower(c));
            out.strValue = Trim(decl.substr(colon + 1));
        }
        size_t bang = out.strValue.rfind(L'!');
        if (bang != std::wstring::npos) {
            std::wstring flag = Trim(out.strValue.substr(bang + 1));
            for (wchar_t& c : flag)
                c = static_cast<wchar_t>(towlower(c));
            if (flag == L"important") {
                out.bImportant = true;
                out.strValue = Trim(out.strValue.substr(0, bang));
            }
        }
        if (!IsPropertyName(out.strName) || out.strValue.empty()) {
            ++skipped;
            continue;
        }
        vecDeclarations.push_back(out);
    }
    return skipped;
}

int CCssParser::ParseSheet(const std::wstring& strText, std::vector<struCssRule>& vecRules) {
    int skipped = 0;
    std::wstring text = StripComments(strText);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t open = FindOutside(text, pos, L'{');
        size_t semi = FindOutside(text, pos, L';');
        // An at-rule without a block ("@import ...;") or stray text.
        if (semi != std::wstring::npos && (open == std::wstring::npos || semi < open)) {
            if (!Trim(text.substr(pos, semi - pos)).empty())
                ++skipped;
            pos = semi + 1;
            continue;
        }
        if (open == std::wstring::npos) {
            if (!Trim(text.substr(pos)).empty())
                ++skipped;
            break;
        }
        size_t close = BlockEnd(text, open);
        std::wstring prelude = Trim(text.substr(pos, open - pos));
        std::wstring body =
            text.substr(open + 1, (close == std::wstring::npos ? text.size() : close) - open - 1);
        pos = close == std::wstring::npos ? text.size() : close + 1;
        if (prelude.empty() || prelude[0] == L'@') {
            ++skipped; // media queries and the like are not part of the engine
            continue;
        }
        std::vector<struCssDeclaration> decls;
        skipped += ParseDeclarations(body, decls);
        size_t start = 0;
        while (start <= prelude.size()) {
            size_t comma = FindOutside(prelude, start, L',');
            if (comma == std::wstring::npos)
                comma = prelude.size();
            std::wstring selector = Trim(prelude.substr(start, comma - start));
            if (selector.empty())
                ++skipped;
            else
                vecRules.push_back({selector, decls});
            start = comma + 1;
        }
    }
    return skipped;
}

namespace {
// A property name as declarations hold it: trimmed and lower case.
std::wstring PropertyName(const std::wstring& strName) {
    std::wstring name = Trim(strName);
    for (wchar_t& c : name)
        c = static_cast<wchar_t>(towlower(c));
    return name;
}
} // namespace

bool CCssParser::HoldsDeclaration(const std::wstring& strStyle, const std::wstring& strName,
                                  const std::wstring& strValue) {
    std::wstring name = PropertyName(strName);
    std::vector<struCssDeclaration> decls;
    ParseDeclarations(strStyle, decls);
    std::wstring value = Trim(strValue);
    int nFound = 0;
    bool bSame = value.empty();
    for (const struCssDeclaration& decl : decls)
        if (decl.strName == name) {
            ++nFound;
            bSame = !decl.bImportant && decl.strValue == value;
        }
    return value.empty() ? nFound == 0 : nFound == 1 && bSame;
}

std::wstring CCssParser::SetDeclaration(const std::wstring& strStyle, const std::wstring& strName,
                                        const std::wstring& strValue) {
    std::wstring name = PropertyName(strName);
    std::vector<struCssDeclaration> decls;
    ParseDeclarations(strStyle, decls);
    std::wstring out;
    for (const struCssDeclaration& decl : decls)
        if (decl.strName != name)
            out += decl.strName + L":" + decl.strValue + (decl.bImportant ? L" !important;" : L";");
    std::wstring value = Trim(strValue);
    if (!value.empty())
        out += name + L":" + value + L";";
    return out;
}
