// CLayoutEngine; see LayoutEngine.h.
#include "engine/LayoutEngine.h"

#include "engine/DomDocument.h"
#include "engine/DomElement.h"
#include "engine/EngineWindow.h"
#include "engine/ScriptVM.h"
#include "engine/StyleResolver.h"

#include <algorithm>
#include <climits>
#include <cwctype>
#include <map>

// One unbreakable piece of an inline run: a word (or one CJK character) of a
// text node, an atomic inline box, or a forced line break.
struct struUnit {
    CLayoutBox* pText = nullptr;    // the text node's box, for words
    CDomElement* pAtom = nullptr;   // an inline-block or replaced element
    CDomElement* pInline = nullptr; // the innermost inline element around it
    size_t nStart = 0, nLen = 0;    // the word in pText->m_strText
    int nWidth = 0;                 // margin box width for atoms
    int nSpace = 0;                 // width of the blank after it (0: none)
    bool bBreakBefore = true;       // a line may end before this unit
    bool bForcedBreak = false;      // <br>
};

namespace {

const int kDefaultReplacedWidth = 300;
const int kDefaultReplacedHeight = 150;
const int kDefaultInputWidth = 120;
const int kDefaultInputHeight = 20;
const int kDefaultCheckSize = 13;

bool IsCjk(wchar_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF);
}

// CJK punctuation that must not start a line.
bool IsClosingPunctuation(wchar_t c) {
    static const wchar_t kClosing[] =
        L"\x3001\x3002\xFF0C\xFF0E\xFF1A\xFF1B\xFF01\xFF1F\xFF09\x300D\x300F\x3011"
        L"\x300B\x3009";
    return wcschr(kClosing, c) != nullptr && c != 0;
}

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\f';
}

bool IsReplaced(const CDomElement* he) {
    const std::wstring& tag = he->GetTag();
    return tag == L"img" || tag == L"input" || tag == L"select" || tag == L"textarea" || tag == L"chart" ||
           tag == L"frame";
}

int Resolve(const struCssLength& length, int nReference, int nFontSize, int nFallback) {
    if (length.eUnit == struCssLength::Percent && nReference < 0)
        return nFallback;
    return length.Resolve(nReference, nFontSize, nFallback);
}

void Offset(RECT& rc, int dx, int dy) {
    rc.left += dx;
    rc.right += dx;
    rc.top += dy;
    rc.bottom += dy;
}

void Unite(RECT& into, const RECT& rc, bool& bFirst) {
    if (bFirst) {
        into = rc;
        bFirst = false;
        return;
    }
    into.left = std::min(into.left, rc.left);
    into.top = std::min(into.top, rc.top);
    into.right = std::max(into.right, rc.right);
    into.bottom = std::max(into.bottom, rc.bottom);
}

// The text's collapsed form: each run of blanks becomes one space, dropped
// when the run before already ended in one.
std::wstring Collapse(const std::wstring& text, bool& bSpace) {
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        if (IsBlank(c)) {
            if (!bSpace)
                out += L' ';
            bSpace = true;
        } else {
            out += c;
            bSpace = false;
        }
    }
    return out;
}

// How far above the baseline an atom's margin box reaches. An atom's
// baseline is its margin box's bottom, except that a check box or radio
// button, as browsers draw them, stands with its border box's bottom on the
// baseline and its bottom margin below it.
int AtomAscent(const CDomElement* he, const CLayoutBox& box) {
    int height = box.m_rcBorder.bottom - box.m_rcBorder.top + box.m_nMargin[0];
    std::wstring type = he->GetTag() == L"input" ? he->GetAttribute(L"type") : std::wstring();
    bool check = type == L"checkbox" || type == L"radio";
    return check ? height : height + box.m_nMargin[2];
}

// Extra height of a line: ascent and descent of a font at a line-height.
void LineExtent(const struFont& font, const struComputedStyle& style, int& nAbove, int& nBelow) {
    int content = font.nAscent + font.nDescent;
    int height = Resolve(style.lineHeight, style.nFontSize, style.nFontSize, content);
    nAbove = font.nAscent + (height - content) / 2;
    nBelow = height - nAbove;
}

} // namespace

CLayoutEngine::CLayoutEngine(CImageCache::FetchFn fnFetch) : m_images(std::move(fnFetch)) {}

CLayoutBox* CLayoutEngine::Box(CDomElement* he) {
    if (!he->m_pBox)
        he->m_pBox = std::make_shared<CLayoutBox>();
    return he->m_pBox.get();
}

CLayoutBox* CLayoutEngine::PlacedBox(const CDomElement* he) const {
    if (!he || !he->m_pBox || he->m_pBox->m_nPass != m_nPass)
        return nullptr;
    return he->m_pBox.get();
}

const struImage& CLayoutEngine::ImageFor(const CDomElement* he, const std::wstring& strRef) {
    std::shared_ptr<CDomDocument> doc = he->GetDocument();
    std::wstring base = doc ? doc->m_strUrl : std::wstring();
    return m_images.Get(CEngineWindow::ResolveUrl(base, strRef));
}

// --- style ----------------------------------------------------------------

void CLayoutEngine::MarkChanged(const HELEMENT& he) {
    if (he && he->m_pBox)
        he->m_pBox->m_bStyleDirty = true;
}

bool CLayoutEngine::StyleTree(CDomElement* he, const std::shared_ptr<const struComputedStyle>& parent,
                              bool bParentRestyled, bool bParentChanged, int nDepth, CDomDocument& doc,
                              bool& bHasOutOfFlow) {
    CLayoutBox* box = Box(he);
    std::shared_ptr<const struComputedStyle> old = box->m_pStyle;
    if (nDepth > kMaxDepth) {
        if (!m_pCutStyle) {
            auto cut = std::make_shared<struComputedStyle>();
            cut->eDisplay = EDisplay::None;
            m_pCutStyle = cut;
        }
        box->m_pStyle = m_pCutStyle;
        doc.m_pStyles->LogDeepNestingOnce(doc.m_strUrl, kMaxDepth);
        return old != m_pCutStyle;
    }
    bool told = box->m_bStyleDirty || m_bRestyleAll || !old;
    bool restyle = told || bParentRestyled;
    if (restyle)
        box->m_pStyle = doc.m_pStyles->Resolve(he->shared_from_this(), parent);
    box->m_bStyleDirty = false;
    const struComputedStyle& s = *box->m_pStyle;
    bool dirty = told || box->m_pStyle != old || (he->IsText() && bParentChanged);
    if (he->IsText()) {
        if (!s.pFont)
            s.pFont = &m_fonts.Get(s);
        box->m_pFont = s.pFont;
    } else if (s.eDisplay != EDisplay::None && !IsReplaced(he)) {
        const std::vector<HELEMENT>& children = he->GetChildren();
        if (children.size() != box->m_nChildCount)
            dirty = true;
        box->m_nChildCount = children.size();
        bool inner = false;
        for (const HELEMENT& child : children) {
            if (StyleTree(child.get(), box->m_pStyle, restyle, told, nDepth + 1, doc, inner))
                dirty = true;
            if (!child->IsText() && child->m_pBox->Style().IsOutOfFlow())
                inner = true;
        }
        box->m_bReusable = !inner;
        bHasOutOfFlow = bHasOutOfFlow || inner;
    }
    if (he->GetTag() == L"frame") {
        box->m_bReusable = false;
        bHasOutOfFlow = true;
    }
    box->m_bSubtreeDirty = dirty;
    if (dirty)
        box->m_bIntrinsicValid = false;
    return dirty;
}

// --- documents ------------------------------------------------------------

void CLayoutEngine::Layout(const std::shared_ptr<CDomDocument>& doc, const RECT& rcViewport) {
    ++m_nPass;
    LayoutDocument(doc, rcViewport, 0);
    m_bRestyleAll = false;
}

void CLayoutEngine::LayoutDocument(const std::shared_ptr<CDomDocument>& doc, const RECT& rcViewport,
                                   int nDepth) {
    if (!doc || !doc->GetRoot())
        return;
    if (!doc->m_pStyles)
        doc->m_pStyles = CStyleResolver::Build(*doc, nullptr);
    CDomElement* root = doc->GetRoot().get();
    bool outOfFlow = false;
    StyleTree(root, nullptr, false, false, nDepth, *doc, outOfFlow);
    doc->m_pStyles->LogSkippedOnce(doc->m_strUrl);
    if (Box(root)->Style().eDisplay == EDisplay::None)
        return;
    int savedHeight = m_nViewportHeight;
    std::vector<struPending>* savedAbsolute = m_pAbsolute;
    m_nViewportHeight = rcViewport.bottom - rcViewport.top;
    m_pAbsolute = nullptr;
    struPlace place;
    place.x = rcViewport.left;
    place.y = rcViewport.top;
    place.nAvail = place.nCbWidth = rcViewport.right - rcViewport.left;
    place.nCbHeight = m_nViewportHeight;
    place.nMinHeight = m_nViewportHeight;
    LayoutBlock(root, place, nDepth);
    m_nViewportHeight = savedHeight;
    m_pAbsolute = savedAbsolute;
}

// --- blocks ---------------------------------------------------------------

bool CLayoutEngine::IntrinsicSize(CDomElement* he, int& nWidth, int& nHeight) {
    const std::wstring& tag = he->GetTag();
    if (tag == L"img") {
        const struImage& image = ImageFor(he, he->GetAttribute(L"src"));
        nWidth = image.nWidth;
        nHeight = image.nHeight;
    } else if (tag == L"input") {
        std::wstring type = he->GetAttribute(L"type");
        bool check = type == L"checkbox" || type == L"radio";
        nWidth = check ? kDefaultCheckSize : kDefaultInputWidth;
        nHeight = check ? kDefaultCheckSize : kDefaultInputHeight;
    } else if (tag == L"select" || tag == L"textarea") {
        nWidth = kDefaultInputWidth;
        nHeight = kDefaultInputHeight;
    } else if (IsReplaced(he)) {
        nWidth = kDefaultReplacedWidth;
        nHeight = kDefaultReplacedHeight;
    } else {
        return false;
    }
    // The width and height attributes of an image or chart; one alone keeps
    // the picture's proportions.
    int width = he->HasAttribute(L"width") ? _wtoi(he->GetAttribute(L"width").c_str()) : -1;
    int height = he->HasAttribute(L"height") ? _wtoi(he->GetAttribute(L"height").c_str()) : -1;
    if (width >= 0 && height < 0 && nWidth > 0)
        height = nHeight * width / nWidth;
    if (height >= 0 && width < 0 && nHeight > 0)
        width = nWidth * height / nHeight;
    if (width >= 0)
        nWidth = width;
    if (height >= 0)
        nHeight = height;
    return true;
}

int CLayoutEngine::LayoutBlock(CDomElement* he, const struPlace& place, int nDepth) {
    CLayoutBox* box = Box(he);
    if (box->m_bReusable && !box->m_bSubtreeDirty && box->m_nPass + 1 == m_nPass &&
        place.SameRoom(box->m_lastPlace))
        return ReuseLayout(he, place);
    const struComputedStyle& s = box->Style();
    box->m_nPass = m_nPass;
    box->m_nContentShift = 0;
    box->m_vecFragments.clear();
    int fs = s.nFontSize;
    for (int side = 0; side < 4; ++side) {
        // A box placed by pixels from its parent sits exactly there.
        box->m_nMargin[side] = s.bParentPlaced ? 0 : Resolve(s.margin[side], place.nCbWidth, fs, 0);
        box->m_nPadding[side] = Resolve(s.padding[side], place.nCbWidth, fs, 0);
        box->m_nBorder[side] = s.nBorderWidth[side];
    }
    const int* m = box->m_nMargin;
    int extraW = box->m_nBorder[1] + box->m_nBorder[3] + box->m_nPadding[1] + box->m_nPadding[3];
    int extraH = box->m_nBorder[0] + box->m_nBorder[2] + box->m_nPadding[0] + box->m_nPadding[2];
    int naturalW = 0, naturalH = 0;
    bool replaced = IntrinsicSize(he, naturalW, naturalH);
    int explicitH = -1;
    if (!s.height.IsAuto()) {
        explicitH = Resolve(s.height, place.nCbHeight, fs, -1);
        if (explicitH >= 0 && s.bBorderBox)
            explicitH = std::max(0, explicitH - extraH);
    }
    // The border box width.
    int borderW;
    int avail = place.nAvail - m[1] - m[3];
    if (place.nForcedWidth >= 0)
        borderW = place.nForcedWidth;
    else if (!s.width.IsAuto() && Resolve(s.width, place.nCbWidth, fs, -1) >= 0) {
        int w = Resolve(s.width, place.nCbWidth, fs, 0);
        borderW = s.bBorderBox ? w : w + extraW;
    } else if (replaced) {
        if (explicitH >= 0 && naturalH > 0)
            naturalW = naturalW * explicitH / naturalH;
        borderW = naturalW + extraW;
    } else if (place.bShrink || s.eDisplay == EDisplay::Table) {
        int least = 0, most = 0;
        Intrinsic(he, least, most);
        borderW = std::min(std::max(least, avail), most);
    } else {
        borderW = avail;
    }
    int minW = Resolve(s.minWidth, place.nCbWidth, fs, 0) + (s.bBorderBox ? 0 : extraW);
    int maxW = s.maxWidth.IsAuto()
                   ? INT_MAX
                   : Resolve(s.maxWidth, place.nCbWidth, fs, INT_MAX) + (s.bBorderBox ? 0 : extraW);
    if (place.nForcedWidth < 0)
        borderW = std::max(std::min(borderW, maxW), minW);
    borderW = std::max(borderW, extraW);
    int marginLeft = m[3];
    if (s.margin[1].IsAuto() && s.margin[3].IsAuto() && !place.bShrink && !s.IsOutOfFlow() && avail > borderW)
        marginLeft = (avail - borderW) / 2;
    int x0 = place.x + marginLeft;
    int y0 = place.y + m[0];
    int cx = x0 + box->m_nBorder[3] + box->m_nPadding[3];
    int cy = y0 + box->m_nBorder[0] + box->m_nPadding[0];
    int cw = borderW - extraW;

    // Boxes placed by left/top wait for this box's size; so do the absolute
    // boxes of a positioned one.
    std::vector<struPending> placed, absolute;
    std::vector<struPending>* savedPlaced = m_pPlaced;
    std::vector<struPending>* savedAbsolute = m_pAbsolute;
    m_pPlaced = &placed;
    bool containing = s.IsPositioned() || !he->GetParent();
    if (containing)
        m_pAbsolute = &absolute;

    int childCbH = explicitH >= 0 ? explicitH : -1;
    int contentH;
    box->m_bScrollBar = false;
    if (replaced) {
        contentH = explicitH >= 0 ? explicitH
                                  : (s.width.IsAuto() || naturalW == 0 ? naturalH : naturalH * cw / naturalW);
    } else {
        contentH = LayoutContent(he, box, cx, cy, cw, childCbH, nDepth);
        int visibleH = explicitH;
        if (visibleH < 0 && !s.maxHeight.IsAuto())
            visibleH = Resolve(s.maxHeight, place.nCbHeight, fs, -1);
        if (s.eOverflow == EOverflow::Auto && visibleH >= 0 && contentH > visibleH && cw > kScrollBarWidth) {
            // Again, beside the scroll bar.
            placed.clear();
            absolute.clear();
            box->m_bScrollBar = true;
            contentH = LayoutContent(he, box, cx, cy, cw - kScrollBarWidth, childCbH, nDepth);
        }
    }
    int h = explicitH >= 0 ? explicitH : contentH;
    if (place.nForcedHeight >= 0)
        h = std::max(0, place.nForcedHeight - extraH);
    h = std::max(h, Resolve(s.minHeight, place.nCbHeight, fs, 0) - (s.bBorderBox ? extraH : 0));
    if (!s.maxHeight.IsAuto())
        h = std::min(h, Resolve(s.maxHeight, place.nCbHeight, fs, INT_MAX) - (s.bBorderBox ? extraH : 0));
    if (place.nMinHeight > 0)
        h = std::max(h, place.nMinHeight - m[0] - m[2] - extraH);
    box->m_rcBorder = {x0, y0, x0 + borderW, y0 + h + extraH};
    box->m_nContentHeight = contentH + box->m_nPadding[0] + box->m_nPadding[2];
    if (!box->m_bScrollBar)
        box->m_nScrollTop = 0;
    box->m_nScrollTop = std::max(0, std::min(box->m_nScrollTop, box->MaxScroll()));
    // A button's label sits in its middle.
    if (he->GetTag() == L"button" && h > contentH && s.eVerticalAlign != EVerticalAlign::Top)
        TranslateChildren(he, 0,
                          s.eVerticalAlign == EVerticalAlign::Bottom ? h - contentH : (h - contentH) / 2);
    if (he->GetTag() == L"frame" && he->m_pFrameDoc)
        LayoutDocument(he->m_pFrameDoc, box->ContentBox(), nDepth + 1);

    m_pPlaced = savedPlaced;
    RECT padding = box->PaddingBox();
    for (const struPending& pending : placed)
        LayoutOutOfFlow(pending, padding, nDepth + 1);
    if (containing) {
        m_pAbsolute = savedAbsolute;
        for (const struPending& pending : absolute)
            LayoutOutOfFlow(pending, padding, nDepth + 1);
    }
    if (s.ePosition == EPosition::Relative && !s.bParentPlaced) {
        int dx = !s.left.IsAuto() ? Resolve(s.left, place.nCbWidth, fs, 0)
                                  : -Resolve(s.right, place.nCbWidth, fs, 0);
        int dy = !s.top.IsAuto() ? Resolve(s.top, place.nCbHeight, fs, 0)
                                 : -Resolve(s.bottom, place.nCbHeight, fs, 0);
        Translate(he, dx, dy);
    }
    box->m_lastPlace = place;
    box->m_rcLaid = box->m_rcBorder;
    box->m_nLaidHeight = m[0] + h + extraH + m[2];
    return box->m_nLaidHeight;
}

// The last layout of an unchanged subtree given the same room, moved to the
// new place: the box back to how its own layout left it, its content with it.
int CLayoutEngine::ReuseLayout(CDomElement* he, const struPlace& place) {
    CLayoutBox* box = Box(he);
    int dx = place.x - box->m_lastPlace.x, dy = place.y - box->m_lastPlace.y;
    RECT target = box->m_rcLaid;
    Offset(target, dx, dy);
    int childDx = target.left - box->m_rcBorder.left;
    int childDy = target.top - box->m_rcBorder.top - box->m_nContentShift;
    unsigned old = box->m_nPass;
    Restamp(he, old, childDx, childDy);
    box->m_nPass = m_nPass;
    box->m_rcBorder = target;
    box->m_rcLaid = target;
    box->m_lastPlace = place;
    box->m_nContentShift = 0;
    return box->m_nLaidHeight;
}

void CLayoutEngine::Restamp(CDomElement* he, unsigned nOldPass, int dx, int dy) {
    for (const HELEMENT& child : he->GetChildren()) {
        CLayoutBox* box = child->m_pBox.get();
        if (!box || box->m_nPass != nOldPass)
            continue;
        box->m_nPass = m_nPass;
        if (dx || dy) {
            Offset(box->m_rcBorder, dx, dy);
            for (struLineFragment& piece : box->m_vecFragments) {
                Offset(piece.rc, dx, dy);
                piece.nBaseline += dy;
            }
        }
        Restamp(child.get(), nOldPass, dx, dy);
    }
}

int CLayoutEngine::LayoutContent(CDomElement* he, CLayoutBox* box, int x, int y, int w, int nCbHeight,
                                 int nDepth) {
    if (box->Style().eDisplay == EDisplay::Table)
        return LayoutTable(he, x, y, w, nDepth);
    return LayoutChildren(he, x, y, w, nCbHeight, nDepth);
}

void CLayoutEngine::LayoutOutOfFlow(const struPending& pending, const RECT& rc, int nDepth) {
    CDomElement* he = pending.pElement;
    const struComputedStyle& s = Box(he)->Style();
    int cbW = rc.right - rc.left, cbH = rc.bottom - rc.top, fs = s.nFontSize;
    bool hasLeft = !s.left.IsAuto(), hasRight = !s.right.IsAuto();
    bool hasTop = !s.top.IsAuto(), hasBottom = !s.bottom.IsAuto();
    int left = Resolve(s.left, cbW, fs, 0), right = Resolve(s.right, cbW, fs, 0);
    int top = Resolve(s.top, cbH, fs, 0), bottom = Resolve(s.bottom, cbH, fs, 0);
    struPlace place;
    place.nCbWidth = cbW;
    place.nCbHeight = cbH;
    place.bShrink = true;
    // Placed from the parent's box: where left/top is missing it is 0.
    int staticX = s.bParentPlaced ? rc.left : pending.nStaticX;
    int staticY = s.bParentPlaced ? rc.top : pending.nStaticY;
    place.x = hasLeft ? rc.left + left : staticX;
    place.y = hasTop ? rc.top + top : staticY;
    place.nAvail = hasLeft ? cbW - left - (hasRight ? right : 0) : cbW - (place.x - rc.left);
    if (s.width.IsAuto() && hasLeft && hasRight) {
        place.nForcedWidth = std::max(0, cbW - left - right - Resolve(s.margin[1], cbW, fs, 0) -
                                             Resolve(s.margin[3], cbW, fs, 0));
        place.bShrink = false;
    }
    if (s.height.IsAuto() && hasTop && hasBottom)
        place.nForcedHeight = std::max(0, cbH - top - bottom);
    place.nAvail = std::max(0, place.nAvail);
    int height = LayoutBlock(he, place, nDepth);
    CLayoutBox* box = Box(he);
    int dx = 0, dy = 0;
    if (!hasLeft && hasRight)
        dx = rc.right - right - box->m_nMargin[1] - box->m_rcBorder.right;
    if (!hasTop && hasBottom)
        dy = rc.bottom - bottom - (place.y + height);
    if (dx || dy)
        Translate(he, dx, dy);
}

// --- flow -----------------------------------------------------------------

int CLayoutEngine::LayoutChildren(CDomElement* he, int x, int y, int w, int nCbHeight, int nDepth) {
    int cursor = y;
    int prevMargin = 0;
    std::vector<CDomElement*> run;
    auto flushRun = [&]() {
        if (run.empty())
            return;
        int h = LayoutInlineRun(he, run, x, cursor, w, nDepth);
        if (h > 0) {
            cursor += h;
            prevMargin = 0;
        }
        run.clear();
    };
    for (const HELEMENT& childRef : he->GetChildren()) {
        CDomElement* child = childRef.get();
        CLayoutBox* box = Box(child);
        if (child->IsText()) {
            run.push_back(child);
            continue;
        }
        const struComputedStyle& s = box->Style();
        if (s.eDisplay == EDisplay::None)
            continue;
        if (s.IsOutOfFlow()) {
            std::vector<struPending>* list = s.bParentPlaced ? m_pPlaced : m_pAbsolute;
            if (list)
                list->push_back({child, x, cursor});
            else
                LayoutOutOfFlow({child, x, cursor}, RECT{x, y, x + w, y + std::max(0, m_nViewportHeight)},
                                nDepth);
            continue;
        }
        if (s.IsInlineLevel()) {
            run.push_back(child);
            continue;
        }
        flushRun();
        struPlace place;
        int marginTop = Resolve(s.margin[0], w, s.nFontSize, 0);
        place.x = x;
        place.y = cursor - std::min(prevMargin, std::max(0, marginTop)); // adjacent margins collapse
        place.nAvail = place.nCbWidth = w;
        place.nCbHeight = nCbHeight;
        if (s.eDisplay == EDisplay::TableRow || s.eDisplay == EDisplay::TableCell ||
            s.eDisplay == EDisplay::TableRowGroup)
            place.bShrink = false;
        if (child->GetTag() == L"body" && !he->GetParent() && Box(he)->Style().height.IsAuto())
            place.nMinHeight = m_nViewportHeight;
        int h = LayoutBlock(child, place, nDepth + 1);
        cursor = place.y + h;
        prevMargin = Box(child)->m_nMargin[2];
    }
    flushRun();
    return cursor - y;
}

void CLayoutEngine::CollectUnits(CDomElement* he, CDomElement* inlineParent, std::vector<struUnit>& units,
                                 bool& bSpace, int w, int nDepth) {
    CLayoutBox* box = Box(he);
    if (he->IsText()) {
        box->m_nPass = m_nPass;
        box->m_vecFragments.clear();
        box->m_strText = Collapse(he->GetOwnText(), bSpace);
        const std::wstring& text = box->m_strText;
        struFont& font = *box->m_pFont;
        bool noWrap = box->Style().bNoWrap;
        int spaceWidth = m_fonts.CharWidth(font, L' ');
        size_t i = 0;
        while (i < text.size()) {
            if (text[i] == L' ') {
                if (!units.empty() && units.back().nSpace == 0)
                    units.back().nSpace = spaceWidth;
                ++i;
                continue;
            }
            size_t start = i;
            if (IsCjk(text[i])) {
                ++i;
                while (i < text.size() && IsClosingPunctuation(text[i]))
                    ++i;
            } else {
                while (i < text.size() && text[i] != L' ' && !IsCjk(text[i]))
                    ++i;
            }
            struUnit unit;
            unit.pText = box;
            unit.pInline = inlineParent;
            unit.nStart = start;
            unit.nLen = i - start;
            unit.nWidth = m_fonts.TextWidth(font, text.data() + start, i - start);
            bool afterCjk = start > 0 && IsCjk(text[start - 1]);
            bool glued = !units.empty() && units.back().nSpace == 0 && !units.back().pAtom &&
                         !(IsCjk(text[start]) || afterCjk || units.back().bForcedBreak);
            if (!units.empty() && units.back().pText && units.back().pText != box &&
                units.back().nSpace == 0 && !IsCjk(text[start]))
                glued = true; // a word split over two elements stays one word
            unit.bBreakBefore = !noWrap && !glued;
            units.push_back(unit);
        }
        return;
    }
    const struComputedStyle& s = box->Style();
    if (s.eDisplay == EDisplay::None)
        return;
    if (he->GetTag() == L"br") {
        box->m_nPass = m_nPass;
        struUnit unit;
        unit.bForcedBreak = true;
        unit.pInline = inlineParent;
        units.push_back(unit);
        bSpace = true;
        return;
    }
    if (s.IsOutOfFlow()) {
        std::vector<struPending>* list = s.bParentPlaced ? m_pPlaced : m_pAbsolute;
        if (list)
            list->push_back({he, m_ptRunOrigin.x, m_ptRunOrigin.y}); // the start of its line run
        return;
    }
    if (s.eDisplay == EDisplay::Inline && !IsReplaced(he)) {
        box->m_nPass = m_nPass;
        box->m_vecFragments.clear();
        for (const HELEMENT& child : he->GetChildren())
            CollectUnits(child.get(), he, units, bSpace, w, nDepth + 1);
        return;
    }
    // An atom: laid out now at 0,0, moved to its place in the line later.
    struPlace place;
    place.nAvail = place.nCbWidth = w;
    place.bShrink = true;
    struUnit unit;
    unit.pAtom = he;
    unit.pInline = inlineParent;
    LayoutBlock(he, place, nDepth + 1);
    unit.nWidth = box->m_rcBorder.right - box->m_rcBorder.left + box->m_nMargin[1] + box->m_nMargin[3];
    units.push_back(unit);
    bSpace = false;
}

int CLayoutEngine::LayoutInlineRun(CDomElement* block, const std::vector<CDomElement*>& items, int x, int y,
                                   int w, int nDepth) {
    std::vector<struUnit> units;
    bool space = true;
    m_ptRunOrigin = {x, y};
    for (CDomElement* item : items)
        CollectUnits(item, nullptr, units, space, w, nDepth);
    if (units.empty())
        return 0;
    const struComputedStyle& blockStyle = Box(block)->Style();
    struFont& strutFont = m_fonts.Get(blockStyle);
    int strutAbove, strutBelow;
    LineExtent(strutFont, blockStyle, strutAbove, strutBelow);
    int lineTop = y;
    size_t first = 0;
    while (first < units.size()) {
        // The units that fit on this line.
        size_t end = first;
        int width = 0;
        while (end < units.size()) {
            const struUnit& u = units[end];
            if (u.bForcedBreak) {
                ++end;
                break;
            }
            int gap = end > first ? units[end - 1].nSpace : 0;
            if (end > first && u.bBreakBefore && width + gap + u.nWidth > w)
                break;
            width += gap + u.nWidth;
            ++end;
        }
        // Its height: the strut and every unit's font or atom.
        int above = strutAbove, below = strutBelow;
        for (size_t i = first; i < end; ++i) {
            const struUnit& u = units[i];
            if (u.pText) {
                int a, b;
                LineExtent(*u.pText->m_pFont, u.pText->Style(), a, b);
                above = std::max(above, a);
                below = std::max(below, b);
            } else if (u.pAtom) {
                CLayoutBox* atom = Box(u.pAtom);
                int h =
                    atom->m_rcBorder.bottom - atom->m_rcBorder.top + atom->m_nMargin[0] + atom->m_nMargin[2];
                int ascent = AtomAscent(u.pAtom, *atom);
                above = std::max(above, ascent);
                below = std::max(below, h - ascent);
            }
        }
        int baseline = lineTop + above;
        int pen = x;
        if (blockStyle.eTextAlign == ETextAlign::Center)
            pen += (w - width) / 2;
        else if (blockStyle.eTextAlign == ETextAlign::Right)
            pen += w - width;
        // Place the units; merge a text node's words into one piece per line.
        std::map<CDomElement*, RECT> inlineRects;
        for (size_t i = first; i < end; ++i) {
            struUnit& u = units[i];
            if (i > first)
                pen += units[i - 1].nSpace;
            RECT rc{pen, lineTop, pen + u.nWidth, lineTop};
            if (u.pText) {
                struFont& font = *u.pText->m_pFont;
                rc.top = baseline - font.nAscent;
                rc.bottom = baseline + font.nDescent;
                std::vector<struLineFragment>& pieces = u.pText->m_vecFragments;
                if (i > first && units[i - 1].pText == u.pText && !pieces.empty() &&
                    pieces.back().nBaseline == baseline) {
                    pieces.back().rc.right = rc.right;
                    pieces.back().nLen = u.nStart + u.nLen - pieces.back().nStart;
                } else {
                    struLineFragment piece;
                    piece.rc = rc;
                    piece.nBaseline = baseline;
                    piece.nStart = u.nStart;
                    piece.nLen = u.nLen;
                    pieces.push_back(piece);
                }
            } else if (u.pAtom) {
                CLayoutBox* atom = Box(u.pAtom);
                Translate(u.pAtom, pen + atom->m_nMargin[3] - atom->m_rcBorder.left,
                          baseline - AtomAscent(u.pAtom, *atom) + atom->m_nMargin[0] - atom->m_rcBorder.top);
                rc = atom->m_rcBorder;
            } else {
                rc.top = baseline - strutFont.nAscent;
                rc.bottom = baseline + strutFont.nDescent;
            }
            pen += u.nWidth;
            for (CDomElement* up = u.pInline; up && up != block; up = up->GetParent().get()) {
                auto it = inlineRects.find(up);
                if (it == inlineRects.end())
                    inlineRects[up] = rc;
                else {
                    bool first = false;
                    Unite(it->second, rc, first);
                }
            }
        }
        for (auto& entry : inlineRects) {
            struLineFragment piece;
            piece.rc = entry.second;
            piece.nBaseline = baseline;
            Box(entry.first)->m_vecFragments.push_back(piece);
        }
        lineTop = baseline + below;
        first = end;
    }
    // Text nodes and inline elements: their box is the union of their pieces.
    for (CDomElement* item : items) {
        std::vector<CDomElement*> stack{item};
        while (!stack.empty()) {
            CDomElement* node = stack.back();
            stack.pop_back();
            CLayoutBox* box = PlacedBox(node);
            if (!box || (!node->IsText() && box->Style().eDisplay != EDisplay::Inline) || IsReplaced(node))
                continue;
            bool firstPiece = true;
            box->m_rcBorder = {x, y, x, y};
            for (const struLineFragment& piece : box->m_vecFragments)
                Unite(box->m_rcBorder, piece.rc, firstPiece);
            for (const HELEMENT& child : node->GetChildren())
                stack.push_back(child.get());
        }
    }
    return lineTop - y;
}

// --- tables ---------------------------------------------------------------

namespace {

// The rows of a table (directly or in row groups) and their cells.
void TableGrid(CDomElement* table, std::vector<CDomElement*>& rows,
               std::vector<std::vector<CDomElement*>>& cells) {
    auto displayOf = [](const HELEMENT& he) {
        return he->m_pBox && !he->IsText() ? he->m_pBox->Style().eDisplay : EDisplay::None;
    };
    auto addRow = [&](const HELEMENT& row) {
        rows.push_back(row.get());
        cells.emplace_back();
        for (const HELEMENT& cell : row->GetChildren())
            if (displayOf(cell) == EDisplay::TableCell)
                cells.back().push_back(cell.get());
    };
    for (const HELEMENT& child : table->GetChildren()) {
        EDisplay display = displayOf(child);
        if (display == EDisplay::TableRow)
            addRow(child);
        else if (display == EDisplay::TableRowGroup)
            for (const HELEMENT& row : child->GetChildren())
                if (displayOf(row) == EDisplay::TableRow)
                    addRow(row);
    }
}

int ColSpan(const CDomElement* cell) {
    int span = cell->HasAttribute(L"colspan") ? _wtoi(cell->GetAttribute(L"colspan").c_str()) : 1;
    return std::max(1, std::min(span, 1000));
}

} // namespace

void CLayoutEngine::TableColumns(CDomElement* table, std::vector<int>& vecMin, std::vector<int>& vecMax) {
    std::vector<CDomElement*> rows;
    std::vector<std::vector<CDomElement*>> cells;
    TableGrid(table, rows, cells);
    vecMin.clear();
    vecMax.clear();
    for (const auto& row : cells) {
        size_t col = 0;
        for (CDomElement* cell : row) {
            int span = ColSpan(cell);
            if (vecMin.size() < col + span) {
                vecMin.resize(col + span, 0);
                vecMax.resize(col + span, 0);
            }
            if (span == 1) {
                int least = 0, most = 0;
                Intrinsic(cell, least, most);
                vecMin[col] = std::max(vecMin[col], least);
                vecMax[col] = std::max(vecMax[col], std::max(most, least));
            }
            col += span;
        }
    }
}

int CLayoutEngine::LayoutTable(CDomElement* table, int x, int y, int w, int nDepth) {
    std::vector<CDomElement*> rows;
    std::vector<std::vector<CDomElement*>> cells;
    TableGrid(table, rows, cells);
    std::vector<int> mins, maxs;
    TableColumns(table, mins, maxs);
    size_t n = mins.size();
    int spacing = Box(table)->Style().nBorderSpacing;
    int avail = std::max(0, w - spacing * static_cast<int>(n + 1));
    long long sumMin = 0, sumMax = 0;
    for (size_t i = 0; i < n; ++i) {
        sumMin += mins[i];
        sumMax += maxs[i];
    }
    // Each column gets its least width, and the rest in proportion to how
    // much more its content would like (or to its width when all are content).
    std::vector<int> widths(n, 0);
    for (size_t i = 0; i < n; ++i) {
        if (avail <= sumMin)
            widths[i] = mins[i];
        else if (avail <= sumMax)
            widths[i] = mins[i] + static_cast<int>((avail - sumMin) * (maxs[i] - mins[i]) /
                                                   std::max(1LL, sumMax - sumMin));
        else
            widths[i] = maxs[i] + static_cast<int>(sumMax > 0 ? (avail - sumMax) * maxs[i] / sumMax
                                                              : (avail - sumMax) / static_cast<long long>(n));
    }
    std::vector<int> starts(n + 1, x + spacing);
    for (size_t i = 0; i < n; ++i)
        starts[i + 1] = starts[i] + widths[i] + spacing;
    int cursor = y + spacing;
    for (size_t r = 0; r < rows.size(); ++r) {
        CLayoutBox* rowBox = Box(rows[r]);
        rowBox->m_nPass = m_nPass;
        int rowH = Resolve(rowBox->Style().height, -1, rowBox->Style().nFontSize, 0);
        size_t col = 0;
        for (CDomElement* cell : cells[r]) {
            size_t span = static_cast<size_t>(ColSpan(cell));
            size_t last = std::min(n, col + span);
            struPlace place;
            place.x = starts[col];
            place.y = cursor;
            place.nForcedWidth = starts[last] - starts[col] - spacing;
            place.nAvail = place.nCbWidth = place.nForcedWidth;
            LayoutBlock(cell, place, nDepth + 1);
            CLayoutBox* box = Box(cell);
            rowH = std::max(rowH, static_cast<int>(box->m_rcBorder.bottom - cursor));
            col = last;
        }
        // A cell's content sits within the row's height where its
        // vertical-align puts it, however the cell's own height was given.
        for (CDomElement* cell : cells[r]) {
            CLayoutBox* box = Box(cell);
            int contentBottom =
                box->m_rcBorder.top + box->m_nBorder[0] + box->m_nContentHeight + box->m_nBorder[2];
            int spare = cursor + rowH - std::min(contentBottom, static_cast<int>(box->m_rcBorder.bottom));
            box->m_rcBorder.bottom = cursor + rowH;
            EVerticalAlign align = box->Style().eVerticalAlign;
            int shift = spare <= 0                        ? 0
                        : align == EVerticalAlign::Middle ? spare / 2
                        : align == EVerticalAlign::Bottom ? spare
                                                          : 0;
            TranslateChildren(cell, 0, shift);
            box->m_nContentShift += shift;
        }
        rowBox->m_rcBorder = {x, cursor, x + w, cursor + rowH};
        cursor += rowH + spacing;
    }
    // Row groups span their rows.
    for (const HELEMENT& child : table->GetChildren()) {
        CLayoutBox* box = child->IsText() ? nullptr : Box(child.get());
        if (!box || box->Style().eDisplay != EDisplay::TableRowGroup)
            continue;
        box->m_nPass = m_nPass;
        bool firstRow = true;
        box->m_rcBorder = {x, cursor, x + w, cursor};
        for (const HELEMENT& row : child->GetChildren())
            if (CLayoutBox* rowBox = PlacedBox(row.get()))
                Unite(box->m_rcBorder, rowBox->m_rcBorder, firstRow);
    }
    return cursor - y;
}

// --- intrinsic widths -----------------------------------------------------

void CLayoutEngine::Intrinsic(CDomElement* he, int& nMin, int& nMax) {
    CLayoutBox* box = Box(he);
    if (box->m_bIntrinsicValid) {
        nMin = box->m_nMinWidth;
        nMax = box->m_nMaxWidth;
        return;
    }
    nMin = nMax = 0;
    const struComputedStyle& s = box->Style();
    int fs = s.nFontSize;
    if (he->IsText()) {
        std::vector<struUnit> units;
        bool space = true;
        CollectUnits(he, nullptr, units, space, 0, 0);
        int line = 0;
        for (size_t i = 0; i < units.size(); ++i) {
            if (units[i].bBreakBefore && i > 0) {
                nMin = std::max(nMin, line);
                line = 0;
            }
            line += units[i].nWidth + (i + 1 < units.size() ? units[i].nSpace : 0);
            nMax += units[i].nWidth + (i + 1 < units.size() ? units[i].nSpace : 0);
        }
        nMin = std::max(nMin, line);
    } else if (s.eDisplay != EDisplay::None && !s.IsOutOfFlow()) {
        int extraW = s.nBorderWidth[1] + s.nBorderWidth[3] + Resolve(s.padding[1], 0, fs, 0) +
                     Resolve(s.padding[3], 0, fs, 0);
        int naturalW = 0, naturalH = 0;
        if (!s.width.IsAuto() && s.width.eUnit != struCssLength::Percent) {
            nMin = nMax = Resolve(s.width, 0, fs, 0) + (s.bBorderBox ? 0 : extraW);
        } else if (IntrinsicSize(he, naturalW, naturalH)) {
            nMin = nMax = naturalW + extraW;
        } else if (s.eDisplay == EDisplay::Table) {
            std::vector<int> mins, maxs;
            TableColumns(he, mins, maxs);
            int spacing = s.nBorderSpacing * static_cast<int>(mins.size() + 1);
            for (size_t i = 0; i < mins.size(); ++i) {
                nMin += mins[i];
                nMax += maxs[i];
            }
            nMin += spacing + extraW;
            nMax += spacing + extraW;
        } else {
            int line = 0;
            for (const HELEMENT& childRef : he->GetChildren()) {
                CDomElement* child = childRef.get();
                int least = 0, most = 0;
                Intrinsic(child, least, most);
                const struComputedStyle& cs = Box(child)->Style();
                int margins = child->IsText() ? 0
                                              : Resolve(cs.margin[1], 0, cs.nFontSize, 0) +
                                                    Resolve(cs.margin[3], 0, cs.nFontSize, 0);
                nMin = std::max(nMin, least + margins);
                bool inlineLevel = child->IsText() || cs.IsInlineLevel();
                if (child->GetTag() == L"br" || !inlineLevel) {
                    nMax = std::max(nMax, line);
                    line = 0;
                }
                if (inlineLevel)
                    line += most + margins;
                else
                    nMax = std::max(nMax, most + margins);
            }
            nMax = std::max(nMax, line);
            nMin += extraW;
            nMax += extraW;
        }
        int minW = Resolve(s.minWidth, 0, fs, 0);
        nMin = std::max(nMin, minW);
        nMax = std::max(nMax, minW);
    }
    box->m_bIntrinsicValid = true;
    box->m_nMinWidth = nMin;
    box->m_nMaxWidth = nMax;
}

// --- moving laid-out boxes ------------------------------------------------

void CLayoutEngine::Translate(CDomElement* he, int dx, int dy) {
    CLayoutBox* box = PlacedBox(he);
    if (!box || (dx == 0 && dy == 0))
        return;
    Offset(box->m_rcBorder, dx, dy);
    for (struLineFragment& piece : box->m_vecFragments) {
        Offset(piece.rc, dx, dy);
        piece.nBaseline += dy;
    }
    TranslateChildren(he, dx, dy);
}

void CLayoutEngine::TranslateChildren(CDomElement* he, int dx, int dy) {
    for (const HELEMENT& child : he->GetChildren())
        Translate(child.get(), dx, dy);
    if (he->m_pFrameDoc && he->m_pFrameDoc->GetRoot())
        Translate(he->m_pFrameDoc->GetRoot().get(), dx, dy);
}

// --- questions on the result ----------------------------------------------

// The parent in the layout: the element's parent, or for a frame's root the
// frame element.
static CDomElement* LayoutParent(const CDomElement* he) {
    HELEMENT parent = he->GetParent();
    if (parent)
        return parent.get();
    std::shared_ptr<CDomDocument> doc = he->GetDocument();
    if (doc && doc->GetRoot().get() == he) {
        HELEMENT owner = doc->m_pFrameOwner.lock();
        return owner.get();
    }
    return nullptr;
}

int CLayoutEngine::ScrollOffsetAbove(const CDomElement* he) const {
    int offset = 0;
    for (CDomElement* up = LayoutParent(he); up; up = LayoutParent(up))
        if (up->m_pBox && up->m_pBox->ClipsChildren())
            offset += up->m_pBox->m_nScrollTop;
    return offset;
}

RECT CLayoutEngine::ElementRect(const HELEMENT& he) const {
    CLayoutBox* box = PlacedBox(he.get());
    if (!box)
        return RECT{0, 0, 0, 0};
    RECT rc = box->m_rcBorder;
    Offset(rc, 0, -ScrollOffsetAbove(he.get()));
    return rc;
}

bool CLayoutEngine::IsRendered(const HELEMENT& he) const {
    CLayoutBox* box = PlacedBox(he.get());
    if (!box || box->Style().bVisibilityHidden)
        return false;
    RECT rc = ElementRect(he);
    // Clipped out by a scroll container or a frame above it?
    for (CDomElement* up = LayoutParent(he.get()); up; up = LayoutParent(up)) {
        CLayoutBox* upBox = PlacedBox(up);
        if (!upBox || upBox->Style().eDisplay == EDisplay::None)
            return false;
        if (!upBox->ClipsChildren() && up->GetTag() != L"frame")
            continue;
        RECT clip = upBox->PaddingBox();
        Offset(clip, 0, -ScrollOffsetAbove(up));
        RECT overlap;
        if (!IntersectRect(&overlap, &rc, &clip) && rc.right > rc.left && rc.bottom > rc.top)
            return false;
    }
    return true;
}

HELEMENT CLayoutEngine::HitNode(const HELEMENT& he, int dy, const POINT& pt) const {
    CLayoutBox* box = PlacedBox(he.get());
    if (!box || he->IsText() || box->Style().eDisplay == EDisplay::None)
        return nullptr;
    RECT rc = box->m_rcBorder;
    Offset(rc, 0, dy);
    bool inside = PtInRect(&rc, pt) != FALSE;
    if (!inside && box->Style().eDisplay == EDisplay::Inline)
        for (const struLineFragment& piece : box->m_vecFragments) {
            RECT frag = piece.rc;
            Offset(frag, 0, dy);
            inside = inside || PtInRect(&frag, pt);
        }
    if (inside || !box->ClipsChildren()) {
        int childDy = dy - (box->ClipsChildren() ? box->m_nScrollTop : 0);
        if (he->m_pFrameDoc && he->m_pFrameDoc->GetRoot() && inside)
            if (HELEMENT hit = HitNode(he->m_pFrameDoc->GetRoot(), dy, pt))
                return hit;
        const std::vector<HELEMENT>& children = he->GetChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (HELEMENT hit = HitNode(*it, childDy, pt))
                return hit;
    }
    return inside && !box->Style().bVisibilityHidden ? he : nullptr;
}

HELEMENT CLayoutEngine::HitTest(const HELEMENT& root, int nX, int nY) const {
    if (!root)
        return nullptr;
    return HitNode(root, -ScrollOffsetAbove(root.get()), POINT{nX, nY});
}

HELEMENT CLayoutEngine::ScrollTarget(const HELEMENT& root, int nX, int nY, int nDelta) const {
    HELEMENT hit = HitTest(root, nX, nY);
    for (CDomElement* up = hit.get(); up; up = LayoutParent(up)) {
        CLayoutBox* box = PlacedBox(up);
        if (!box || !box->m_bScrollBar)
            continue;
        if ((nDelta > 0 && box->m_nScrollTop < box->MaxScroll()) || (nDelta < 0 && box->m_nScrollTop > 0))
            return up->shared_from_this();
    }
    return nullptr;
}
