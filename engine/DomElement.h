// CDomElement: one node of a page's document tree: an element with its tag,
// attributes and children, or a text node. Elements are held by counted
// references (HELEMENT); the tree holds its children strongly and its parent
// and document weakly, so a reference kept by another thread stays valid
// memory after the document is gone (its document then reads as null).
//
// Style, geometry and paint live in the layout: each node's CLayoutBox (made
// by the layout engine) holds its computed style and its laid-out box.
#pragma once

#include "engine/nimboUI.h"

#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CDomDocument;

class CLayoutBox;

class CDomElement : public std::enable_shared_from_this<CDomElement> {
public:
    CDomElement(const std::wstring& strTag, int nSerial) : m_strTag(strTag), m_nSerial(nSerial) {}

    bool IsText() const { return m_strTag == L"#text"; }
    const std::wstring& GetTag() const { return m_strTag; }
    int GetSerial() const { return m_nSerial; }

    bool HasAttribute(const std::wstring& strName) const;
    std::wstring GetAttribute(const std::wstring& strName) const;
    void SetAttribute(const std::wstring& strName, const std::wstring& strValue);
    void RemoveAttribute(const std::wstring& strName);
    const std::vector<std::pair<std::wstring, std::wstring>>& GetAttributes() const { return m_vecAttrs; }
    bool HasClass(const std::wstring& strClass) const;

    // All text below this node, in document order.
    std::wstring GetText() const;
    const std::wstring& GetOwnText() const { return m_strText; }
    void SetOwnText(const std::wstring& str) { m_strText = str; }

    HELEMENT GetParent() const { return m_pParent.lock(); }
    std::shared_ptr<CDomDocument> GetDocument() const { return m_pDoc.lock(); }
    const std::vector<HELEMENT>& GetChildren() const { return m_vecChildren; }
    void AppendChild(const HELEMENT& child);
    // Puts child at position nPos of all children (text nodes counted);
    // past the end appends.
    void InsertChild(size_t nPos, const HELEMENT& child);
    // Takes child out of this element's children; false when it is not one.
    bool RemoveChild(const HELEMENT& child);
    void RemoveChildren();
    // True when the node is below (or is) the root of its document.
    bool IsInDocument() const;

    // A button or a menu item: a click on it is a page event.
    bool IsClickable() const;
    bool IsInput() const;

    UINT m_nState = 0;
    std::weak_ptr<CDomDocument> m_pDoc;
    std::shared_ptr<CDomDocument> m_pFrameDoc; // the document of a <frame>
    HWND m_hControl = nullptr;                 // the native control of a form element
    std::shared_ptr<CLayoutBox> m_pBox;        // the last layout's box (see LayoutBox.h)
    unsigned m_nSweepMark = 0;                 // see CDomDocument::ForgetDetached

private:
    void NoteDetached() const;

    std::wstring m_strTag; // lower case; "#text" for text nodes
    int m_nSerial;         // key in the document's element table
    std::wstring m_strText;
    std::vector<std::pair<std::wstring, std::wstring>> m_vecAttrs;
    std::vector<HELEMENT> m_vecChildren;
    std::weak_ptr<CDomElement> m_pParent;
};

// Parses one CSS colour (#rgb, #rrggbb, rgb(r,g,b) or a basic name).
bool ParseCssColor(const std::wstring& strText, COLORREF& cr);
