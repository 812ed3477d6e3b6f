// CLayoutEngine: lays out one window's documents (the page and the pages of
// its frames) into CLayoutBoxes: the cascade for every element, then block
// flow with the margins of adjacent blocks collapsed, lines of inline content
// broken at blanks and between CJK characters with the real fonts' widths,
// inline-blocks and replaced elements (img, input, select, textarea, chart,
// frame) as atoms in those lines, HTML tables with column widths from their
// cells' content or widths, and positioned boxes: relative ones shifted after
// flow, absolute ones (and boxes given left/top without a position, which
// are placed from their parent's box as the engine always did) laid out
// when their containing block's size is known.
//
// It also answers the questions on the result that need the scroll offsets:
// an element's box in client coordinates, whether it is rendered, the
// topmost element under a point, and the scroll container there.
//
// Used on the window's thread only. Each layout is a new pass number; a box
// whose pass is older was not reached (display:none or removed).
#pragma once

#include "engine/FontCache.h"
#include "engine/ImageCache.h"
#include "engine/LayoutBox.h"
#include "engine/nimboUI.h"

#include <memory>
#include <string>
#include <vector>

class CDomDocument;
class CDomElement;
struct struUnit;

class CLayoutEngine {
public:
    static const int kMaxDepth = 200;
    static const int kScrollBarWidth = 12;

    explicit CLayoutEngine(CImageCache::FetchFn fnFetch);

    void Layout(const std::shared_ptr<CDomDocument>& doc, const RECT& rcViewport);
    // The next layout restyles every node (a change not tied to one element).
    void RestyleAll() { m_bRestyleAll = true; }
    // The node's style or content changed: restyle it and lay out its block.
    static void MarkChanged(const HELEMENT& he);
    unsigned GetPass() const { return m_nPass; }
    CFontCache& Fonts() { return m_fonts; }
    CImageCache& Images() { return m_images; }

    // The box of a node placed by the last layout, or null.
    CLayoutBox* PlacedBox(const CDomElement* he) const;
    // The border box in client coordinates (scroll offsets taken off); empty
    // when the element was not laid out.
    RECT ElementRect(const HELEMENT& he) const;
    bool IsRendered(const HELEMENT& he) const;
    HELEMENT HitTest(const HELEMENT& root, int nX, int nY) const;
    // The innermost scroll container under the point that can still move by
    // nDelta pixels (positive: down); null when none.
    HELEMENT ScrollTarget(const HELEMENT& root, int nX, int nY, int nDelta) const;
    // The image of an <img> or a background-image URL of he's document.
    const struImage& ImageFor(const CDomElement* he, const std::wstring& strRef);

private:
    using struPlace = struLayoutPlace;
    struct struPending {
        CDomElement* pElement;
        int nStaticX, nStaticY;
    };

    void LayoutDocument(const std::shared_ptr<CDomDocument>& doc, const RECT& rcViewport, int nDepth);
    // Restyles what changed; answers whether the node's subtree changed, and
    // tells whether it holds out-of-flow boxes or frames.
    bool StyleTree(CDomElement* he, const std::shared_ptr<const struComputedStyle>& parent,
                   bool bParentRestyled, bool bParentChanged, int nDepth, CDomDocument& doc,
                   bool& bHasOutOfFlow);
    int ReuseLayout(CDomElement* he, const struPlace& place);
    void Restamp(CDomElement* he, unsigned nOldPass, int dx, int dy);
    int LayoutBlock(CDomElement* he, const struPlace& place, int nDepth);
    int LayoutContent(CDomElement* he, CLayoutBox* box, int x, int y, int w, int nCbHeight, int nDepth);
    int LayoutChildren(CDomElement* he, int x, int y, int w, int nCbHeight, int nDepth);
    int LayoutInlineRun(CDomElement* block, const std::vector<CDomElement*>& items, int x, int y, int w,
                        int nDepth);
    int LayoutTable(CDomElement* table, int x, int y, int w, int nDepth);
    void LayoutOutOfFlow(const struPending& pending, const RECT& rcContaining, int nDepth);
    void CollectUnits(CDomElement* he, CDomElement* inlineParent, std::vector<struUnit>& units, bool& bSpace,
                      int w, int nDepth);
    void Intrinsic(CDomElement* he, int& nMin, int& nMax);
    void TableColumns(CDomElement* table, std::vector<int>& vecMin, std::vector<int>& vecMax);
    bool IntrinsicSize(CDomElement* he, int& nWidth, int& nHeight);
    void Translate(CDomElement* he, int dx, int dy);
    void TranslateChildren(CDomElement* he, int dx, int dy);
    CLayoutBox* Box(CDomElement* he);

    HELEMENT HitNode(const HELEMENT& he, int dy, const POINT& pt) const;
    int ScrollOffsetAbove(const CDomElement* he) const;

    CFontCache m_fonts;
    CImageCache m_images;
    unsigned m_nPass = 0;
    bool m_bRestyleAll = true;
    std::shared_ptr<const struComputedStyle> m_pCutStyle; // display:none for nodes below the depth limit
    int m_nViewportHeight = 0;
    std::vector<struPending>* m_pAbsolute = nullptr; // the nearest positioned box's list
    std::vector<struPending>* m_pPlaced = nullptr;   // the current parent's list
    POINT m_ptRunOrigin{0, 0};                       // where the inline run being collected starts
};
