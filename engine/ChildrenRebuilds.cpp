// CChildrenRebuilds; see ChildrenRebuilds.h.
#include "engine/ChildrenRebuilds.h"

#include "engine/DomElement.h"
#include "engine/DomMutation.h"
#include "engine/LayoutBox.h"

namespace {

// he and every node below it, parents first.
void Flatten(const HELEMENT& he, std::vector<CDomElement*>& out) {
    out.push_back(he.get());
    for (const HELEMENT& child : he->GetChildren())
        Flatten(child, out);
}

bool HasNativePart(const CDomElement* he) {
    const std::wstring& tag = he->GetTag();
    return he->m_hControl || he->m_pFrameDoc || tag == L"input" || tag == L"select" || tag == L"textarea" ||
           tag == L"frame";
}

bool SameNode(const CDomElement* old, const CDomElement* now) {
    return old->IsText() == now->IsText() && old->GetTag() == now->GetTag() &&
           old->m_nState == now->m_nState && old->m_pBox && !HasNativePart(old) && !HasNativePart(now);
}

} // namespace

void CChildrenRebuilds::Note(const HELEMENT& he) {
    if (!he || he->IsText() || Covers(he, true) || !he->IsInDocument())
        return;
    struHeld held;
    held.he = he;
    held.vecOld = he->GetChildren();
    held.strOldMarkup = CDomMutation::GetInnerHtml(he);
    for (const struHeld& other : m_vecHeld)
        for (HELEMENT up = other.he->GetParent(); up && held.bReusable; up = up->GetParent())
            if (up == he)
                held.bReusable = false;
    m_vecHeld.push_back(std::move(held));
}

bool CChildrenRebuilds::Covers(const HELEMENT& he, bool bSelf) const {
    if (m_vecHeld.empty() || !he)
        return false;
    for (HELEMENT up = bSelf ? he : he->GetParent(); up; up = up->GetParent())
        for (const struHeld& held : m_vecHeld)
            if (held.he == up)
                return true;
    return false;
}

void CChildrenRebuilds::Settle(const std::function<void(const HELEMENT&)>& fnChanged) {
    std::vector<struHeld> held;
    held.swap(m_vecHeld);
    for (const struHeld& entry : held) {
        if (!entry.he->IsInDocument())
            continue;
        bool same = entry.bReusable && CDomMutation::GetInnerHtml(entry.he) == entry.strOldMarkup &&
                    TakeOverBoxes(entry.vecOld, entry.he->GetChildren());
        if (!same)
            fnChanged(entry.he);
    }
}

bool CChildrenRebuilds::TakeOverBoxes(const std::vector<HELEMENT>& vecOld,
                                      const std::vector<HELEMENT>& vecNew) {
    std::vector<CDomElement*> old, now;
    for (const HELEMENT& child : vecOld)
        Flatten(child, old);
    for (const HELEMENT& child : vecNew)
        Flatten(child, now);
    if (old.size() != now.size())
        return false;
    for (size_t i = 0; i < old.size(); ++i)
        if (!SameNode(old[i], now[i]))
            return false;
    // Taken first, given after: a node kept in both lists may sit elsewhere now.
    std::vector<std::shared_ptr<CLayoutBox>> boxes;
    boxes.reserve(old.size());
    for (CDomElement* node : old)
        boxes.push_back(std::move(node->m_pBox));
    for (size_t i = 0; i < now.size(); ++i)
        now[i]->m_pBox = std::move(boxes[i]);
    return true;
}
