// CComputedStyle; see ComputedStyle.h. One table maps each property name to
// the function that parses its value; shorthands expand into their sides.
#include "engine/ComputedStyle.h"

#include "engine/DomElement.h"

#include <cwctype>
#include <vector>

namespace {

std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s)
        c = static_cast<wchar_t>(towlower(c));
    return s;
}

// The value split at blanks outside parentheses.
std::vector<std::wstring> Words(const std::wstring& s) {
    std::vector<std::wstring> words;
    std::wstring word;
    int depth = 0;
    for (wchar_t c : s) {
        if (c == L'(')
            ++depth;
        if (c == L')')
            --depth;
        if (iswspace(c) && depth == 0) {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

template <typename T> struct struKeyword {
    const wchar_t* szName;
    T value;
};

template <typename T, size_t N>
bool ParseKeyword(const std::wstring& value, const struKeyword<T> (&table)[N], T& out) {
    std::wstring v = Lower(value);
    for (const auto& entry : table)
        if (v == entry.szName) {
            out = entry.value;
            return true;
        }
    return false;
}

const struKeyword<EDisplay> kDisplays[] = {
    {L"inline", EDisplay::Inline},
    {L"block", EDisplay::Block},
    {L"list-item", EDisplay::Block},
    {L"inline-block", EDisplay::InlineBlock},
    {L"none", EDisplay::None},
    {L"table", EDisplay::Table},
    {L"inline-table", EDisplay::Table},
    {L"table-row-group", EDisplay::TableRowGroup},
    {L"table-header-group", EDisplay::TableRowGroup},
    {L"table-footer-group", EDisplay::TableRowGroup},
    {L"table-row", EDisplay::TableRow},
    {L"table-cell", EDisplay::TableCell},
};
const struKeyword<EPosition> kPositions[] = {
    {L"static", EPosition::Static}, {L"relative", EPosition::Relative}, {L"absolute", EPosition::Absolute}};
const struKeyword<EOverflow> kOverflows[] = {{L"visible", EOverflow::Visible},
                                             {L"hidden", EOverflow::Hidden},
                                             {L"auto", EOverflow::Auto},
                                             {L"scroll", EOverflow::Auto}};
const struKeyword<ETextAlign> kTextAligns[] = {
    {L"left", ETextAlign::Left},     {L"start", ETextAlign::Left},  {L"justify", ETextAlign::Left},
    {L"center", ETextAlign::Center}, {L"right", ETextAlign::Right}, {L"end", ETextAlign::Right}};
const struKeyword<EVerticalAlign> kVerticalAligns[] = {
    {L"top", EVerticalAlign::Top},       {L"middle", EVerticalAlign::Middle},
    {L"bottom", EVerticalAlign::Bottom}, {L"baseline", EVerticalAlign::Baseline},
    {L"text-top", EVerticalAlign::Top},  {L"text-bottom", EVerticalAlign::Bottom}};
const struKeyword<int> kFontSizes[] = {{L"xx-small", 9}, {L"x-small", 10}, {L"small", 13},   {L"medium", 16},
                                       {L"large", 18},   {L"x-large", 24}, {L"xx-large", 32}};

using ApplyFn = bool (*)(struComputedStyle&, const std::wstring&, int);

bool ApplyDisplay(struComputedStyle& s, const std::wstring& v, int) {
    return ParseKeyword(v, kDisplays, s.eDisplay);
}
bool ApplyPosition(struComputedStyle& s, const std::wstring& v, int) {
    return ParseKeyword(v, kPositions, s.ePosition);
}
bool ApplyOverflow(struComputedStyle& s, const std::wstring& v, int) {
    return ParseKeyword(v, kOverflows, s.eOverflow);
}
bool ApplyTextAlign(struComputedStyle& s, const std::wstring& v, int) {
    return ParseKeyword(v, kTextAligns, s.eTextAlign);
}
bool ApplyVerticalAlign(struComputedStyle& s, const std::wstring& v, int) {
    return ParseKeyword(v, kVerticalAligns, s.eVerticalAlign);
}

// The offset of a length member, so one function serves every box length.
struCssLength* LengthOf(struComputedStyle& s, int nWhich) {
    struCssLength* table[] = {&s.left,       &s.top,        &s.right,      &s.bottom,    &s.width,
                              &s.height,     &s.minWidth,   &s.minHeight,  &s.maxWidth,  &s.maxHeight,
                              &s.margin[0],  &s.margin[1],  &s.margin[2],  &s.margin[3], &s.padding[0],
                              &s.padding[1], &s.padding[2], &s.padding[3], &s.lineHeight};
    return table[nWhich];
}
enum {
    kLeft,
    kTop,
    kRight,
    kBottom,
    kWidth,
    kHeight,
    kMinW,
    kMinH,
    kMaxW,
    kMaxH,
    kMargin,
    kPadding = 14,
    kLine = 18
};

bool ApplyLength(struComputedStyle& s, const std::wstring& v, int nWhich) {
    bool allowAuto = nWhich < kPadding || nWhich == kLine;
    std::wstring lower = Lower(v);
    if ((nWhich == kMaxW || nWhich == kMaxH) && lower == L"none") {
        *LengthOf(s, nWhich) = struCssLength();
        return true;
    }
    if (nWhich == kLine && lower == L"normal") {
        s.lineHeight = struCssLength();
        return true;
    }
    if (nWhich == kLine && !v.empty() && v.find_first_not_of(L"0123456789.") == std::wstring::npos) {
        s.lineHeight = {struCssLength::Em, static_cast<float>(_wtof(v.c_str()))};
        return true;
    }
    return CComputedStyle::ParseLength(v, *LengthOf(s, nWhich), allowAuto);
}

// margin / padding: one to four lengths, top right bottom left.
bool ApplySides(struComputedStyle& s, const std::wstring& v, int nFirst) {
    std::vector<std::wstring> words = Words(v);
    if (words.empty() || words.size() > 4)
        return false;
    struCssLength parsed[4];
    for (size_t i = 0; i < words.size(); ++i)
        if (!CComputedStyle::ParseLength(words[i], parsed[i], nFirst == kMargin))
            return false;
    static const int kFrom[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
    for (int side = 0; side < 4; ++side)
        *LengthOf(s, nFirst + side) = parsed[kFrom[words.size() - 1][side]];
    return true;
}

bool ParseBorderWidth(const std::wstring& word, int& width) {
    std::wstring w = Lower(word);
    if (w == L"thin")
        width = 1;
    else if (w == L"medium")
        width = 3;
    else if (w == L"thick")
        width = 5;
    else {
        struCssLength length;
        if (!CComputedStyle::ParseLength(w, length, false) || length.eUnit != struCssLength::Px)
            return false;
        width = static_cast<int>(length.fValue);
    }
    return true;
}

// border / border-<side>: any of a width, a style (solid or none) and a colour.
// nWhich is the side, or -1 for all four.
bool ApplyBorder(struComputedStyle& s, const std::wstring& v, int nWhich) {
    int width = 3;
    bool solid = false;
    COLORREF color = s.crColor;
    for (const std::wstring& word : Words(v)) {
        std::wstring w = Lower(word);
        if (w == L"solid")
            solid = true;
        else if (w == L"none" || w == L"hidden")
            solid = false;
        else if (!ParseBorderWidth(w, width) && !ParseCssColor(w, color))
            return false;
    }
    for (int side = 0; side < 4; ++side)
        if (nWhich < 0 || nWhich == side) {
            s.nBorderWidth[side] = solid ? width : 0;
            s.bBorderSolid[side] = solid;
            s.crBorder[side] = color;
        }
    return true;
}

bool ApplyBorderWidth(struComputedStyle& s, const std::wstring& v, int) {
    std::vector<std::wstring> words = Words(v);
    if (words.empty() || words.size() > 4)
        return false;
    int widths[4];
    for (size_t i = 0; i < words.size(); ++i)
        if (!ParseBorderWidth(words[i], widths[i]))
            return false;
    static const int kFrom[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
    for (int side = 0; side < 4; ++side)
        s.nBorderWidth[side] = s.bBorderSolid[side] ? widths[kFrom[words.size() - 1][side]] : 0;
    return true;
}

bool ApplyBorderColor(struComputedStyle& s, const std::wstring& v, int) {
    COLORREF color;
    if (!ParseCssColor(v, color))
        return false;
    for (COLORREF& side : s.crBorder)
        side = color;
    return true;
}

bool ApplyBorderStyle(struComputedStyle& s, const std::wstring& v, int) {
    std::wstring w = Lower(v);
    if (w != L"solid" && w != L"none" && w != L"hidden")
        return false;
    for (int side = 0; side < 4; ++side) {
        s.bBorderSolid[side] = w == L"solid";
        if (!s.bBorderSolid[side])
            s.nBorderWidth[side] = 0;
        else if (s.nBorderWidth[side] == 0)
            s.nBorderWidth[side] = 3;
    }
    return true;
}

bool ApplyBoxSizing(struComputedStyle& s, const std::wstring& v, int) {
    std::wstring w = Lower(v);
    if (w != L"border-box" && w != L"content-box")
        return false;
    s.bBorderBox = w == L"border-box";
    return true;
}

bool ParseUrl(const std::wstring& word, std::wstring& url) {
    if (Lower(word.substr(0, 4)) != L"url(" || word.back() != L')')
        return false;
    url = word.substr(4, word.size() - 5);
    if (url.size() >= 2 && (url[0] == L'\'' || url[0] == L'"') && url.back() == url[0])
        url = url.substr(1, url.size() - 2);
    return true;
}

bool ApplyBackgroundColor(struComputedStyle& s, const std::wstring& v, int) {
    if (Lower(v) == L"transparent") {
        s.bHasBackground = false;
        return true;
    }
    COLORREF color;
    if (!ParseCssColor(v, color))
        return false;
    s.bHasBackground = true;
    s.crBackground = color;
    return true;
}

bool ApplyBackgroundImage(struComputedStyle& s, const std::wstring& v, int) {
    if (Lower(v) == L"none") {
        s.strBackgroundImage.clear();
        return true;
    }
    return ParseUrl(v, s.strBackgroundImage);
}

// background: a colour and/or an image; position and repeat words are taken
// as the engine's only ones (top left, no repeat).
bool ApplyBackground(struComputedStyle& s, const std::wstring& v, int) {
    struComputedStyle out = s;
    out.bHasBackground = false;
    out.strBackgroundImage.clear();
    for (const std::wstring& word : Words(v)) {
        std::wstring w = Lower(word);
        if (w == L"no-repeat" || w == L"none" || w == L"transparent" || w == L"left" || w == L"top")
            continue;
        if (!ApplyBackgroundImage(out, word, 0) && !ApplyBackgroundColor(out, word, 0))
            return false;
    }
    s = out;
    return true;
}

bool ApplyColor(struComputedStyle& s, const std::wstring& v, int) {
    return ParseCssColor(v, s.crColor);
}

bool ApplyFontFamily(struComputedStyle& s, const std::wstring& v, int) {
    if (v.empty())
        return false;
    s.strFontFamily = v;
    return true;
}

bool ApplyFontSize(struComputedStyle& s, const std::wstring& v, int) {
    int named;
    if (ParseKeyword(v, kFontSizes, named)) {
        s.nFontSize = named;
        return true;
    }
    struCssLength length;
    if (!CComputedStyle::ParseLength(v, length, false) || length.fValue <= 0)
        return false;
    // em and % are of the inherited size, which the style holds at this point.
    s.nFontSize = length.Resolve(s.nFontSize, s.nFontSize, s.nFontSize);
    return true;
}

bool ApplyFontWeight(struComputedStyle& s, const std::wstring& v, int) {
    std::wstring w = Lower(v);
    if (w == L"normal")
        s.nFontWeight = 400;
    else if (w == L"bold" || w == L"bolder")
        s.nFontWeight = 700;
    else if (w == L"lighter")
        s.nFontWeight = 300;
    else if (!w.empty() && w.find_first_not_of(L"0123456789") == std::wstring::npos &&
             _wtoi(w.c_str()) >= 100 && _wtoi(w.c_str()) <= 900)
        s.nFontWeight = _wtoi(w.c_str());
    else
        return false;
    return true;
}

bool ApplyFontStyle(struComputedStyle& s, const std::wstring& v, int) {
    std::wstring w = Lower(v);
    if (w != L"normal" && w != L"italic" && w != L"oblique")
        return false;
    s.bItalic = w != L"normal";
    return true;
}

bool ApplyWhiteSpace(struComputedStyle& s, const std::wstring& v, int) {
    std::wstring w = Lower(v);
    if (w != L"normal" && w != L"nowrap")
        return false;
    s.bNoWrap = w == L"nowrap";
    return true;
}

bool ApplyVisibility(struComputedStyle& s, const std::wstring& v, int) {
    std::wstring w = Lower(v);
    if (w != L"visible" && w != L"hidden" && w != L"collapse")
        return false;
    s.bVisibilityHidden = w != L"visible";
    return true;
}

bool ApplyBorderSpacing(struComputedStyle& s, const std::wstring& v, int) {
    struCssLength length;
    if (!CComputedStyle::ParseLength(v, length, false) || length.eUnit != struCssLength::Px)
        return false;
    s.nBorderSpacing = static_cast<int>(length.fValue);
    return true;
}

struct struProperty {
    const wchar_t* szName;
    ApplyFn fn;
    int nArg;
};
const struProperty kProperties[] = {
    {L"display", ApplyDisplay, 0},
    {L"position", ApplyPosition, 0},
    {L"left", ApplyLength, kLeft},
    {L"top", ApplyLength, kTop},
    {L"right", ApplyLength, kRight},
    {L"bottom", ApplyLength, kBottom},
    {L"width", ApplyLength, kWidth},
    {L"height", ApplyLength, kHeight},
    {L"min-width", ApplyLength, kMinW},
    {L"min-height", ApplyLength, kMinH},
    {L"max-width", ApplyLength, kMaxW},
    {L"max-height", ApplyLength, kMaxH},
    {L"margin", ApplySides, kMargin},
    {L"margin-top", ApplyLength, kMargin},
    {L"margin-right", ApplyLength, kMargin + 1},
    {L"margin-bottom", ApplyLength, kMargin + 2},
    {L"margin-left", ApplyLength, kMargin + 3},
    {L"padding", ApplySides, kPadding},
    {L"padding-top", ApplyLength, kPadding},
    {L"padding-right", ApplyLength, kPadding + 1},
    {L"padding-bottom", ApplyLength, kPadding + 2},
    {L"padding-left", ApplyLength, kPadding + 3},
    {L"border", ApplyBorder, -1},
    {L"border-top", ApplyBorder, 0},
    {L"border-right", ApplyBorder, 1},
    {L"border-bottom", ApplyBorder, 2},
    {L"border-left", ApplyBorder, 3},
    {L"border-width", ApplyBorderWidth, 0},
    {L"border-color", ApplyBorderColor, 0},
    {L"border-style", ApplyBorderStyle, 0},
    {L"border-spacing", ApplyBorderSpacing, 0},
    {L"box-sizing", ApplyBoxSizing, 0},
    {L"overflow", ApplyOverflow, 0},
    {L"overflow-y", ApplyOverflow, 0},
    {L"background", ApplyBackground, 0},
    {L"background-color", ApplyBackgroundColor, 0},
    {L"background-image", ApplyBackgroundImage, 0},
    {L"color", ApplyColor, 0},
    {L"font-family", ApplyFontFamily, 0},
    {L"font-size", ApplyFontSize, 0},
    {L"font-weight", ApplyFontWeight, 0},
    {L"font-style", ApplyFontStyle, 0},
    {L"text-align", ApplyTextAlign, 0},
    {L"vertical-align", ApplyVerticalAlign, 0},
    {L"line-height", ApplyLength, kLine},
    {L"white-space", ApplyWhiteSpace, 0},
    {L"visibility", ApplyVisibility, 0},
};

} // namespace

int struCssLength::Resolve(int nReference, int nFontSize, int nFallback) const {
    switch (eUnit) {
    case Px:
        return static_cast<int>(fValue + (fValue >= 0 ? 0.5f : -0.5f));
    case Percent:
        return static_cast<int>(static_cast<float>(nReference) * fValue / 100.0f);
    case Em:
        return static_cast<int>(static_cast<float>(nFontSize) * fValue + 0.5f);
    default:
        return nFallback;
    }
}

bool CComputedStyle::ParseLength(const std::wstring& strValue, struCssLength& length, bool bAllowAuto) {
    std::wstring v = Lower(strValue);
    if (v == L"auto") {
        if (!bAllowAuto)
            return false;
        length = struCssLength();
        return true;
    }
    if (v.empty())
        return false;
    wchar_t* end = nullptr;
    float f = static_cast<float>(wcstod(v.c_str(), &end));
    if (end == v.c_str())
        return false;
    std::wstring unit(end);
    if (unit == L"px" || (unit.empty()))
        length = {struCssLength::Px, f};
    else if (unit == L"%")
        length = {struCssLength::Percent, f};
    else if (unit == L"em" || unit == L"rem")
        length = {struCssLength::Em, f};
    else if (unit == L"pt")
        length = {struCssLength::Px, f * 4.0f / 3.0f};
    else
        return false;
    return true;
}

bool CComputedStyle::Apply(struComputedStyle& style, const std::wstring& strName,
                           const std::wstring& strValue) {
    for (const struProperty& property : kProperties)
        if (strName == property.szName)
            return property.fn(style, strValue, property.nArg);
    return false;
}

struComputedStyle CComputedStyle::Inherit(const struComputedStyle& parent) {
    struComputedStyle style;
    style.crColor = parent.crColor;
    style.strFontFamily = parent.strFontFamily;
    style.nFontSize = parent.nFontSize;
    style.nFontWeight = parent.nFontWeight;
    style.bItalic = parent.bItalic;
    style.eTextAlign = parent.eTextAlign;
    style.lineHeight = parent.lineHeight;
    style.bNoWrap = parent.bNoWrap;
    style.bVisibilityHidden = parent.bVisibilityHidden;
    return style;
}
