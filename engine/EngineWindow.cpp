// CEngineWindow; see EngineWindow.h.
#include "engine/EngineWindow.h"

#include "engine/DomDocument.h"
#include "engine/DomElement.h"
#include "engine/DomTreeWalk.h"
#include "engine/FocusNavigator.h"
#include "engine/HtmlParser.h"
#include "engine/LayoutEngine.h"
#include "engine/Painter.h"
#include "engine/ScriptVM.h"
#include "engine/StyleResolver.h"
#include "engine/TextCodec.h"

#include <algorithm>
#include <cwctype>
#include <mutex>
#include <unordered_map>

namespace {

const int kMaxFrameDepth = 4;
const int kWheelStep = 48; // pixels per wheel notch: three lines of text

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

// The message that brings the controls in line after changes (posted once
// per batch of changes).
UINT SyncMessage() {
    static const UINT s_nMessage = RegisterWindowMessageW(L"nimboUI.syncControls");
    return s_nMessage;
}

// True when the element has a page handler of its own for the event (an
// on() handler or an on<name> attribute).
bool HasOwnHandler(const HELEMENT& he, const wchar_t* szName) {
    std::shared_ptr<CDomDocument> doc = he->GetDocument();
    if (!doc || !doc->m_nEnvId || !doc->m_pVM)
        return false;
    if (he->HasAttribute(std::wstring(L"on") + szName))
        return true;
    CScriptValue args[2] = {CScriptValue(he->GetSerial()), CScriptValue(szName)};
    CScriptValue has;
    doc->m_pVM->CallInternal(doc->m_nEnvId, "__nimboHasHandler", args, 2, &has);
    return has.GetBool();
}

// The element a click at a place acts on: the nearest button, menu item,
// link, element marked role="button" or element with a click handler of its
// own around it. The document itself is no target: its handlers see the
// clicks of its elements as they bubble up.
HELEMENT ClickTarget(const HELEMENT& hit) {
    for (HELEMENT he = hit; he && he->GetParent(); he = he->GetParent())
        if (he->IsClickable() || (he->GetTag() == L"a" && he->HasAttribute(L"href")) ||
            he->GetAttribute(L"role") == L"button" || HasOwnHandler(he, L"click"))
            return he;
    return nullptr;
}

bool IsDisabled(const HELEMENT& he) {
    return (he->m_nState & NIMBO_STATE_DISABLED) || he->HasAttribute(L"disabled");
}

bool IsScriptType(const std::wstring& type) {
    return type.empty() || type == L"text/javascript" || type == L"text/tiscript" ||
           type == L"application/javascript";
}

// The engines by window. Every engine call starts by finding its engine, many
// times per page change: a table of the process's own costs no request to the
// window system (a window property does, under Wine a wineserver round trip).
std::mutex g_csEngines;
std::unordered_map<HWND, CEngineWindow*> g_mapEngines;

} // namespace

CEngineWindow::CEngineWindow(HWND hWnd) : m_hWnd(hWnd), m_controls(hWnd), m_timers(hWnd) {
    m_pVM = CScriptVM::AcquireForThread();
    m_pLayout.reset(new CLayoutEngine(
        [this](const std::wstring& strUrl, std::string& bytes) { return Fetch(strUrl, bytes); }));
}

CEngineWindow::~CEngineWindow() {
    DropDocument();
    if (m_hBackBuffer)
        DeleteObject(m_hBackBuffer);
    if (m_pVM)
        m_pVM->Release();
}

CEngineWindow* CEngineWindow::FromHwnd(HWND hWnd) {
    if (!hWnd)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_csEngines);
    auto it = g_mapEngines.find(hWnd);
    return it == g_mapEngines.end() ? nullptr : it->second;
}

CEngineWindow* CEngineWindow::Attach(HWND hWnd) {
    CEngineWindow* engine = FromHwnd(hWnd);
    if (engine)
        return engine;
    if (GetWindowThreadProcessId(hWnd, nullptr) != GetCurrentThreadId())
        return nullptr;
    engine = new CEngineWindow(hWnd);
    try {
        std::lock_guard<std::mutex> lock(g_csEngines);
        g_mapEngines[hWnd] = engine;
    } catch (const std::bad_alloc&) {
        delete engine;
        return nullptr;
    }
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
    doc->m_pStyles = CStyleResolver::Build(
        *doc, [this](const std::wstring& strSheet, std::string& sheet) { return Fetch(strSheet, sheet); });
    doc->m_nEnvId = m_pVM->CreateEnv(doc);
    std::vector<HELEMENT> frames;
    CDomTreeWalk::Walk(doc->GetRoot(), false, [&](const HELEMENT& he) {
        if (he->GetTag() == L"frame")
            frames.push_back(he);
        return DOM_WALK_ON;
    });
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
    CDomTreeWalk::Walk(doc->GetRoot(), false, [&](const HELEMENT& he) {
        if (he->m_pFrameDoc)
            DropDocumentTree(he->m_pFrameDoc);
        return DOM_WALK_ON;
    });
    m_controls.DropDocument(doc);
    if (doc->m_nEnvId) {
        m_timers.StopEnv(doc->m_nEnvId);
        m_pVM->DestroyEnv(doc->m_nEnvId);
    }
    doc->m_nEnvId = 0;
    doc->m_hWnd = nullptr;
}

void CEngineWindow::DropDocument() {
    m_bLayoutDirty = true;
    m_rebuilds.Clear();
    DropDocumentTree(m_pDoc);
    m_pDoc.reset();
    m_pPressed.reset();
    m_pFocus.reset();
    m_vecHover.clear();
    m_vecDocuments.clear();
}

BOOL CEngineWindow::LoadUrl(const std::wstring& strUrl, const std::string* pData) {
    std::shared_ptr<CDomDocument> doc = LoadDocument(strUrl, pData, 0);
    if (!doc)
        return FALSE;
    DropDocument();
    m_pDoc = doc;
    m_vecDocuments.assign(1, doc);
    CDomTreeWalk::Walk(doc->GetRoot(), true, [this](const HELEMENT& he) {
        if (he->m_pFrameDoc)
            m_vecDocuments.push_back(he->m_pFrameDoc);
        return DOM_WALK_ON;
    });
    CreateControls(doc->GetRoot());
    Invalidate();
    FireEvent(doc->GetRoot(), NIMBO_DOCUMENT_COMPLETE, L"complete", CScriptValue());
    m_pVM->Compact();
    return TRUE;
}

// --- geometry and paint -------------------------------------------------

void CEngineWindow::EnsureLayout() {
    SettleRebuilds();
    if (!m_bLayoutDirty)
        return;
    m_bLayoutDirty = false;
    if (!m_pDoc)
        return;
    RECT client{0, 0, 0, 0};
    GetClientRect(m_hWnd, &client);
    m_pLayout->Layout(m_pDoc, client);
}

// A document still loading (its scripts run before it becomes the window's
// page) is laid out on its own; the window's page is laid out again later.
void CEngineWindow::EnsureLayoutOf(const HELEMENT& he) {
    std::shared_ptr<CDomDocument> top = he->GetDocument();
    while (top && top->m_pFrameOwner.lock())
        top = top->m_pFrameOwner.lock()->GetDocument();
    if (!top || top == m_pDoc) {
        EnsureLayout();
        return;
    }
    SettleRebuilds();
    RECT client{0, 0, 0, 0};
    GetClientRect(m_hWnd, &client);
    m_pLayout->Layout(top, client);
    m_bLayoutDirty = true;
}

RECT CEngineWindow::GetElementRect(const HELEMENT& he) {
    CEngineWindow* engine = FromElement(he);
    if (!engine)
        return RECT{0, 0, 0, 0};
    engine->EnsureLayoutOf(he);
    return engine->m_pLayout->ElementRect(he);
}

bool CEngineWindow::IsElementRendered(const HELEMENT& he) {
    CEngineWindow* engine = FromElement(he);
    if (!engine)
        return false;
    engine->EnsureLayoutOf(he);
    return engine->m_pLayout->IsRendered(he);
}

void CEngineWindow::Paint(HDC hdc) {
    EnsureLayout();
    RECT client;
    GetClientRect(m_hWnd, &client);
    int width = client.right, height = client.bottom;
    HDC memory = CreateCompatibleDC(hdc);
    KeepBackBuffer(hdc, width, height);
    HGDIOBJ oldBitmap = SelectObject(memory, m_hBackBuffer);
    HGDIOBJ oldFont = GetCurrentObject(memory, OBJ_FONT);
    FillRect(memory, &client, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    if (m_pDoc)
        CPainter(*m_pLayout).Paint(memory, m_pDoc->GetRoot());
    BitBlt(hdc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, oldFont);
    SelectObject(memory, oldBitmap);
    DeleteDC(memory);
}

// Made again when the size changed or it was let go; kept until paints stop.
// A DIB section: its pixels are a mapping of their own that goes back to
// the system whole when the buffer is let go (a compatible bitmap's pixels
// sit in the process heap, which keeps the freed room).
void CEngineWindow::KeepBackBuffer(HDC hdc, int nWidth, int nHeight) {
    if (!m_hBackBuffer || m_sizeBackBuffer.cx != nWidth || m_sizeBackBuffer.cy != nHeight) {
        DropBackBuffer();
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = nWidth > 0 ? nWidth : 1;
        info.bmiHeader.biHeight = -(nHeight > 0 ? nHeight : 1); // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* pBits = nullptr;
        m_hBackBuffer = CreateDIBSection(hdc, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
        m_sizeBackBuffer = {nWidth, nHeight};
    }
    ArmQuietTimer();
}

void CEngineWindow::ArmQuietTimer() {
    SetTimer(m_hWnd, kQuietTimerId, kQuietMs, nullptr);
}

void CEngineWindow::OnQuiet() {
    KillTimer(m_hWnd, kQuietTimerId);
    DropBackBuffer();
    if (m_pVM)
        m_pVM->CollectIfScriptsRan();
}

void CEngineWindow::DropBackBuffer() {
    if (!m_hBackBuffer)
        return;
    DeleteObject(m_hBackBuffer);
    m_hBackBuffer = nullptr;
    m_sizeBackBuffer = {0, 0};
}

void CEngineWindow::GetMemoryUse(struNimboMemoryUse& use) const {
    use = struNimboMemoryUse();
    if (m_hBackBuffer)
        use.nBackBufferBytes = size_t(m_sizeBackBuffer.cx) * size_t(m_sizeBackBuffer.cy) * 4;
    use.nImages = m_pLayout->Images().Count();
    use.nImageBytes = m_pLayout->Images().Bytes();
    use.nFonts = m_pLayout->Fonts().Count();
    use.nFontBytes = m_pLayout->Fonts().Bytes();
    if (m_pDoc)
        CDomTreeWalk::Walk(m_pDoc->GetRoot(), true, [&](const HELEMENT&) {
            ++use.nElements;
            return DOM_WALK_ON;
        });
    use.nVMHeapBytes = m_pVM ? m_pVM->HeapBytes() : 0;
}

void CEngineWindow::Invalidate() {
    m_pLayout->RestyleAll();
    MarkLayoutDirty();
    // Whatever changed the picture may have moved a control's box too.
    ScheduleSync();
}

// One invalidation per batch of changes (a message, a page call, a script
// run): a script changing a thousand elements asks the window system once,
// and a page's refresh does not ask it per change whether a paint is still
// due. Each batch asks again: the region may have been validated without
// our paint since the last one.
void CEngineWindow::BeginChanges() {
    m_bPaintAsked = false;
}

void CEngineWindow::MarkLayoutDirty() {
    m_bLayoutDirty = true;
    if (m_bPaintAsked)
        return;
    InvalidateRect(m_hWnd, nullptr, FALSE);
    m_bPaintAsked = true;
}

void CEngineWindow::UpdateElement(const HELEMENT& he) {
    CEngineWindow* engine = FromElement(he);
    if (!engine)
        return;
    if (engine->m_rebuilds.Covers(he, false)) {
        engine->ScheduleSync();
        return;
    }
    CLayoutEngine::MarkChanged(he);
    if (!he->IsInDocument())
        return;
    engine->MarkLayoutDirty();
    engine->ScheduleSync();
}

void CEngineWindow::ChildrenChanging(const HELEMENT& he) {
    if (CEngineWindow* engine = FromElement(he))
        engine->m_rebuilds.Note(he);
}

void CEngineWindow::ChildrenChanged(const HELEMENT& he) {
    CEngineWindow* engine = FromElement(he);
    if (engine && engine->m_rebuilds.Covers(he, true))
        engine->ScheduleSync();
    else
        UpdateElement(he);
}

void CEngineWindow::SettleRebuilds() {
    if (!m_rebuilds.Empty())
        m_rebuilds.Settle([](const HELEMENT& he) { UpdateElement(he); });
}

void CEngineWindow::ScheduleSync() {
    if (m_bSyncPending)
        return;
    m_bSyncPending = PostMessageW(m_hWnd, SyncMessage(), 0, 0) != FALSE;
}

// The controls follow their elements' laid-out boxes and visibility.
void CEngineWindow::SyncControls() {
    m_bSyncPending = false;
    SettleRebuilds();
    m_controls.Sync(GetRoot());
    if (m_pFocus && (!m_pFocus->IsInDocument() || !CFocusNavigator::IsUsable(m_pFocus)))
        SetFocusElement(nullptr, false);
    if (!m_vecHover.empty() && !m_vecHover.front()->IsInDocument())
        SetHover(nullptr);
    ForgetDetachedElements();
    if (m_pVM && m_pVM->ScriptsRanSinceCollect())
        ArmQuietTimer();
}

void CEngineWindow::ForgetDetachedElements() {
    if (m_pVM && m_pVM->IsRunningScript())
        return;
    for (const std::weak_ptr<CDomDocument>& weak : m_vecDocuments) {
        std::shared_ptr<CDomDocument> doc = weak.lock();
        if (!doc)
            continue;
        std::vector<int> detached = doc->DetachedSerials();
        if (detached.empty())
            continue;
        if (doc->m_nEnvId && !UnheldByScript(doc->m_nEnvId, detached)) {
            doc->NoteDetached();
            continue;
        }
        doc->Forget(detached);
    }
}

// The page's script lets go of its wrappers of the serials, and keeps in
// the list those of them it still holds no wrapper of.
bool CEngineWindow::UnheldByScript(int nEnvId, std::vector<int>& vecSerials) {
    CScriptValue serials = CScriptValue::MakeArray();
    for (int nSerial : vecSerials)
        serials.Append(CScriptValue(nSerial));
    CScriptValue unheld;
    if (m_pVM->CallInternal(nEnvId, "__nimboUncache", &serials, 1, &unheld) != NIMBO_OK || !unheld.IsArray())
        return false;
    vecSerials.clear();
    for (int i = 0; i < unheld.Length(); ++i)
        if (unheld.GetItem(i).IsInt())
            vecSerials.push_back(unheld.GetItem(i).GetInt());
    return true;
}

// The page's least size: the furthest edge of the rendered boxes that are
// given a width (a height), as the window base sizes itself to its page.
UINT CEngineWindow::GetMinWidth() {
    return FurthestSizedEdge(true);
}

UINT CEngineWindow::GetMinHeight() {
    return FurthestSizedEdge(false);
}

UINT CEngineWindow::FurthestSizedEdge(bool bWidth) {
    if (!m_pDoc)
        return 0;
    EnsureLayout();
    UINT edge = 0;
    CDomTreeWalk::Walk(m_pDoc->GetRoot(), false, [&](const HELEMENT& he) {
        CLayoutBox* box = m_pLayout->PlacedBox(he.get());
        if (!box)
            return DOM_WALK_SKIP_CHILDREN;
        if (!(bWidth ? box->Style().width : box->Style().height).IsAuto()) {
            RECT rc = m_pLayout->ElementRect(he);
            LONG nFar = bWidth ? rc.right : rc.bottom;
            if (nFar > 0 && static_cast<UINT>(nFar) > edge)
                edge = static_cast<UINT>(nFar);
        }
        return DOM_WALK_ON;
    });
    return edge;
}

bool CEngineWindow::OnMouseWheel(int nScreenX, int nScreenY, int nDelta) {
    if (!m_pDoc)
        return false;
    EnsureLayout();
    POINT pt{nScreenX, nScreenY};
    ScreenToClient(m_hWnd, &pt);
    int pixels = -nDelta * kWheelStep / WHEEL_DELTA;
    HELEMENT target = m_pLayout->ScrollTarget(m_pDoc->GetRoot(), pt.x, pt.y, pixels);
    if (!target)
        return false;
    CLayoutBox* box = m_pLayout->PlacedBox(target.get());
    box->m_nScrollTop = std::max(0, std::min(box->m_nScrollTop + pixels, box->MaxScroll()));
    MarkLayoutDirty();
    return true;
}

HELEMENT CEngineWindow::GetRoot() const {
    return m_pDoc ? m_pDoc->GetRoot() : nullptr;
}

// --- controls -------------------------------------------------------------

void CEngineWindow::CreateControls(const HELEMENT&) {
    SyncControls();
}

std::wstring CEngineWindow::GetElementValue(const HELEMENT& he) {
    if (!he)
        return L"";
    if (CFormControls::KindOf(he) != CFormControls::KIND_NONE)
        return CFormControls::GetValue(he);
    if (he->HasAttribute(L"value"))
        return he->GetAttribute(L"value");
    return he->GetText();
}

void CEngineWindow::SetElementValue(const HELEMENT& he, const std::wstring& strValue) {
    if (!he)
        return;
    if (CFormControls::KindOf(he) != CFormControls::KIND_NONE)
        CFormControls::SetValue(he, strValue);
    else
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

// The topmost painted element under the client point (nX, nY) below he.
HELEMENT CEngineWindow::HitTest(const HELEMENT& he, int, int, int nX, int nY) {
    EnsureLayout();
    return m_pLayout->HitTest(he, nX, nY);
}

void CEngineWindow::OnClick(int x, int y, bool bUp) {
    if (!m_pDoc)
        return;
    HELEMENT hit = HitTest(m_pDoc->GetRoot(), 0, 0, x, y);
    HELEMENT target = ClickTarget(hit);
    if (!bUp) {
        m_pPressed = target;
        HELEMENT focus = hit;
        while (focus && !CFocusNavigator::IsFocusable(focus))
            focus = focus->GetParent();
        SetFocusElement(focus, true);
        return;
    }
    HELEMENT pressed = m_pPressed;
    m_pPressed.reset();
    if (!target || target != pressed || IsDisabled(target))
        return;
    Activate(target);
}

void CEngineWindow::Activate(const HELEMENT& he) {
    UINT code = he->IsClickable() && he->GetTag() == L"li" ? NIMBO_MENU_ITEM_CLICK : NIMBO_BUTTON_CLICK;
    if (FireEvent(he, code, L"click", CScriptValue()))
        return;
    CEngineWindow* engine = FromElement(he); // a handler may have closed the window
    if (engine != this || he->GetTag() != L"a" || !he->HasAttribute(L"href") || !m_pHandler)
        return;
    CScriptValue result;
    std::vector<CScriptValue> args{CScriptValue(he->GetAttribute(L"href"))};
    if (!ScriptCall(he->GetDocument(), "shell-exec", args, result))
        CScriptVM::DebugOutput(L"link not followed (the host has no shell-exec): " +
                               he->GetAttribute(L"href"));
}

// --- hover and focus ----------------------------------------------------------

void CEngineWindow::SetHover(const HELEMENT& he) {
    std::vector<HELEMENT> chain;
    for (HELEMENT up = he; up;) {
        chain.push_back(up);
        HELEMENT parent = up->GetParent();
        if (!parent) {
            std::shared_ptr<CDomDocument> doc = up->GetDocument();
            parent = doc ? doc->m_pFrameOwner.lock() : nullptr;
        }
        up = parent;
    }
    if (chain == m_vecHover)
        return;
    for (const HELEMENT& old : m_vecHover)
        if (std::find(chain.begin(), chain.end(), old) == chain.end()) {
            old->m_nState &= ~static_cast<UINT>(NIMBO_STATE_HOVER);
            UpdateElement(old);
        }
    for (const HELEMENT& now : chain)
        if (!(now->m_nState & NIMBO_STATE_HOVER)) {
            now->m_nState |= NIMBO_STATE_HOVER;
            UpdateElement(now);
        }
    m_vecHover.swap(chain);
}

void CEngineWindow::OnMouseMove(int x, int y) {
    if (m_pDoc)
        SetHover(HitTest(m_pDoc->GetRoot(), 0, 0, x, y));
}

void CEngineWindow::SetFocusElement(const HELEMENT& he, bool bNative) {
    if (he != m_pFocus) {
        HELEMENT old = m_pFocus;
        m_pFocus = he;
        if (old) {
            old->m_nState &= ~static_cast<UINT>(NIMBO_STATE_FOCUS);
            UpdateElement(old);
        }
        if (he) {
            he->m_nState |= NIMBO_STATE_FOCUS;
            UpdateElement(he);
        }
    }
    if (!bNative)
        return;
    HWND target = he && he->m_hControl ? he->m_hControl : m_hWnd;
    if (GetFocus() != target)
        SetFocus(target);
}

void CEngineWindow::MoveFocus(bool bBackward) {
    // Controls of changes not yet synced must exist before one is focused.
    if (m_bSyncPending)
        SyncControls();
    HELEMENT next = CFocusNavigator::Next(GetRoot(), m_pFocus, bBackward);
    if (!next)
        return;
    SetFocusElement(next, true);
    // As in a dialog, a field reached by Tab has its text selected, so
    // typing replaces it.
    if (next->m_hControl && CFormControls::KindOf(next) == CFormControls::KIND_EDIT)
        SendMessageW(next->m_hControl, EM_SETSEL, 0, -1);
}

void CEngineWindow::PressDefaultButton(const HELEMENT& from) {
    HELEMENT button = CFocusNavigator::DefaultButton(from ? from : GetRoot());
    if (button)
        Activate(button);
}

bool CEngineWindow::OnKeyDown(UINT nKey) {
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    switch (nKey) {
    case VK_TAB:
        MoveFocus(shift);
        return true;
    case VK_RETURN:
        if (m_pFocus && (CFocusNavigator::IsButton(m_pFocus) || m_pFocus->GetTag() == L"a"))
            Activate(m_pFocus);
        else
            PressDefaultButton(m_pFocus);
        return true;
    case VK_SPACE:
        if (!m_pFocus || !CFocusNavigator::IsButton(m_pFocus))
            return false;
        Activate(m_pFocus);
        return true;
    default:
        return false;
    }
}

bool CEngineWindow::OnControlKey(HWND hControl, UINT nKey) {
    HELEMENT he = m_controls.ElementOf(hControl);
    if (!he)
        return false;
    if (nKey == VK_RETURN) {
        if (he->GetTag() == L"textarea" ||
            (he->GetTag() == L"select" && SendMessageW(hControl, CB_GETDROPPEDSTATE, 0, 0)))
            return false;
        SetFocusElement(he, false);
        PressDefaultButton(he);
        return true;
    }
    SetFocusElement(he, false);
    return OnKeyDown(nKey);
}

void CEngineWindow::OnControlFocus(HWND hControl) {
    HELEMENT he = m_controls.ElementOf(hControl);
    if (he)
        SetFocusElement(he, false);
}

// --- timers ---------------------------------------------------------------

UINT CEngineWindow::RunDueTimers() {
    int ran = m_timers.RunDue([this](int nEnvId, int nId, bool bLast) {
        CScriptValue args[2] = {CScriptValue(nId), CScriptValue(bLast)};
        if (m_pVM->CallInternal(nEnvId, "__nimboTimer", args, 2, nullptr) != NIMBO_E_SCRIPT)
            return true;
        CScriptVM::DebugOutput(L"timer " + std::to_wstring(nId) + L" ended: its callback threw");
        m_pVM->CallInternal(nEnvId, "__nimboTimerDrop", args, 1, nullptr);
        return false;
    });
    return static_cast<UINT>(ran);
}

bool CEngineWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
    HWND control = reinterpret_cast<HWND>(lParam);
    if (!control || GetParent(control) != m_hWnd || LOWORD(wParam) < CFormControls::kFirstControlId)
        return false;
    HELEMENT he = m_controls.ElementOf(control);
    if (he && m_controls.OnCommand(control, HIWORD(wParam)))
        FireEvent(he, NIMBO_VALUE_CHANGED, L"change", CScriptValue());
    return true;
}

// --- messages -------------------------------------------------------------

LRESULT CEngineWindow::ProcND(UINT msg, WPARAM wParam, LPARAM lParam, BOOL* pbHandled) {
    *pbHandled = FALSE;
    BeginChanges();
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
        if (m_bSyncPending)
            SyncControls();
        HDC hdc = BeginPaint(m_hWnd, &ps);
        Paint(hdc);
        EndPaint(m_hWnd, &ps);
        *pbHandled = TRUE;
        return 0;
    }
    case WM_MOUSEACTIVATE:
        // The click that activates the window also acts, as on Windows.
        *pbHandled = TRUE;
        return MA_ACTIVATE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        OnClick(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)), msg == WM_LBUTTONUP);
        return 0;
    case WM_MOUSEWHEEL:
        if (OnMouseWheel(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)),
                         GET_WHEEL_DELTA_WPARAM(wParam))) {
            *pbHandled = TRUE;
            return 0;
        }
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    case WM_MOUSELEAVE:
        SetHover(nullptr);
        return 0;
    case WM_KEYDOWN:
        *pbHandled = OnKeyDown(static_cast<UINT>(wParam)) ? TRUE : FALSE;
        return 0;
    case WM_TIMER:
        if (wParam == kQuietTimerId) {
            OnQuiet();
            *pbHandled = TRUE;
            return 0;
        }
        if (wParam != CScriptTimers::kWindowTimerId)
            return 0;
        RunDueTimers();
        *pbHandled = TRUE;
        return 0;
    case WM_WINDOWPOSCHANGED:
        if (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_HIDEWINDOW)
            DropBackBuffer();
        return 0;
    case WM_SIZE:
        MarkLayoutDirty();
        ScheduleSync();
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
        *pbHandled = OnCommand(wParam, lParam) ? TRUE : FALSE;
        return 0;
    case WM_NCDESTROY: {
        HWND hWnd = m_hWnd;
        if (m_pHost)
            m_pHost->on_engine_end(hWnd);
        {
            std::lock_guard<std::mutex> lock(g_csEngines);
            g_mapEngines.erase(hWnd);
        }
        delete this;
        return 0;
    }
    default:
        if (msg == SyncMessage() && msg != 0) {
            SyncControls();
            *pbHandled = TRUE;
        }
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
