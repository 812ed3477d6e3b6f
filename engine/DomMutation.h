// CDomMutation: the changes a page's scripts make to its element tree:
// new elements, append, insert, remove, markup in (innerHTML, read with the
// tolerant HTML reader) and out, and plain text. Each change is checked
// first (same document, no element put inside itself) and answers the
// reason when refused; a done change tells the element's window, which
// lays out, repaints and brings the native controls in line. A change that
// leaves the element as it was (the same text, the same markup, the same
// state) is no change; so is a box's content removed and made again the
// same within one round (see CChildrenRebuilds).
#pragma once

#include "engine/nimboUI.h"

#include <string>

class CDomMutation {
public:
    // Inserts child into parent before the element child at nIndex (element
    // children counted, text nodes not); a negative or too large index
    // appends. child leaves its former place first. Empty, or the reason.
    static std::wstring Insert(const HELEMENT& parent, const HELEMENT& child, int nIndex);
    // Inserts child into before's parent, just before it.
    static std::wstring InsertBefore(const HELEMENT& before, const HELEMENT& child);
    // Takes he out of the tree (it stays usable and may be inserted again).
    static void Remove(const HELEMENT& he);
    // Replaces the children of he by the parsed markup; the repairs made.
    static int SetInnerHtml(const HELEMENT& he, const std::wstring& strHtml);
    // The markup of he's children.
    static std::wstring GetInnerHtml(const HELEMENT& he);
    // Replaces the children of he by one text node holding strText as it is.
    static void SetText(const HELEMENT& he, const std::wstring& strText);
    // Sets the state bits nSet and clears nClear (clearing wins).
    static void SetState(const HELEMENT& he, UINT nSet, UINT nClear);

private:
    // child into parent before anchor (null: at the end).
    static std::wstring PlaceBefore(const HELEMENT& parent, const HELEMENT& child, const HELEMENT& anchor);
    static bool HoldsText(const HELEMENT& he, const std::wstring& strText);
    static void Changed(const HELEMENT& he);
};
