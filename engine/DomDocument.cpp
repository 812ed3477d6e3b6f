// CDomDocument; see DomDocument.h.
#include "engine/DomDocument.h"

#include "engine/DomElement.h"

HELEMENT CDomDocument::CreateElement(const std::wstring& strTag) {
    HELEMENT element = std::make_shared<CDomElement>(strTag, static_cast<int>(m_vecAll.size()));
    element->m_pDoc = weak_from_this();
    m_vecAll.push_back(element);
    return element;
}

HELEMENT CDomDocument::GetElement(int nSerial) const {
    if (nSerial < 0 || nSerial >= static_cast<int>(m_vecAll.size()))
        return nullptr;
    return m_vecAll[static_cast<size_t>(nSerial)];
}
