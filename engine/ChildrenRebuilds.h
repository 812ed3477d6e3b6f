// CChildrenRebuilds: the elements whose children a page's scripts took out
// and made again in one round of work (a page call, a script run, a
// message), held until the round settles. Pages rebuild their boxes on
// every refresh: they clear a box and append its lines anew, mostly with the
// same content as before. When the new children write the same markup as
// the children laid out last, the new nodes take over the old nodes' layout
// boxes and the window neither lays out nor paints; a rebuild that changed
// anything settles as an ordinary change of its element.
//
// An element is held from the first change of its children in the round,
// with its children and their markup as they were then. Changes inside a
// held element wait with it (CEngineWindow::UpdateElement asks Covers). One
// per engine window, used on the window's thread only.
#pragma once

#include "engine/nimboUI.h"

#include <functional>
#include <string>
#include <vector>

class CChildrenRebuilds {
public:
    // Before a change to he's children: holds he with its children as they
    // are, unless he lies outside its document or is held already (itself
    // or through an ancestor).
    void Note(const HELEMENT& he);
    // he is held (bSelf) or lies inside a held element: its change waits.
    bool Covers(const HELEMENT& he, bool bSelf) const;
    bool Empty() const { return m_vecHeld.empty(); }
    // Settles every held element still in its document: the same markup
    // keeps the last layout, anything else is fnChanged (he). Nothing is
    // held afterwards.
    void Settle(const std::function<void(const HELEMENT&)>& fnChanged);
    void Clear() { m_vecHeld.clear(); }

private:
    struct struHeld {
        HELEMENT he;
        std::vector<HELEMENT> vecOld;
        std::wstring strOldMarkup;
        // False when a change inside it was already held before it: its
        // markup of then is no longer what was laid out.
        bool bReusable = true;
    };
    // The new children take the old ones' boxes, node for node, when the two
    // trees have the same shape and nothing in them has a native control, a
    // frame, a state bit of its own or no box yet.
    static bool TakeOverBoxes(const std::vector<HELEMENT>& vecOld, const std::vector<HELEMENT>& vecNew);

    std::vector<struHeld> m_vecHeld;
};
