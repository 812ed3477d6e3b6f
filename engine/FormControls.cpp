// CFormControls; see FormControls.h.
#include "engine/FormControls.h"

#include "engine/DomDocument.h"
#include "engine/DomElement.h"
#include "engine/DomTreeWalk.h"
#include "engine/EngineWindow.h"

#include <cwctype>

namespace {

const wchar_t kOldProcProp[] = L"nimboUI.controlProc";
const int kCheckSize = 16;
const int kDefaultSelectWidth = 120;
const int kDefaultSelectHeight = 22;
const int kDropListHeight = 160;

std::wstring LowerAttribute(const HELEMENT& he, const wchar_t* szName) {
    std::wstring value = he->GetAttribute(szName);
    for (wchar_t& c : value)
        c = static_cast<wchar_t>(towlower(c));
    return value;
}

std::wstring WindowText(HWND hWnd) {
    int len = GetWindowTextLengthW(hWnd);
    std::wstring text(static_cast<size_t>(len) + 1, L'\0');
    GetWindowTextW(hWnd, &text[0], len + 1);
    text.resize(static_cast<size_t>(len));
    return text;
}

bool IsTrueText(const std::wstring& text) {
    return !(text.empty() || text == L"false" || text == L"0" || text == L"off" || text == L"no");
}

std::vector<HELEMENT> OptionsOf(const HELEMENT& he) {
    std::vector<HELEMENT> options;
    std::vector<HELEMENT> stack(he->GetChildren().rbegin(), he->GetChildren().rend());
    while (!stack.empty()) {
        HELEMENT item = stack.back();
        stack.pop_back();
        if (item->GetTag() == L"option")
            options.push_back(item);
        else if (item->GetTag() == L"optgroup")
            stack.insert(stack.end(), item->GetChildren().rbegin(), item->GetChildren().rend());
    }
    return options;
}

std::wstring OptionValue(const HELEMENT& option) {
    return option->HasAttribute(L"value") ? option->GetAttribute(L"value") : option->GetText();
}

int SelectedOption(const std::vector<HELEMENT>& options) {
    for (size_t i = 0; i < options.size(); ++i)
        if (options[i]->HasAttribute(L"selected"))
            return static_cast<int>(i);
    return options.empty() ? -1 : 0;
}

// The form an element belongs to, or its document's root.
HELEMENT FormOf(const HELEMENT& he) {
    HELEMENT top = he;
    for (HELEMENT up = he->GetParent(); up; up = up->GetParent()) {
        if (up->GetTag() == L"form")
            return up;
        top = up;
    }
    return top;
}

void SetCheckedOne(const HELEMENT& he, bool bChecked) {
    if (bChecked) {
        he->SetAttribute(L"checked", L"");
        he->m_nState |= NIMBO_STATE_CHECKED;
    } else {
        he->RemoveAttribute(L"checked");
        he->m_nState &= ~static_cast<UINT>(NIMBO_STATE_CHECKED);
    }
    if (he->m_hControl)
        SendMessageW(he->m_hControl, BM_SETCHECK, bChecked ? BST_CHECKED : BST_UNCHECKED, 0);
    CEngineWindow::UpdateElement(he);
}

} // namespace

CFormControls::EKind CFormControls::KindOf(const HELEMENT& he) {
    if (!he || he->IsText())
        return KIND_NONE;
    if (he->IsInput())
        return KIND_EDIT;
    if (he->GetTag() == L"select")
        return KIND_SELECT;
    if (he->GetTag() != L"input")
        return KIND_NONE;
    std::wstring type = LowerAttribute(he, L"type");
    if (type == L"checkbox")
        return KIND_CHECKBOX;
    if (type == L"radio")
        return KIND_RADIO;
    return KIND_NONE;
}

void CFormControls::Create(const HELEMENT& he) {
    EKind kind = KindOf(he);
    DWORD style = WS_CHILD | WS_TABSTOP;
    const wchar_t* szClass = L"EDIT";
    std::wstring text;
    switch (kind) {
    case KIND_EDIT:
        style |= WS_BORDER | ES_AUTOHSCROLL;
        if (he->GetTag() == L"textarea")
            style |= ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | ES_AUTOVSCROLL;
        if (LowerAttribute(he, L"type") == L"password")
            style |= ES_PASSWORD;
        text = (he->GetTag() == L"textarea" && !he->HasAttribute(L"value")) ? he->GetText()
                                                                            : he->GetAttribute(L"value");
        break;
    case KIND_CHECKBOX:
        szClass = L"BUTTON";
        style |= BS_AUTOCHECKBOX;
        break;
    case KIND_RADIO:
        // Not an automatic radio button: the group is the page's name, not
        // the controls' order among the window's children.
        szClass = L"BUTTON";
        style |= BS_RADIOBUTTON;
        break;
    case KIND_SELECT:
        szClass = L"COMBOBOX";
        style |= CBS_DROPDOWNLIST | WS_VSCROLL;
        break;
    case KIND_NONE:
        return;
    }
    // Made at its place in its state, so that a new control never flashes
    // at the corner or repaints twice.
    RECT rc = BoxOf(he);
    bool shown = CEngineWindow::IsElementRendered(he);
    if (shown)
        style |= WS_VISIBLE;
    if (!IsEnabled(he))
        style |= WS_DISABLED;
    he->m_hControl = CreateWindowExW(
        0, szClass, text.c_str(), style, rc.left, rc.top, rc.right - rc.left, WindowHeight(he, rc), m_hWnd,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(m_nNextId++)), GetModuleHandleW(nullptr), nullptr);
    if (!he->m_hControl)
        return;
    SetPropW(he->m_hControl, kOldProcProp,
             reinterpret_cast<HANDLE>(SetWindowLongPtrW(
                 he->m_hControl, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CFormControls::ControlProc))));
    m_vecControls.push_back(struControl{he, he->m_hControl, rc, shown});
    if (kind == KIND_CHECKBOX || kind == KIND_RADIO)
        SetCheckedOne(he, he->HasAttribute(L"checked"));
    if (kind == KIND_SELECT)
        FillOptions(he);
}

void CFormControls::FillOptions(const HELEMENT& he) {
    SendMessageW(he->m_hControl, CB_RESETCONTENT, 0, 0);
    std::vector<HELEMENT> options = OptionsOf(he);
    for (const HELEMENT& option : options)
        SendMessageW(he->m_hControl, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(option->GetText().c_str()));
    SendMessageW(he->m_hControl, CB_SETCURSEL, static_cast<WPARAM>(SelectedOption(options)), 0);
}

RECT CFormControls::BoxOf(const HELEMENT& he) {
    RECT rc = CEngineWindow::GetElementRect(he);
    EKind kind = KindOf(he);
    if (rc.right <= rc.left)
        rc.right = rc.left + (kind == KIND_SELECT ? kDefaultSelectWidth : kCheckSize);
    if (rc.bottom <= rc.top)
        rc.bottom = rc.top + (kind == KIND_SELECT ? kDefaultSelectHeight : kCheckSize);
    return rc;
}

int CFormControls::WindowHeight(const HELEMENT& he, const RECT& rc) {
    // A drop-down list's height is that of the field and its open list.
    return rc.bottom - rc.top + (KindOf(he) == KIND_SELECT ? kDropListHeight : 0);
}

bool CFormControls::IsEnabled(const HELEMENT& he) {
    return !he->HasAttribute(L"disabled") && !(he->m_nState & NIMBO_STATE_DISABLED);
}

void CFormControls::Place(struControl& control, const HELEMENT& he) {
    RECT rc = BoxOf(he);
    bool shown = CEngineWindow::IsElementRendered(he);
    bool enabled = IsEnabled(he);
    if ((IsWindowEnabled(control.hControl) != FALSE) != enabled)
        EnableWindow(control.hControl, enabled);
    if (EqualRect(&rc, &control.rcPlaced) && shown == control.bShown)
        return;
    SetWindowPos(control.hControl, nullptr, rc.left, rc.top, rc.right - rc.left, WindowHeight(he, rc),
                 SWP_NOZORDER | SWP_NOACTIVATE | (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    control.rcPlaced = rc;
    control.bShown = shown;
}

void CFormControls::Destroy(const HELEMENT& he) {
    if (!he || !he->m_hControl)
        return;
    // The element keeps what the user entered, for when it comes back.
    EKind kind = KindOf(he);
    if (kind == KIND_EDIT)
        he->SetAttribute(L"value", WindowText(he->m_hControl));
    else if (kind == KIND_SELECT)
        SetValue(he, GetValue(he));
    HWND control = he->m_hControl;
    he->m_hControl = nullptr;
    if (GetFocus() == control)
        SetFocus(m_hWnd);
    DestroyWindow(control);
}

void CFormControls::Sync(const HELEMENT& root) {
    std::vector<HWND> seen;
    CDomTreeWalk::Walk(root, true, [&](const HELEMENT& he) {
        if (KindOf(he) != KIND_NONE) {
            if (!he->m_hControl)
                Create(he);
            for (struControl& control : m_vecControls)
                if (he->m_hControl && control.hControl == he->m_hControl) {
                    Place(control, he);
                    seen.push_back(he->m_hControl);
                }
        }
        return DOM_WALK_ON;
    });
    for (size_t i = m_vecControls.size(); i-- > 0;) {
        bool kept = false;
        for (HWND hWnd : seen)
            kept = kept || hWnd == m_vecControls[i].hControl;
        if (kept)
            continue;
        HELEMENT he = m_vecControls[i].pElement.lock();
        if (he && he->m_hControl == m_vecControls[i].hControl)
            Destroy(he);
        else if (IsWindow(m_vecControls[i].hControl))
            DestroyWindow(m_vecControls[i].hControl);
        m_vecControls.erase(m_vecControls.begin() + static_cast<long>(i));
    }
}

void CFormControls::DropDocument(const std::shared_ptr<CDomDocument>& doc) {
    if (!doc)
        return;
    for (size_t i = m_vecControls.size(); i-- > 0;) {
        HELEMENT he = m_vecControls[i].pElement.lock();
        if (he && he->GetDocument() != doc)
            continue;
        if (he)
            he->m_hControl = nullptr;
        if (IsWindow(m_vecControls[i].hControl))
            DestroyWindow(m_vecControls[i].hControl);
        m_vecControls.erase(m_vecControls.begin() + static_cast<long>(i));
    }
}

HELEMENT CFormControls::ElementOf(HWND hControl) const {
    for (const struControl& control : m_vecControls)
        if (control.hControl == hControl)
            return control.pElement.lock();
    return nullptr;
}

std::wstring CFormControls::GetValue(const HELEMENT& he) {
    switch (KindOf(he)) {
    case KIND_EDIT:
        return he->m_hControl ? WindowText(he->m_hControl) : he->GetAttribute(L"value");
    case KIND_CHECKBOX:
    case KIND_RADIO:
        return IsChecked(he) ? L"true" : L"false";
    case KIND_SELECT: {
        std::vector<HELEMENT> options = OptionsOf(he);
        int index = he->m_hControl ? static_cast<int>(SendMessageW(he->m_hControl, CB_GETCURSEL, 0, 0))
                                   : SelectedOption(options);
        return index >= 0 && index < static_cast<int>(options.size()) ? OptionValue(options[index]) : L"";
    }
    case KIND_NONE:
        break;
    }
    return L"";
}

void CFormControls::SetValue(const HELEMENT& he, const std::wstring& strValue) {
    switch (KindOf(he)) {
    case KIND_EDIT:
        if (he->m_hControl)
            SetWindowTextW(he->m_hControl, strValue.c_str());
        he->SetAttribute(L"value", strValue);
        break;
    case KIND_CHECKBOX:
    case KIND_RADIO:
        SetChecked(he, IsTrueText(strValue));
        break;
    case KIND_SELECT: {
        std::vector<HELEMENT> options = OptionsOf(he);
        int chosen = -1;
        for (size_t i = 0; i < options.size() && chosen < 0; ++i)
            if (OptionValue(options[i]) == strValue)
                chosen = static_cast<int>(i);
        for (size_t i = 0; i < options.size(); ++i)
            if (static_cast<int>(i) == chosen)
                options[i]->SetAttribute(L"selected", L"");
            else
                options[i]->RemoveAttribute(L"selected");
        if (he->m_hControl)
            SendMessageW(he->m_hControl, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
        break;
    }
    case KIND_NONE:
        break;
    }
}

bool CFormControls::IsChecked(const HELEMENT& he) {
    if (he->m_hControl)
        return SendMessageW(he->m_hControl, BM_GETCHECK, 0, 0) == BST_CHECKED;
    return he->HasAttribute(L"checked");
}

void CFormControls::SetChecked(const HELEMENT& he, bool bChecked) {
    EKind kind = KindOf(he);
    if (kind != KIND_CHECKBOX && kind != KIND_RADIO)
        return;
    if (kind == KIND_RADIO && bChecked) {
        std::wstring name = he->GetAttribute(L"name");
        if (!name.empty())
            CDomTreeWalk::Walk(FormOf(he), false, [&](const HELEMENT& other) {
                if (other != he && KindOf(other) == KIND_RADIO && other->GetAttribute(L"name") == name &&
                    IsChecked(other))
                    SetCheckedOne(other, false);
                return DOM_WALK_ON;
            });
    }
    SetCheckedOne(he, bChecked);
}

bool CFormControls::OnCommand(HWND hControl, UINT nCode) {
    HELEMENT he = ElementOf(hControl);
    switch (KindOf(he)) {
    case KIND_CHECKBOX:
        if (nCode != BN_CLICKED)
            return false;
        SetCheckedOne(he, IsChecked(he)); // the control toggled itself: the element follows
        return true;
    case KIND_RADIO:
        if (nCode != BN_CLICKED || IsChecked(he))
            return false;
        SetChecked(he, true);
        return true;
    case KIND_SELECT:
        if (nCode != CBN_SELCHANGE)
            return false;
        SetValue(he, GetValue(he));
        return true;
    default:
        return false;
    }
}

LRESULT CALLBACK CFormControls::ControlProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WNDPROC old = reinterpret_cast<WNDPROC>(GetPropW(hWnd, kOldProcProp));
    switch (msg) {
    case WM_KEYDOWN:
        if (wParam == VK_TAB || wParam == VK_RETURN) {
            CEngineWindow* engine = CEngineWindow::FromHwnd(GetParent(hWnd));
            if (engine && engine->OnControlKey(hWnd, static_cast<UINT>(wParam)))
                return 0;
        }
        break;
    case WM_CHAR:
        // Tab moves the focus; Enter presses the default button (a
        // multi-line edit keeps its new line).
        if (wParam == L'\t' || (wParam == L'\r' && !(GetWindowLongW(hWnd, GWL_STYLE) & ES_MULTILINE)))
            return 0;
        break;
    case WM_SETFOCUS: {
        CEngineWindow* engine = CEngineWindow::FromHwnd(GetParent(hWnd));
        if (engine)
            engine->OnControlFocus(hWnd);
        break;
    }
    case WM_NCDESTROY:
        SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        RemovePropW(hWnd, kOldProcProp);
        break;
    default:
        break;
    }
    return old ? CallWindowProcW(old, hWnd, msg, wParam, lParam) : DefWindowProcW(hWnd, msg, wParam, lParam);
}
