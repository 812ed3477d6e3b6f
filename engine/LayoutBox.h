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

#include <memory>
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

// The input of a block's layout: where its margin box starts and what room
// and containing block it has. The same input on an unchanged subtree gives
// the same result, which the layout reuses.
struct struLayoutPlace {
    int x = 0, y = 0;       // margin box top left
    int nAvail = 0;         // width available for the margin box
    int nCbWidth = 0;       // containing block, for percentages
    int nCbHeight = -1;     // -1: not definite
    int nForcedWidth = -1;  // border box width fixed by a table or by left+right
    int nForcedHeight = -1; // border box height fixed by top+bottom
    int nMinHeight = 0;     // the root and the body fill the viewport
    bool bShrink = false;   // shrink-to-fit width

    bool SameRoom(const struLayoutPlace& o) const {
        return nAvail == o.nAvail && nCbWidth == o.nCbWidth && nCbHeight == o.nCbHeight &&
               nForcedWidth == o.nForcedWidth && nForcedHeight == o.nForcedHeight &&
               nMinHeight == o.nMinHeight && bShrink == o.bShrink;
    }
};

class CLayoutBox {
public:
    // Shared by every node the cascade gave the same style (see CStyleResolver).
    std::shared_ptr<const struComputedStyle> m_pStyle;
    const struComputedStyle& Style() const { return m_pStyle ? *m_pStyle : InitialStyle(); }
    static const struComputedStyle& InitialStyle() {
        static const struComputedStyle s_initial;
        return s_initial;
    }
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
    // Intrinsic widths (border box) for shrink-to-fit; valid until the
    // subtree changes.
    bool m_bIntrinsicValid = false;
    int m_nMinWidth = 0;
    int m_nMaxWidth = 0;
    // What changed since the last layout: the node was told of a change (its
    // style or content), or something in its subtree changed.
    bool m_bStyleDirty = true;
    bool m_bSubtreeDirty = true;
    size_t m_nChildCount = 0;
    // The last layout of this block as its own call left it, for reuse: a
    // subtree without out-of-flow boxes or frames inside, unchanged and given
    // the same room, is only moved.
    bool m_bReusable = false;
    struLayoutPlace m_lastPlace;
    RECT m_rcLaid{0, 0, 0, 0};
    int m_nLaidHeight = 0;
    int m_nContentShift = 0; // moved down by its table row after its layout

    RECT PaddingBox() const {
        return {m_rcBorder.left + m_nBorder[3], m_rcBorder.top + m_nBorder[0],
                m_rcBorder.right - m_nBorder[1], m_rcBorder.bottom - m_nBorder[2]};
    }
    RECT ContentBox() const {
        RECT rc = PaddingBox();
        return {rc.left + m_nPadding[3], rc.top + m_nPadding[0], rc.right - m_nPadding[1],
                rc.bottom - m_nPadding[2]};
    }
    int MaxScroll() const {
        RECT rc = PaddingBox();
        int visible = rc.bottom - rc.top;
        return m_nContentHeight > visible ? m_nContentHeight - visible : 0;
    }
    bool ClipsChildren() const { return Style().eOverflow != EOverflow::Visible; }
};
