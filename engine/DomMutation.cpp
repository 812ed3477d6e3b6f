// CDomMutation; see DomMutation.h.
#include "engine/DomMutation.h"

#include "engine/DomDocument.h"
#include "engine/DomElement.h"
#include "engine/EngineWindow.h"
#include "engine/HtmlParser.h"
#include "engine/ScriptVM.h"

namespace {

const wchar_t* const kVoidTags[] = {L"area",  L"base", L"br",   L"col",   L"embed",  L"hr",    L"img",
                                    L"input", L"link", L"meta", L"param", L"source", L"frame", L"include"};

bool IsVoidTag(const std::wstring& tag) {
    for (const wchar_t* name : kVoidTags)
        if (tag == name)
            return true;
    return false;
}

std::wstring Escape(const std::wstring& text, bool bAttribute) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'&')
            out += L"&amp;";
        else if (c == L'<' && !bAttribute)
            out += L"&lt;";
        else if (c == L'>' && !bAttribute)
            out += L"&gt;";
        else if (c == L'"' && bAttribute)
            out += L"&quot;";
        else
            out += c;
    }
    return out;
}

void WriteNode(const HELEMENT& he, bool bRawText, std::wstring& out) {
    if (he->IsText()) {
        out += bRawText ? he->GetOwnText() : Escape(he->GetOwnText(), false);
        return;
    }
    out += L"<" + he->GetTag();
    for (const auto& attr : he->GetAttributes())
        out += L" " + attr.first + L"=\"" + Escape(attr.second, true) + L"\"";
    out += L">";
    if (IsVoidTag(he->GetTag()))
        return;
    bool raw = he->GetTag() == L"script" || he->GetTag() == L"style";
    for (const HELEMENT& child : he->GetChildren())
        WriteNode(child, raw, out);
    out += L"</" + he->GetTag() + L">";
}

// The position among all children of the element child at nIndex.
size_t RawPosition(const HELEMENT& parent, int nIndex) {
    const auto& children = parent->GetChildren();
    if (nIndex < 0)
        return children.size();
    int seen = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i]->IsText())
            continue;
        if (seen++ == nIndex)
            return i;
    }
    return children.size();
}

} // namespace

void CDomMutation::Changed(const HELEMENT& he) {
    CEngineWindow::UpdateElement(he);
}

std::wstring CDomMutation::Insert(const HELEMENT& parent, const HELEMENT& child, int nIndex) {
    if (!parent)
        return L"no such element";
    size_t pos = RawPosition(parent, nIndex);
    const auto& children = parent->GetChildren();
    return PlaceBefore(parent, child, pos < children.size() ? children[pos] : nullptr);
}

std::wstring CDomMutation::InsertBefore(const HELEMENT& before, const HELEMENT& child) {
    HELEMENT parent = before ? before->GetParent() : nullptr;
    if (!parent)
        return L"the element to insert before is not in the tree";
    return PlaceBefore(parent, child, before);
}

std::wstring CDomMutation::PlaceBefore(const HELEMENT& parent, const HELEMENT& child,
                                       const HELEMENT& anchor) {
    if (!parent || !child)
        return L"no such element";
    if (parent->IsText())
        return L"a text node holds no children";
    std::shared_ptr<CDomDocument> doc = parent->GetDocument();
    if (!doc || doc != child->GetDocument())
        return L"the element belongs to another document";
    if (child == doc->GetRoot())
        return L"the root cannot be moved";
    for (HELEMENT up = parent; up; up = up->GetParent())
        if (up == child)
            return L"an element cannot be put inside itself";
    if (anchor == child)
        return L"";
    HELEMENT former = child->GetParent();
    if (former && former != parent)
        CEngineWindow::ChildrenChanging(former);
    CEngineWindow::ChildrenChanging(parent);
    if (former) {
        former->RemoveChild(child);
        if (former != parent)
            CEngineWindow::ChildrenChanged(former);
    }
    const auto& children = parent->GetChildren();
    size_t at = children.size();
    for (size_t i = 0; anchor && i < children.size(); ++i)
        if (children[i] == anchor)
            at = i;
    parent->InsertChild(at, child);
    CEngineWindow::ChildrenChanged(parent);
    return L"";
}

void CDomMutation::Remove(const HELEMENT& he) {
    HELEMENT parent = he ? he->GetParent() : nullptr;
    if (!parent)
        return;
    CEngineWindow::ChildrenChanging(parent);
    parent->RemoveChild(he);
    CEngineWindow::ChildrenChanged(parent);
}

int CDomMutation::SetInnerHtml(const HELEMENT& he, const std::wstring& strHtml) {
    std::shared_ptr<CDomDocument> doc = he ? he->GetDocument() : nullptr;
    if (!doc || he->IsText() || GetInnerHtml(he) == strHtml)
        return 0;
    he->RemoveChildren();
    int repairs = CHtmlParser::ParseFragment(strHtml, *doc, he);
    if (repairs > 0)
        CScriptVM::DebugOutput(L"malformed HTML repaired (" + std::to_wstring(repairs) +
                               L" places) in markup set on <" + he->GetTag() + L">: " + doc->m_strUrl);
    Changed(he);
    return repairs;
}

std::wstring CDomMutation::GetInnerHtml(const HELEMENT& he) {
    std::wstring out;
    if (!he)
        return out;
    bool raw = he->GetTag() == L"script" || he->GetTag() == L"style";
    for (const HELEMENT& child : he->GetChildren())
        WriteNode(child, raw, out);
    return out;
}

// The text he already shows as its only content: nothing to change, so no
// relayout and no paint (pages set their fields again on every refresh).
bool CDomMutation::HoldsText(const HELEMENT& he, const std::wstring& strText) {
    if (he->IsText())
        return he->GetOwnText() == strText;
    const auto& children = he->GetChildren();
    if (children.empty())
        return strText.empty();
    return children.size() == 1 && children[0]->IsText() && children[0]->GetOwnText() == strText;
}

void CDomMutation::SetState(const HELEMENT& he, UINT nSet, UINT nClear) {
    UINT nState = (he->m_nState | nSet) & ~nClear;
    if (nState == he->m_nState)
        return;
    he->m_nState = nState;
    Changed(he);
}

void CDomMutation::SetText(const HELEMENT& he, const std::wstring& strText) {
    std::shared_ptr<CDomDocument> doc = he ? he->GetDocument() : nullptr;
    if (!doc || HoldsText(he, strText))
        return;
    if (he->IsText()) {
        he->SetOwnText(strText);
        Changed(he);
        return;
    }
    CEngineWindow::ChildrenChanging(he);
    he->RemoveChildren();
    if (!strText.empty()) {
        HELEMENT text = doc->CreateElement(L"#text");
        text->SetOwnText(strText);
        he->AppendChild(text);
    }
    CEngineWindow::ChildrenChanged(he);
}
