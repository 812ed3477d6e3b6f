// CPainter: paints one layout pass into a device context, in document order:
// each box's background colour and image, its solid borders, its replaced
// content (an image, a chart, a frame's page) or its text pieces, then its
// children, clipped to the padding box and moved by the scroll offset of
// an overflow:hidden/auto box, whose vertical scroll bar comes last.
//
// The window paints into a memory bitmap and copies it to the screen in one
// step, so no partly painted state is ever seen.
#pragma once

#include "engine/nimboUI.h"

#include <windows.h>

class CLayoutEngine;
class CDomElement;

class CPainter {
public:
    explicit CPainter(CLayoutEngine& layout) : m_layout(layout) {}
    void Paint(HDC hdc, const HELEMENT& root);

private:
    void PaintNode(HDC hdc, CDomElement* he, int dy);
    void PaintText(HDC hdc, CDomElement* he, int dy);
    void PaintReplaced(HDC hdc, CDomElement* he, const RECT& rcContent);
    void PaintScrollBar(HDC hdc, CDomElement* he, int dy);

    bool Visible(const RECT& rc) const;

    CLayoutEngine& m_layout;
    RECT m_rcClip{0, 0, 0, 0}; // what the paint can reach; boxes outside it are not drawn
};

