// CPainter; see Painter.h.
#include "engine/Painter.h"

#include "engine/ChartView.h"

#include "engine/DomDocument.h"
#include "engine/DomElement.h"
#include "engine/LayoutEngine.h"

namespace {

const COLORREF kScrollTrack = RGB(240, 240, 240);
const COLORREF kScrollThumb = RGB(192, 192, 192);
const int kMinThumb = 16;

void Fill(HDC hdc, const RECT& rc, COLORREF color) {
    if (rc.right <= rc.left || rc.bottom <= rc.top)
        return;
    // ExtTextOut with an opaque rectangle fills without making a brush.
    COLORREF old = SetBkColor(hdc, color);
    ExtTextOutW(hdc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
    SetBkColor(hdc, old);
}

RECT Moved(RECT rc, int dy) {
    rc.top += dy;
    rc.bottom += dy;
    return rc;
}

} // namespace

void CPainter::Paint(HDC hdc, const HELEMENT& root) {
    if (!root)
        return;
    SetBkMode(hdc, TRANSPARENT);
    GetClipBox(hdc, &m_rcClip);
    PaintNode(hdc, root.get(), 0);
}

bool CPainter::Visible(const RECT& rc) const {
    return rc.right > m_rcClip.left && rc.left < m_rcClip.right && rc.bottom > m_rcClip.top &&
           rc.top < m_rcClip.bottom;
}

void CPainter::PaintText(HDC hdc, CDomElement* he, int dy) {
    CLayoutBox* box = m_layout.PlacedBox(he);
    if (!box || box->Style().bVisibilityHidden || !box->m_pFont)
        return;
    SelectObject(hdc, box->m_pFont->hFont);
    SetTextColor(hdc, box->Style().crColor);
    for (const struLineFragment& piece : box->m_vecFragments)
        if (Visible(Moved(piece.rc, dy)))
            TextOutW(hdc, piece.rc.left, piece.rc.top + dy, box->m_strText.c_str() + piece.nStart,
                     static_cast<int>(piece.nLen));
}

void CPainter::PaintReplaced(HDC hdc, CDomElement* he, const RECT& rcContent) {
    if (he->GetTag() == L"img")
        CImageCache::Paint(hdc, m_layout.ImageFor(he, he->GetAttribute(L"src")), rcContent);
    else if (he->GetTag() == L"chart")
        PaintChart(hdc, rcContent, he->shared_from_this());
    else if (he->GetTag() == L"frame" && he->m_pFrameDoc && he->m_pFrameDoc->GetRoot()) {
        int saved = SaveDC(hdc);
        IntersectClipRect(hdc, rcContent.left, rcContent.top, rcContent.right, rcContent.bottom);
        CLayoutBox* box = m_layout.PlacedBox(he);
        PaintNode(hdc, he->m_pFrameDoc->GetRoot().get(), rcContent.top - box->ContentBox().top);
        RestoreDC(hdc, saved);
    }
}

void CPainter::PaintScrollBar(HDC hdc, CDomElement* he, int dy) {
    CLayoutBox* box = m_layout.PlacedBox(he);
    RECT padding = Moved(box->PaddingBox(), dy);
    RECT track{padding.right - CLayoutEngine::kScrollBarWidth, padding.top, padding.right, padding.bottom};
    Fill(hdc, track, kScrollTrack);
    int visible = padding.bottom - padding.top;
    if (box->m_nContentHeight <= 0 || visible <= 0)
        return;
    int thumb = std::max(kMinThumb, visible * visible / box->m_nContentHeight);
    thumb = std::min(thumb, visible);
    int range = box->MaxScroll();
    int top = range > 0 ? (visible - thumb) * box->m_nScrollTop / range : 0;
    RECT rcThumb{track.left + 2, track.top + top, track.right - 2, track.top + top + thumb};
    Fill(hdc, rcThumb, kScrollThumb);
}

void CPainter::PaintNode(HDC hdc, CDomElement* he, int dy) {
    if (he->IsText()) {
        PaintText(hdc, he, dy);
        return;
    }
    CLayoutBox* box = m_layout.PlacedBox(he);
    if (!box || box->Style().eDisplay == EDisplay::None)
        return;
    const struComputedStyle& s = box->Style();
    RECT border = Moved(box->m_rcBorder, dy);
    bool pieces = s.eDisplay == EDisplay::Inline && !box->m_vecFragments.empty();
    if (!s.bVisibilityHidden && (pieces || Visible(border))) {
        if (s.bHasBackground) {
            if (pieces)
                for (const struLineFragment& piece : box->m_vecFragments)
                    Fill(hdc, Moved(piece.rc, dy), s.crBackground);
            else
                Fill(hdc, border, s.crBackground);
        }
        RECT padding = Moved(box->PaddingBox(), dy);
        if (!s.strBackgroundImage.empty()) {
            const struImage& image = m_layout.ImageFor(he, s.strBackgroundImage);
            int saved = SaveDC(hdc);
            IntersectClipRect(hdc, padding.left, padding.top, padding.right, padding.bottom);
            CImageCache::Paint(
                hdc, image,
                RECT{padding.left, padding.top, padding.left + image.nWidth, padding.top + image.nHeight});
            RestoreDC(hdc, saved);
        }
        const int* b = box->m_nBorder;
        Fill(hdc, RECT{border.left, border.top, border.right, border.top + b[0]}, s.crBorder[0]);
        Fill(hdc, RECT{border.right - b[1], border.top, border.right, border.bottom}, s.crBorder[1]);
        Fill(hdc, RECT{border.left, border.bottom - b[2], border.right, border.bottom}, s.crBorder[2]);
        Fill(hdc, RECT{border.left, border.top, border.left + b[3], border.bottom}, s.crBorder[3]);
        PaintReplaced(hdc, he, Moved(box->ContentBox(), dy));
    }
    int childDy = dy;
    int saved = 0;
    if (box->ClipsChildren()) {
        RECT padding = Moved(box->PaddingBox(), dy);
        saved = SaveDC(hdc);
        IntersectClipRect(hdc, padding.left, padding.top, padding.right, padding.bottom);
        childDy -= box->m_nScrollTop;
    }
    for (const HELEMENT& child : he->GetChildren())
        PaintNode(hdc, child.get(), childDy);
    if (saved)
        RestoreDC(hdc, saved);
    if (box->m_bScrollBar && !s.bVisibilityHidden)
        PaintScrollBar(hdc, he, dy);
}
