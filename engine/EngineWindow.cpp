// CEngineWindow; see EngineWindow.h.
#include "engine/EngineWindow.h"

#include "engine/ChartView.h"
#include "engine/DomDocument.h"
#include "engine/DomElement.h"
#include "engine/HtmlParser.h"
#include "engine/ScriptVM.h"
#include "engine/TextCodec.h"

#include <cwctype>

namespace {

const wchar_t kPropName[] = L"nimboUI.engine";
const int kMaxFrameDepth = 4;
const int kDefaultInputWidth = 120;
const int kDefaultInputHeight = 20;

bool ReadWholeFile(const std::wstring& path, std::string& bytes) {
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bytes.clear();
    char buffer[65536];
    DWORD got = 0;
    bool ok = true;
    while ((ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr) != FALSE) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(file);
    return ok;
}

bool IsScriptType(const std::wstring& type) {
    return type.empty() || type == L"text/javascript" || type == L"text/tiscript" ||
           type == L"application/javascript";
}

} // namespace

CEngineWindow::CEngineWindow(HWND hWnd) : m_hWnd(hWnd) {
    m_pVM = CScriptVM::AcquireForThread();
}

CEngineWindow::~CEngineWindow() {
    DropDocument();
    if (m_pVM)
        m_pVM->Release();
}

CEngineWindow* CEngineWindow::FromHwnd(HWND hWnd) {
    if (!hWnd)
        return nullptr;
    return static_cast<CEngineWindow*>(GetPropW(hWnd, kPropName));
}

CEngineWindow* CEngineWindow::Attach(HWND hWnd) {
    CEngineWindow* engine = FromHwnd(hWnd);
    if (engine)
        return engine;
    if (GetWindowThreadProcessId(hWnd, nullptr) != GetCurrentThreadId())
        return nullptr;
    engine = new CEngineWindow(hWnd);
    SetPropW(hWnd, kPropName, engine);
    return engine;
}

CEngineWindow* CEngineWindow::FromElement(const HELEMENT& he) {
    if (!he)
        return nullptr;
    std::shared_ptr<CDomDocument> doc = he->GetDocument();
    if (!doc || doc->m_dwThreadId != GetCurrentThreadId())
        return nullptr;
    return FromHwnd(doc->m_hWnd);
}

// --- URLs ---------------------------------------------------------------

std::wstring CEngineWindow::ToUrl(const std::wstring& strPathOrUrl) {
    if (strPathOrUrl.find(L"://") != std::wstring::npos)
        return strPathOrUrl;
    std::wstring url = L"file://" + strPathOrUrl;
    for (wchar_t& c : url)
        if (c == L'\\')
            c = L'/';
    return url;
}

std::wstring CEngineWindow::ResolveUrl(const std::wstring& strBase, const std::wstring& strRef) {
    if (strRef.find(L"://") != std::wstring::npos)
        return strRef;
    if (strRef.size() > 2 && strRef[1] == L':')
        return ToUrl(strRef);
    std::wstring ref = strRef;
    for (wchar_t& c : ref)
        if (c == L'\\')
            c = L'/';
    std::wstring joined;
    if (!ref.empty() && ref[0] == L'/') {
        // Root-relative: the drive of the base.
        size_t drive = strBase.find(L':', 7);
        joined =
            (drive != std::wstring::npos ? strBase.substr(0, drive + 1) : std::wstring(L"file://")) + ref;
    } else {
        size_t slash = strBase.rfind(L'/');
        joined = (slash == std::wstring::npos ? strBase + L"/" : strBase.substr(0, slash + 1)) + ref;
    }
    // Remove "." and ".." segments after the scheme and drive.
    size_t start = joined.find(L"://");
    start = (start == std::wstring::npos) ? 0 : start + 3;
    std::wstring head = joined.substr(0, start);
    std::vector<std::wstring> parts;
    size_t pos = start;
    while (pos <= joined.size()) {
        size_t next = joined.find(L'/', pos);
        if (next == std::wstring::npos)
            next = joined.size();
        std::wstring part = joined.substr(pos, next - pos);
        if (part == L"..") {
            if (parts.size() > 1)
                parts.pop_back();
        } else if (part != L"." && !(part.empty() && !parts.empty() && next != joined.size())) {
            parts.push_back(part);
        }
        pos = next + 1;
    }
    std::wstring out = head;
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i ? L"/" : L"") + parts[i];
    return out;
}

bool CEngineWindow::UrlToPath(const std::wstring& strUrl, std::wstring& strPath) {
    if (strUrl.compare(0, 7, L"file://") != 0)
        return false;
    strPath = strUrl.substr(7);
    for (wchar_t& c : strPath)
        if (c == L'/')
            c = L'\\';
    return !strPath.empty();
}

// --- loading --------------------------------------------------------------

bool CEngineWindow::Fetch(const std::wstring& strUrl, std::string& bytes) {
    std::wstring path;
    if (!UrlToPath(strUrl, path)) {
        CScriptVM::DebugOutput(L"refused resource (not a file URL): " + strUrl);
        return false;
    }
    UINT answer = NIMBO_LOAD_DEFAULT;
    if (m_pHost) {
        std::wstring previousUrl = m_strAskedUrl;
        bool previousAsking = m_bAsking;
        m_strAskedUrl = strUrl;
        m_bAsking = true;
        m_bGotData = false;
        struNimboLoadData request{m_hWnd, strUrl.c_str()};
        answer = m_pHost->on_load_data(&request);
        m_bAsking = previousAsking;
        m_strAskedUrl = previousUrl;
        if (m_bGotData) {
            m_bGotData = false;
            bytes.swap(m_strGotData);
            m_strGotData.clear();
            return true;
        }
    }
    if (answer == NIMBO_LOAD_DISCARD) {
        CScriptVM::DebugOutput(L"resource refused by the host: " + strUrl);
        return false;
    }
    if (!ReadWholeFile(path, bytes)) {
        CScriptVM::DebugOutput(L"cannot read resource: " + strUrl);
        return false;
    }
    return true;
}

BOOL CEngineWindow::DataReady(const wchar_t* szUrl, const BYTE* pData, UINT nLen) {
    if (!m_bAsking || !szUrl || m_strAskedUrl != szUrl)
        return FALSE;
    m_strGotData.assign(reinterpret_cast<const char*>(pData), pData ? nLen : 0);
    m_bGotData = true;
    return TRUE;
}

void CEngineWindow::RunScripts(const std::shared_ptr<CDomDocument>& doc, const HELEMENT& he) {
    for (const HELEMENT& child : he->GetChildren()) {
        if (child->GetTag() != L"script") {
            RunScripts(doc, child);
            continue;
        }
        std::wstring type = child->GetAttribute(L"type");
        for (wchar_t& c : type)
            c = static_cast<wchar_t>(towlower(c));
        if (!IsScriptType(type))
            continue;
        if (child->HasAttribute(L"src")) {
            std::wstring url = ResolveUrl(doc->m_strUrl, child->GetAttribute(L"src"));
            std::string bytes;
            if (Fetch(url, bytes))
                m_pVM->Eval(doc->m_nEnvId, CTextCodec::DecodePage(bytes.data(), bytes.size()), url, nullptr);
        } else {
            m_pVM->Eval(doc->m_nEnvId, child->GetText(), doc->m_strUrl, nullptr);
        }
    }
}

std::shared_ptr<CDomDocument> CEngineWindow::LoadDocument(const std::wstring& strUrl,
                                                          const std::string* pData, int nDepth) {
    std::string bytes;
    if (pData)
        bytes = *pData;
    else if (!Fetch(strUrl, bytes))
        return nullptr;
    std::shared_ptr<CDomDocument> doc = std::make_shared<CDomDocument>();
    doc->m_strUrl = strUrl;
    doc->m_hWnd = m_hWnd;
    doc->m_dwThreadId = GetCurrentThreadId();
    doc->m_pVM = m_pVM;
    int repairs = CHtmlParser::Parse(CTextCodec::DecodePage(bytes.data(), bytes.size()), *doc);
    if (repairs > 0)
        CScriptVM::DebugOutput(L"malformed HTML repaired (" + std::to_wstring(repairs) + L" places): " +
                               strUrl);
    doc->m_nEnvId = m_pVM->CreateEnv(doc);
    std::vector<HELEMENT> frames;
    std::vector<HELEMENT> stack{doc->GetRoot()};
    while (!stack.empty()) {
        HELEMENT he = stack.back();
        stack.pop_back();
        if (he->GetTag() == L"frame")
            frames.push_back(he);
        for (auto it = he->GetChildren().rbegin(); it != he->GetChildren().rend(); ++it)
            stack.push_back(*it);
    }
    for (const HELEMENT& frame : frames) {
        if (!frame->HasAttribute(L"src"))
            continue;
        if (nDepth >= kMaxFrameDepth) {
            CScriptVM::DebugOutput(L"frames nested too deep: " + strUrl);
            continue;
        }
        std::wstring url = ResolveUrl(strUrl, frame->GetAttribute(L"src"));
        frame->m_pFrameDoc = LoadDocument(url, nullptr, nDepth + 1);
        if (frame->m_pFrameDoc)
            frame->m_pFrameDoc->m_pFrameOwner = frame;
    }
    RunScripts(doc, doc->GetRoot());
    if (m_pHost) {
        struNimboLoadData done{m_hWnd, strUrl.c_str()};
        m_pHost->on_load_done(&done);
    }
    return doc;
}

void CEngineWindow::DropDocumentTree(const std::shared_ptr<CDomDocument>& doc) {
    if (!doc)
        return;
    std::vector<HELEMENT> stack{doc->GetRoot()};
    while (!stack.empty()) {
        HELEMENT he = stack.back();
        stack.pop_back();
        if (he->m_hControl) {
            DestroyWindow(he->m_hControl);
            he->m_hControl = nullptr;
        }
        if (he->m_pFrameDoc)
            DropDocumentTree(he->m_pFrameDoc);
        for (const HELEMENT& child : he->GetChildren())
            stack.push_back(child);
    }
    if (doc->m_nEnvId)
        m_pVM->DestroyEnv(doc->m_nEnvId);
    doc->m_nEnvId = 0;
    doc->m_hWnd = nullptr;
}

void CEngineWindow::DropDocument() {
    DropDocumentTree(m_pDoc);
    m_pDoc.reset();
    m_pPressed.reset();
}

BOOL CEngineWindow::LoadUrl(const std::wstring& strUrl, const std::string* pData) {
    std::shared_ptr<CDomDocument> doc = LoadDocument(strUrl, pData, 0);
    if (!doc)
        return FALSE;
    DropDocument();
    m_pDoc = doc;
    CreateControls(doc->GetRoot());
    Invalidate();
    FireEvent(doc->GetRoot(), NIMBO_DOCUMENT_COMPLETE, L"complete", CScriptValue());
    return TRUE;
}

// --- geometry and paint -------------------------------------------------

RECT CEngineWindow::ElementBox(const HELEMENT& he, int x, int y, const RECT& client) {
    struElementStyle style = he->GetStyle();
    bool whole = he->GetTag() == L"html" || he->GetTag() == L"body";
    int width = style.nWidth >= 0 ? style.nWidth : (whole ? client.right : 0);
    int height = style.nHeight >= 0 ? style.nHeight : (whole ? client.bottom : 0);
    if (he->IsInput()) {
        if (style.nWidth < 0)
            width = kDefaultInputWidth;
        if (style.nHeight < 0)
            height = kDefaultInputHeight;
    }
    RECT rc{x + style.nLeft, y + style.nTop, x + style.nLeft + width, y + style.nTop + height};
    return rc;
}

RECT CEngineWindow::GetElementRect(const HELEMENT& he) {
    RECT client{0, 0, 0, 0};
    RECT rc{0, 0, 0, 0};
    if (!he)
        return rc;
    std::shared_ptr<CDomDocument> doc = he->GetDocument();
    if (doc && doc->m_hWnd)
        GetClientRect(doc->m_hWnd, &client);
    int x = 0, y = 0;
    std::vector<HELEMENT> chain;
    for (HELEMENT up = he->GetParent(); up; up = up->GetParent())
        chain.push_back(up);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        RECT box = ElementBox(*it, x, y, client);
        x = box.left;
        y = box.top;
    }
    if (doc) {
        HELEMENT owner = doc->m_pFrameOwner.lock();
        if (owner) {
            RECT frame = GetElementRect(owner);
            x += frame.left;
            y += frame.top;
        }
    }
    return ElementBox(he, x, y, client);
}

void CEngineWindow::PaintElement(HDC hdc, const HELEMENT& he, int x, int y) {
    RECT client;
    GetClientRect(m_hWnd, &client);
    if (he->IsText())
        return;
    struElementStyle style = he->GetStyle();
    if (style.bHidden || he->GetTag() == L"script" || he->GetTag() == L"style" || he->GetTag() == L"head")
        return;
    RECT box = ElementBox(he, x, y, client);
    if (style.bHasBackground && box.right > box.left && box.bottom > box.top) {
        HBRUSH brush = CreateSolidBrush(style.crBackground);
        FillRect(hdc, &box, brush);
        DeleteObject(brush);
    }
    if (he->GetTag() == L"chart")
        return PaintChart(hdc, box, he);
    std::wstring text;
    for (const HELEMENT& child : he->GetChildren())
        if (child->IsText())
            text += child->GetOwnText();
    if (!text.empty() && !he->IsInput()) {
        SetTextColor(hdc, style.bHasColor ? style.crColor : RGB(0, 0, 0));
        RECT textBox = box;
        if (textBox.right <= textBox.left)
            textBox.right = client.right;
        if (textBox.bottom <= textBox.top)
            textBox.bottom = client.bottom;
        DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &textBox, DT_LEFT | DT_TOP | DT_NOPREFIX);
    }
    for (const HELEMENT& child : he->GetChildren())
        PaintElement(hdc, child, box.left, box.top);
    if (he->m_pFrameDoc && he->m_pFrameDoc->GetRoot()) {
        int saved = SaveDC(hdc);
        IntersectClipRect(hdc, box.left, box.top, box.right, box.bottom);
        PaintElement(hdc, he->m_pFrameDoc->GetRoot(), box.left, box.top);
        RestoreDC(hdc, saved);
    }
}

void CEngineWindow::Paint(HDC hdc) {
    RECT client;
    GetClientRect(m_hWnd, &client);
    FillRect(hdc, &client, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    SetBkMode(hdc, TRANSPARENT);
    if (m_pDoc)
        PaintElement(hdc, m_pDoc->GetRoot(), 0, 0);
}

void CEngineWindow::Invalidate() {
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CEngineWindow::UpdateElement(const HELEMENT& he) {
    CEngineWindow* engine = FromElement(he);
    if (!engine)
        return;
    RECT rc = GetElementRect(he);
    if (he->m_hControl)
        MoveWindow(he->m_hControl, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
    engine->Invalidate();
}

UINT CEngineWindow::GetMinWidth() const {
    if (!m_pDoc)
        return 0;
    UINT width = 0;
    std::vector<HELEMENT> stack{m_pDoc->GetRoot()};
    while (!stack.empty()) {
        HELEMENT he = stack.back();
        stack.pop_back();
        struElementStyle style = he->GetStyle();
        if (style.nWidth >= 0) {
            RECT rc = GetElementRect(he);
            if (rc.right > 0 && static_cast<UINT>(rc.right) > width)
                width = static_cast<UINT>(rc.right);
        }
        for (const HELEMENT& child : he->GetChildren())
            stack.push_back(child);
    }
    return width;
}

UINT CEngineWindow::GetMinHeight() const {
    if (!m_pDoc)
        return 0;
    UINT height = 0;
    std::vector<HELEMENT> stack{m_pDoc->GetRoot()};
    while (!stack.empty()) {
        HELEMENT he = stack.back();
        stack.pop_back();
        if (he->GetStyle().nHeight >= 0) {
            RECT rc = GetElementRect(he);
            if (rc.bottom > 0 && static_cast<UINT>(rc.bottom) > height)
                height = static_cast<UINT>(rc.bottom);
        }
        for (const HELEMENT& child : he->GetChildren())
            stack.push_back(child);
    }
    return height;
}

HELEMENT CEngineWindow::GetRoot() const {
    return m_pDoc ? m_pDoc->GetRoot() : nullptr;
}

// --- controls -------------------------------------------------------------

void CEngineWindow::CreateControls(const HELEMENT& he) {
    if (he->IsInput() && !he->m_hControl) {
        RECT rc = GetElementRect(he);
        DWORD style = WS_CHILD | WS_BORDER | ES_AUTOHSCROLL;
        if (he->GetAttribute(L"type") == L"password")
            style |= ES_PASSWORD;
        if (!he->GetStyle().bHidden)
            style |= WS_VISIBLE;
        std::wstring initial = he->GetTag() == L"textarea" ? he->GetText() : he->GetAttribute(L"value");
        he->m_hControl = CreateWindowExW(0, L"EDIT", initial.c_str(), style, rc.left, rc.top,
                                         rc.right - rc.left, rc.bottom - rc.top, m_hWnd,
                                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(m_nNextControlId++)),
                                         GetModuleHandleW(nullptr), nullptr);
    }
    for (const HELEMENT& child : he->GetChildren())
        CreateControls(child);
    if (he->m_pFrameDoc)
        CreateControls(he->m_pFrameDoc->GetRoot());
}

std::wstring CEngineWindow::GetElementValue(const HELEMENT& he) {
    if (!he)
        return L"";
    if (he->m_hControl) {
        int len = GetWindowTextLengthW(he->m_hControl);
        std::wstring text(static_cast<size_t>(len) + 1, L'\0');
        GetWindowTextW(he->m_hControl, &text[0], len + 1);
        text.resize(static_cast<size_t>(len));
        return text;
    }
    if (he->IsInput() || he->HasAttribute(L"value"))
        return he->GetAttribute(L"value");
    return he->GetText();
}

void CEngineWindow::SetElementValue(const HELEMENT& he, const std::wstring& strValue) {
    if (!he)
        return;
    if (he->m_hControl)
        SetWindowTextW(he->m_hControl, strValue.c_str());
    he->SetAttribute(L"value", strValue);
}

// --- events -------------------------------------------------------------

bool CEngineWindow::FireEvent(const HELEMENT& he, UINT nCode, const std::wstring& strName,
                              const CScriptValue& data) {
    CEngineWindow* engine = FromElement(he);
    if (!engine)
        return false;
    std::shared_ptr<CDomDocument> doc = he->GetDocument();
    struNimboBehaviorEvent event{engine->GetRoot(), he, nCode | NIMBO_SINKING, 0, strName};
    if (engine->m_pHandler && engine->m_pHandler->HandleBehaviorEvent(event))
        return true;
    if (doc && doc->m_nEnvId) {
        CScriptValue args[3] = {CScriptValue(he->GetSerial()), CScriptValue(strName), data};
        CScriptValue handled;
        engine->m_pVM->CallInternal(doc->m_nEnvId, "__nimboDispatch", args, 3, &handled);
        if (handled.GetBool())
            return true;
    }
    engine = FromElement(he); // a page handler may have closed the window
    if (!engine)
        return true;
    event.nCode = nCode;
    return engine->m_pHandler && engine->m_pHandler->HandleBehaviorEvent(event);
}

bool CEngineWindow::ScriptCall(const std::shared_ptr<CDomDocument>& doc, const char* szName,
                               const std::vector<CScriptValue>& vecArgs, CScriptValue& result) {
    CEngineWindow* engine = doc ? FromHwnd(doc->m_hWnd) : nullptr;
    if (!engine || !engine->m_pHandler)
        return false;
    return engine->m_pHandler->HandleScriptCall(doc->GetRoot(), szName, static_cast<int>(vecArgs.size()),
                                                vecArgs.empty() ? nullptr : vecArgs.data(), result);
}

HELEMENT CEngineWindow::HitTest(const HELEMENT& he, int x, int y, int nX, int nY) {
    if (he->IsText())
        return nullptr;
    RECT client;
    GetClientRect(m_hWnd, &client);
    struElementStyle style = he->GetStyle();
    if (style.bHidden)
        return nullptr;
    RECT box = ElementBox(he, x, y, client);
    HELEMENT found;
    if (he->m_pFrameDoc && he->m_pFrameDoc->GetRoot())
        found = HitTest(he->m_pFrameDoc->GetRoot(), box.left, box.top, nX, nY);
    for (const HELEMENT& child : he->GetChildren()) {
        HELEMENT hit = HitTest(child, box.left, box.top, nX, nY);
        if (hit)
            found = hit;
    }
    if (found)
        return found;
    POINT pt{nX, nY};
    return PtInRect(&box, pt) ? he : nullptr;
}

void CEngineWindow::OnClick(int x, int y, bool bUp) {
    if (!m_pDoc)
        return;
    HELEMENT hit = HitTest(m_pDoc->GetRoot(), 0, 0, x, y);
    while (hit && !hit->IsClickable())
        hit = hit->GetParent();
    if (!bUp) {
        m_pPressed = hit;
        return;
    }
    HELEMENT pressed = m_pPressed;
    m_pPressed.reset();
    if (!hit || hit != pressed || (hit->m_nState & NIMBO_STATE_DISABLED) || hit->HasAttribute(L"disabled"))
        return;
    FireEvent(hit, hit->GetTag() == L"li" ? NIMBO_MENU_ITEM_CLICK : NIMBO_BUTTON_CLICK, L"click",
              CScriptValue());
}

// --- messages -------------------------------------------------------------

LRESULT CEngineWindow::ProcND(UINT msg, WPARAM wParam, LPARAM lParam, BOOL* pbHandled) {
    *pbHandled = FALSE;
    switch (msg) {
    case WM_CREATE:
        if (GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) & WS_EX_LAYERED)
            SetLayeredWindowAttributes(m_hWnd, 0, 255, LWA_ALPHA);
        return 0;
    case WM_ERASEBKGND:
        *pbHandled = TRUE;
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(m_hWnd, &ps);
        Paint(hdc);
        EndPaint(m_hWnd, &ps);
        *pbHandled = TRUE;
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        OnClick(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)), msg == WM_LBUTTONUP);
        return 0;
    case WM_RBUTTONDOWN:
        if (m_pDoc) {
            HELEMENT hit = HitTest(m_pDoc->GetRoot(), 0, 0, static_cast<short>(LOWORD(lParam)),
                                   static_cast<short>(HIWORD(lParam)));
            if (hit)
                FireEvent(hit, NIMBO_CUSTOM_EVENT, L"contextmenu", CScriptValue());
        }
        return 0;
    case WM_COMMAND:
        if (lParam && GetParent(reinterpret_cast<HWND>(lParam)) == m_hWnd && LOWORD(wParam) >= 0x7E00) {
            *pbHandled = TRUE;
            return 0;
        }
        return 0;
    case WM_NCDESTROY: {
        HWND hWnd = m_hWnd;
        if (m_pHost)
            m_pHost->on_engine_end(hWnd);
        RemovePropW(hWnd, kPropName);
        delete this;
        return 0;
    }
    default:
        return 0;
    }
}

// --- the public entry points that need the window's state ----------------------

LRESULT SciterProcND(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, BOOL* pbHandled) {
    BOOL handled = FALSE;
    CEngineWindow* engine =
        (msg == WM_NCDESTROY) ? CEngineWindow::FromHwnd(hWnd) : CEngineWindow::Attach(hWnd);
    LRESULT result = engine ? engine->ProcND(msg, wParam, lParam, &handled) : 0;
    if (pbHandled)
        *pbHandled = handled;
    return result;
}
