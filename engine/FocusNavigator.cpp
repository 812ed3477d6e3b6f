// CFocusNavigator; see FocusNavigator.h.
#include "engine/FocusNavigator.h"

#include "engine/DomDocument.h"
#include "engine/DomElement.h"
#include "engine/DomTreeWalk.h"
#include "engine/EngineWindow.h"
#include "engine/FormControls.h"

#include <cwctype>

namespace {

std::wstring TypeOf(const HELEMENT& he) {
    std::wstring type = he->GetAttribute(L"type");
    for (wchar_t& c : type)
        c = static_cast<wchar_t>(towlower(c));
    return type;
}

bool IsSubmit(const HELEMENT& he) {
    return (he->GetTag() == L"button" || he->GetTag() == L"input") && TypeOf(he) == L"submit";
}

} // namespace

bool CFocusNavigator::IsButton(const HELEMENT& he) {
    if (!he || he->IsText())
        return false;
    if (he->GetTag() == L"button")
        return true;
    std::wstring type = TypeOf(he);
    return he->GetTag() == L"input" && (type == L"button" || type == L"submit" || type == L"reset");
}

bool CFocusNavigator::IsUsable(const HELEMENT& he) {
    return he && !he->HasAttribute(L"disabled") && !(he->m_nState & NIMBO_STATE_DISABLED) &&
           CEngineWindow::IsElementRendered(he);
}

bool CFocusNavigator::IsFocusable(const HELEMENT& he) {
    if (!he || he->IsText())
        return false;
    bool kind = CFormControls::KindOf(he) != CFormControls::KIND_NONE || IsButton(he) ||
                (he->GetTag() == L"a" && he->HasAttribute(L"href")) ||
                (he->HasAttribute(L"tabindex") && _wtoi(he->GetAttribute(L"tabindex").c_str()) >= 0);
    return kind && IsUsable(he);
}

std::vector<HELEMENT> CFocusNavigator::TabOrder(const HELEMENT& root) {
    std::vector<HELEMENT> order;
    CDomTreeWalk::Walk(root, true, [&](const HELEMENT& he) {
        if (he->IsText())
            return DOM_WALK_SKIP_CHILDREN;
        if (IsFocusable(he))
            order.push_back(he);
        return DOM_WALK_ON;
    });
    return order;
}

HELEMENT CFocusNavigator::Next(const HELEMENT& root, const HELEMENT& current, bool bBackward) {
    std::vector<HELEMENT> order = TabOrder(root);
    if (order.empty())
        return nullptr;
    size_t n = order.size();
    for (size_t i = 0; i < n; ++i)
        if (order[i] == current)
            return order[bBackward ? (i + n - 1) % n : (i + 1) % n];
    return bBackward ? order.back() : order.front();
}

HELEMENT CFocusNavigator::DefaultButton(const HELEMENT& he) {
    if (!he)
        return nullptr;
    HELEMENT scope = he;
    for (HELEMENT up = he; up; up = up->GetParent()) {
        scope = up;
        if (up->GetTag() == L"form")
            break;
    }
    HELEMENT first;
    HELEMENT submit;
    CDomTreeWalk::Walk(scope, false, [&](const HELEMENT& item) {
        if (IsButton(item) && IsUsable(item)) {
            if (IsSubmit(item)) {
                submit = item;
                return DOM_WALK_STOP;
            }
            if (!first)
                first = item;
        }
        return DOM_WALK_ON;
    });
    return submit ? submit : first;
}
