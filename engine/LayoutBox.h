// CLayoutBox: what the last layout found for one element or text node: its
// computed style, its border box, the line pieces of its text (text nodes)
// or of its inline box (inline elements), and its scroll state. The box is
// owned by the node (CDomElement::m_pBox) and reused by every layout, so a
// scroll position survives a relayout.
//
// Coordinates are window client coordinates with every scroll container at
// its top: painting, hit testing and CEngineWindow::GetElementRect take the
// scroll offsets of the ancestors off.
#pragma once

#include "engine/ComputedStyle.h"

#include <windows.h>

#include <string>
#include <vector>

struct struFont;

// One line's piece of a text node (nStart/nLen in strText) or of an inline
// element (the text range unused).
struct struLineFragment {
    RECT rc;
    int nBaseline = 0;
    size_t nStart = 0;
    size_t nLen = 0;
};

class CLayoutBox {
public:
    struComputedStyle m_style;
    unsigned m_nPass = 0; // the layout pass that placed this box last
    RECT m_rcBorder{0, 0, 0, 0};
    int m_nBorder[4] = {0, 0, 0, 0}; // top, right, bottom, left
    int m_nPadding[4] = {0, 0, 0, 0};
    int m_nMargin[4] = {0, 0, 0, 0};
    // Text nodes: the text with its blanks collapsed, and its line pieces.
    std::wstring m_strText;
    struFont* m_pFont = nullptr;
    std::vector<struLineFragment> m_vecFragments;
    // Scroll containers (overflow auto): how far the content is scrolled and
    // how tall it is; a bar shows when the content is taller than the box.
    int m_nScrollTop = 0;
    int m_nContentHeight = 0;
    bool m_bScrollBar = false;
    // Intrinsic widths (border box) of this pass, for shrink-to-fit.
    unsigned m_nIntrinsicPass = 0;
    int m_nMinWidth = 0;
    int m_nMaxWidth = 0;

    RECT PaddingBox() const {
        return {m_rcBorder.left + m_nBorder[3], m_rcBorder.top + m_nBorder[0], m_rcBorder.right - m_nBorder[1],
                m_rcBorder.bottom - m_nBorder[2]};
    }
    RECT ContentBox() const {
        RECT rc = PaddingBox();
        return {rc.left + m_nPadding[3], rc.top + m_nPadding[0], rc.right - m_nPadding[1], rc.bottom - m_nPadding[2]};
    }
    int MaxScroll() const {
        RECT rc = PaddingBox();
        int visible = rc.bottom - rc.top;
        return m_nContentHeight > visible ? m_nContentHeight - visible : 0;
    }
    bool ClipsChildren() const { return m_style.eOverflow != EOverflow::Visible; }
};
