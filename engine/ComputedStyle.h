// struComputedStyle: the value of every CSS property the engine knows for
// one element, after the cascade. CComputedStyle's helpers parse one
// declaration's value into it (answering false for a value or property the
// engine does not know, so the caller can skip and count it) and copy the
// inherited text properties from a parent.
//
// Lengths stay unresolved (px, %, em or auto) until layout, which knows the
// containing block and the font size.
#pragma once

#include <windows.h>

#include <string>

struct struFont;

enum class EDisplay { Inline, Block, InlineBlock, None, Table, TableRowGroup, TableRow, TableCell };
enum class EPosition { Static, Relative, Absolute };
enum class EOverflow { Visible, Hidden, Auto };
enum class ETextAlign { Left, Center, Right };
enum class EVerticalAlign { Top, Middle, Bottom, Baseline };

struct struCssLength {
    enum EUnit { Auto, Px, Percent, Em };
    EUnit eUnit = Auto;
    float fValue = 0;

    static struCssLength Pixels(float f) { return {Px, f}; }
    bool IsAuto() const { return eUnit == Auto; }
    // The length in pixels against a reference (for %) and a font size (for
    // em); auto answers fallback.
    int Resolve(int nReference, int nFontSize, int nFallback) const;
};

struct struComputedStyle {
    EDisplay eDisplay = EDisplay::Inline;
    EPosition ePosition = EPosition::Static;
    struCssLength left, top, right, bottom;
    struCssLength width, height;
    struCssLength minWidth, minHeight;
    struCssLength maxWidth, maxHeight; // auto: none
    struCssLength margin[4] = {struCssLength::Pixels(0), struCssLength::Pixels(0), struCssLength::Pixels(0),
                               struCssLength::Pixels(0)}; // top, right, bottom, left
    struCssLength padding[4] = {struCssLength::Pixels(0), struCssLength::Pixels(0), struCssLength::Pixels(0),
                                struCssLength::Pixels(0)};
    int nBorderWidth[4] = {0, 0, 0, 0};
    COLORREF crBorder[4] = {0, 0, 0, 0};
    bool bBorderSolid[4] = {false, false, false, false};
    bool bBorderBox = false; // box-sizing: border-box
    EOverflow eOverflow = EOverflow::Visible;
    bool bHasBackground = false;
    COLORREF crBackground = 0;
    std::wstring strBackgroundImage; // the url() text, unresolved
    int nBorderSpacing = 0;
    // Inherited text properties.
    COLORREF crColor = RGB(0, 0, 0);
    std::wstring strFontFamily = L"Microsoft YaHei, WenQuanYi Micro Hei, SimSun, Tahoma";
    int nFontSize = 14;
    int nFontWeight = 400;
    bool bItalic = false;
    ETextAlign eTextAlign = ETextAlign::Left;
    struCssLength lineHeight; // auto: normal
    bool bNoWrap = false;
    bool bVisibilityHidden = false;
    // Not inherited.
    EVerticalAlign eVerticalAlign = EVerticalAlign::Baseline;
    // The element placed by left/top without a position: the engine's older
    // placement, relative to its parent's box.
    bool bParentPlaced = false;
    // The font of the text properties, found on first use by the layout.
    mutable struFont* pFont = nullptr;

    bool IsOutOfFlow() const { return ePosition == EPosition::Absolute || bParentPlaced; }
    bool IsPositioned() const { return ePosition != EPosition::Static || bParentPlaced; }
    bool IsInlineLevel() const { return eDisplay == EDisplay::Inline || eDisplay == EDisplay::InlineBlock; }
};

class CComputedStyle {
public:
    // Applies one declaration (name lower case); false when the property or
    // its value is not one the engine knows (the style is then unchanged).
    static bool Apply(struComputedStyle& style, const std::wstring& strName, const std::wstring& strValue);
    // The inherited properties of parent, every other one at its initial value.
    static struComputedStyle Inherit(const struComputedStyle& parent);
    static bool ParseLength(const std::wstring& strValue, struCssLength& length, bool bAllowAuto);
};
