// CDomDocument; see DomDocument.h.
#include "engine/DomDocument.h"

#include "engine/DomElement.h"
#include "engine/DomTreeWalk.h"

HELEMENT CDomDocument::CreateElement(const std::wstring& strTag) {
    int nSerial = m_nNextSerial++;
    HELEMENT element = std::make_shared<CDomElement>(strTag, nSerial);
    element->m_pDoc = weak_from_this();
    m_mapElements.emplace(nSerial, element);
    m_bMayHoldDetached = true;
    return element;
}

HELEMENT CDomDocument::GetElement(int nSerial) const {
    auto it = m_mapElements.find(nSerial);
    return it == m_mapElements.end() ? nullptr : it->second;
}

std::vector<int> CDomDocument::DetachedSerials() {
    std::vector<int> detached;
    if (!m_bMayHoldDetached)
        return detached;
    m_bMayHoldDetached = false;
    unsigned nMark = ++m_nSweep;
    CDomTreeWalk::Walk(m_pRoot, false, [nMark](const HELEMENT& he) {
        he->m_nSweepMark = nMark;
        return DOM_WALK_ON;
    });
    for (const auto& entry : m_mapElements)
        if (entry.second->m_nSweepMark != nMark)
            detached.push_back(entry.first);
    return detached;
}

void CDomDocument::Forget(const std::vector<int>& vecSerials) {
    for (int nSerial : vecSerials) {
        auto it = m_mapElements.find(nSerial);
        if (it == m_mapElements.end())
            continue;
        if (it->second.use_count() > 1)
            m_bMayHoldDetached = true;
        else
            m_mapElements.erase(it);
    }
}
