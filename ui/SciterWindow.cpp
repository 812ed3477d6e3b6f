// The window base; see SciterWindow.h.
#include "ui/SciterWindow.h"

#include "core/Clock.h"
#include "core/CxLog.h"
#include "core/Halvora.h"
#include "core/MyDatabase.h"
#include "core/ThreadStart.h"
#include "core/WindowThreadCall.h"
#include "server/Communication.h"
#include "server/commScript.h"
#include "ui/ContentLoader.h"
#include "ui/PopWin.h"
#include "ui/TrayIcon.h"
#include "ui/UIThreadList.h"

#include <ole2.h>
#include <shellapi.h>

#include <memory>
#include <mutex>

CScriptCallLock CSciterWindow::m_csScriptCall;

namespace {

const wchar_t kClassName[] = L"NimboBaseWindow";
const WORD kIconResource = 129;
const int kDefaultMinWidth = 300;
const int kMinHeightWidth = 600;
// The toast's and the floating bar's gap to the screen's right edge.
const int kRightMargin = 20;

// The engine's debug output goes to the log; script errors as errors.
void LogEngineOutput(const wchar_t* szText) {
    bool error = wcsstr(szText, L"error") || wcsstr(szText, L"cannot") || wcsstr(szText, L"refused") ||
                 wcsstr(szText, L"malformed");
    HLOG(error ? LOG_LEVEL_ERROR : LOG_LEVEL_MESSAGE, L"%ls", szText);
}

// The pages' timers run on the program's one clock.
uint64_t ProgramTick() {
    return GetClock()->Tick64();
}

bool IsOpenableAddress(const std::wstring& text) {
    static const wchar_t* const kSchemes[] = {L"http://", L"https://", L"mailto:"};
    for (const wchar_t* scheme : kSchemes) {
        size_t n = wcslen(scheme);
        if (text.size() > n && _wcsnicmp(text.c_str(), scheme, n) == 0)
            return true;
    }
    return false;
}

// A page call on the page's own thread, under the page-call lock.
CScriptValue CallOnOwnThread(const HELEMENT& he, const std::string& name, const CScriptValue* pArg) {
    CScriptValue result;
    int rc;
    {
        std::lock_guard<CScriptCallLock> lock(CSciterWindow::m_csScriptCall);
        rc = SciterCallScriptFunction(he, name.c_str(), pArg, pArg ? 1 : 0, &result);
    }
    if (rc == NIMBO_E_REFUSED)
        HLOG(LOG_LEVEL_ERROR, L"refused page call of %hs: not a function the page defined", name.c_str());
    else if (rc == NIMBO_E_NOT_FOUND)
        HLOG(LOG_LEVEL_WARNING, L"page function %hs not found", name.c_str());
    return result;
}

// A page call from any thread: carried to the page's thread when needed.
CScriptValue CallPage(const HELEMENT& he, const char* szName, const CScriptValue* pArg) {
    if (!he || !szName)
        return CScriptValue();
    HWND hWnd = SciterGetElementHwnd(he);
    if (!hWnd)
        return CScriptValue();
    std::string name = szName;
    if (GetWindowThreadProcessId(hWnd, nullptr) == GetCurrentThreadId())
        return CallOnOwnThread(he, name, pArg);
    struct struCarried {
        HELEMENT he;
        std::string name;
        bool bHasArg;
        CScriptValue arg;
        CScriptValue result;
    };
    auto carried = std::make_shared<struCarried>(
        struCarried{he, name, pArg != nullptr, pArg ? *pArg : CScriptValue(), {}});
    // No lock is held while waiting: the page's thread takes it for the call.
    int held = CSciterWindow::m_csScriptCall.ReleaseAll();
    bool done = CWindowThreadCall::Run(
        hWnd,
        [carried] {
            carried->result =
                CallOnOwnThread(carried->he, carried->name, carried->bHasArg ? &carried->arg : nullptr);
        },
        SCRIPT_CALL_FOREIGN_TIMEOUT_MS);
    CSciterWindow::m_csScriptCall.Reacquire(held);
    if (!done) {
        HLOG(LOG_LEVEL_ERROR, L"page call of %hs from another thread got no answer", name.c_str());
        return CScriptValue();
    }
    return carried->result;
}

} // namespace

CSciterWindow::CSciterWindow() {}

// --- starting -------------------------------------------------------------

int CSciterWindow::StartWin() {
    m_nWinState = 1;
    if (m_bOwnThread)
        return CreateWinThread();
    Create();
    return 0;
}

int CSciterWindow::CreateWinThread() {
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, &CSciterWindow::RunThread, this, CREATE_SUSPENDED, &id);
    if (!thread) {
        MessageBoxW(nullptr, L"ERROR: Cannot create thread!!!", L"sciter", MB_OK);
        return -1;
    }
    // The table owns a handle of its own (it closes it when the thread ends).
    HANDLE listed = nullptr;
    DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &listed, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    m_hThread = thread;
    m_dwThreadId = id;
    if (!listed || !g_UIThreadList.AddThread(listed)) {
        HLOG(LOG_LEVEL_ERROR, L"UI thread of %ls not started: the thread table is full",
             m_strWinName.c_str());
        if (listed)
            CloseHandle(listed);
        m_bAbandonThread = true;
        ResumeThread(thread);
        return -1;
    }
    ResumeThread(thread);
    return 0;
}

DWORD WINAPI CSciterWindow::RunThread(LPVOID pParam) {
    CSciterWindow* self = static_cast<CSciterWindow*>(pParam);
    BeginThisThread((L"ui " + self->m_strWinName).c_str());
    if (self->m_bAbandonThread) {
        self->OnThreadEnd();
        return 0;
    }
    if (self->Create() != 0) {
        HLOG(LOG_LEVEL_ERROR, L"UI thread of %ls ends: its window could not be made",
             self->m_strWinName.c_str());
        if (self->m_hWnd)
            DestroyWindow(self->m_hWnd);
        self->OnThreadEnd();
        return 0;
    }
    // The page load ran deep (layout, scripts); the loop that follows is shallow.
    GiveBackUnusedStack();
    MSG msg{};
    BOOL got;
    while ((got = GetMessageW(&msg, nullptr, 0, 0)) != 0 && got != -1) {
        if (g_nRunState.load() == RUN_STATE_ENDING)
            break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    HLOG(LOG_LEVEL_WARNING, L"CSciterWindow::RunThread exit...");
    if (g_nRunState.load() == RUN_STATE_ENDING)
        GetClock()->SleepMs(50);
    HLOG(LOG_LEVEL_WARNING, L"CSciterWindow::RunThread exit.");
    DWORD nExitCode = static_cast<DWORD>(msg.wParam);
    self->OnThreadEnd();
    return nExitCode;
}

bool CSciterWindow::RegisterBaseWindowClass() {
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        SciterSetDebugOutput(&LogEngineOutput);
        SciterSetClock(&ProgramTick);
    });
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &CSciterWindow::WndProc;
    wc.hInstance = GetModuleInstance();
    wc.hIcon = LoadIconW(GetModuleInstance(), MAKEINTRESOURCEW(kIconResource));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kClassName;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

int CSciterWindow::CreateWin() {
    RegisterBaseWindowClass();
    // Made hidden; Create shows it once the page is there.
    DWORD style = m_dwStyle & ~static_cast<DWORD>(WS_VISIBLE);
    HWND parent = m_bMessageOnly ? HWND_MESSAGE : nullptr;
    HWND hWnd = CreateWindowExW(m_dwExStyle, kClassName, L"", style, -1, -1, -1, -1, parent, nullptr,
                                GetModuleInstance(), m_hOwnerWnd);
    if (!hWnd)
        return 0;
    m_hWnd = hWnd;
    SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // The table holds its own duplicate: its entry is found by thread id.
    if (m_bOwnThread && m_hThread)
        g_UIThreadList.SetWindowOfThreadId(m_dwThreadId, hWnd);
    m_hVM = SciterGetVM(hWnd);
    return 1;
}

void CSciterWindow::BindScriptClasses() {
    RegisterScriptClasses(m_hVM);
    if (g_pMyDatabase)
        g_pMyDatabase->RegisterScriptClass(m_hVM);
    if (g_pCommunication)
        RegisterCommScriptClass(m_hVM);
}

int CSciterWindow::Create() {
    OleInitialize(nullptr);
    if (!CreateWin()) {
        HLOG(LOG_LEVEL_MESSAGE, L"CreateWin[%ls] fail!", m_strPagePath.c_str());
        return -1;
    }
    if (m_bOwnThread)
        BindScriptClasses();
    SciterSetCallback(m_hWnd, this);
    SciterWindowAttachEventHandler(m_hWnd, this);
    SciterSetHomeURL(m_hWnd, (CContentLoader::GetContentRoot() + L"\\content\\").c_str());
    if (!SciterLoadFile(m_hWnd, m_strPagePath.c_str())) {
        HLOG(LOG_LEVEL_MESSAGE, L"SciterLoadFile[%d][%ls].....................", 0, m_strPagePath.c_str());
        return -1;
    }
    // Only a main frame that has its page is the one whose end ends the
    // program; one that could not start leaves the login window in charge.
    if (m_bOwnThread && IsMainFrameWindow())
        g_UIThreadList.SetMainFrameThreadId(m_dwThreadId);
    CenterByMinSize();
    Init();
    Show(m_bVisible);
    return 0;
}

bool CSciterWindow::IsThreadEnded() const {
    return m_hThread == nullptr || WaitForSingleObject(m_hThread, 0) == WAIT_OBJECT_0;
}

// --- window helpers -------------------------------------------------------

void CSciterWindow::Show(bool bShow) {
    if (!m_hWnd)
        return;
    if (bShow)
        BeforeShow();
    ShowWindow(m_hWnd, bShow ? SW_SHOW : SW_HIDE);
}

HELEMENT CSciterWindow::GetRootElement() const {
    return SciterGetRootElement(m_hWnd);
}

void CSciterWindow::SetTitle(const wchar_t* szTitle) {
    if (szTitle && m_hWnd)
        SetWindowTextW(m_hWnd, szTitle);
}

void CSciterWindow::SetRoundRgn(int d) {
    RECT rc;
    if (!m_hWnd || !GetWindowRect(m_hWnd, &rc))
        return;
    HRGN region = CreateRoundRectRgn(0, 0, rc.right - rc.left, rc.bottom - rc.top, d, d);
    if (region && !SetWindowRgn(m_hWnd, region, TRUE))
        DeleteObject(region);
}

void CSciterWindow::CenterByMinSize() {
    if (!m_hWnd)
        return;
    int width = static_cast<int>(SciterGetMinWidth(m_hWnd));
    if (width == 0)
        width = kDefaultMinWidth;
    int height = static_cast<int>(SciterGetMinHeight(m_hWnd, kMinHeightWidth));
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    if (width == 0 || height == 0 || width >= screenWidth || height >= screenHeight)
        return;
    MoveWindow(m_hWnd, (screenWidth - width) / 2, (screenHeight - height) / 2, width, height, FALSE);
}

void CSciterWindow::MoveToBottomRight(HWND hBelow) {
    RECT window, work;
    if (!m_hWnd || !GetWindowRect(m_hWnd, &window))
        return;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    int width = window.right - window.left;
    int height = window.bottom - window.top;
    int x = GetSystemMetrics(SM_CXSCREEN) - width - kRightMargin;
    int y = (work.bottom - work.top) - height;
    RECT place{x, y, x + width, y + height}, below, overlap;
    if (hBelow && hBelow != m_hWnd && IsWindowVisible(hBelow) && GetWindowRect(hBelow, &below) &&
        IntersectRect(&overlap, &place, &below) && below.top - POP_BAR_GAP - height >= POP_EDGE_GAP)
        y = below.top - POP_BAR_GAP - height;
    MoveWindow(m_hWnd, x, y, width, height, TRUE);
}

DWORD CSciterWindow::TrackMouse(DWORD dwFlags, DWORD dwHoverTime) {
    if (!m_bTrackArmed)
        return TRUE;
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    track.dwFlags = dwFlags;
    track.hwndTrack = m_hWnd;
    track.dwHoverTime = dwHoverTime;
    if (!TrackMouseEvent(&track))
        return GetLastError();
    m_bTrackArmed = false;
    return TRUE;
}

void CSciterWindow::StartLeaveCheckTimer() {
    if (m_hWnd)
        SetTimer(m_hWnd, LEAVE_CHECK_TIMER_ID, LEAVE_CHECK_TIMER_MS, nullptr);
}

void CSciterWindow::StopLeaveCheckTimer() {
    if (m_hWnd)
        KillTimer(m_hWnd, LEAVE_CHECK_TIMER_ID);
}

HINSTANCE CSciterWindow::GetModuleInstance() {
    return GetModuleHandleW(nullptr);
}

// --- page calls -------------------------------------------------------------

CScriptValue CSciterWindow::CallScriptFunction(HELEMENT he, const char* szName) {
    return CallPage(he, szName, nullptr);
}

CScriptValue CSciterWindow::CallScriptFunctionArg(HELEMENT he, const char* szName, const CScriptValue& arg) {
    return CallPage(he, szName, &arg);
}

CScriptValue CSciterWindow::CallScriptFunctionArgW(HELEMENT he, const wchar_t* szName,
                                                   const CScriptValue& arg) {
    if (!szName)
        return CScriptValue();
    std::string name;
    for (const wchar_t* p = szName; *p; ++p)
        name += (*p < 0x80) ? static_cast<char>(*p) : '?';
    return CallScriptFunctionArg(he, name.c_str(), arg);
}

// --- hooks ----------------------------------------------------------------

bool CSciterWindow::OnScriptCall(HELEMENT, const char* szName, int nArgc, const CScriptValue* pArgv,
                                 CScriptValue&) {
    if (strcmp(szName, "debug") == 0) {
        std::wstring text;
        for (int i = 0; i < nArgc; ++i)
            text += pArgv[i].ToString() + L" ";
        SciterDebugOutput((text + L"\n").c_str());
        return true;
    }
    if (strcmp(szName, "shell-exec") == 0 && nArgc >= 1) {
        std::wstring target = pArgv[0].ToString();
        if (!IsOpenableAddress(target)) {
            HLOG(LOG_LEVEL_ERROR, L"shell-exec refused: %ls", target.c_str());
            return true;
        }
        ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        return true;
    }
    return false;
}

bool CSciterWindow::OnBehaviorEvent(HELEMENT, HELEMENT, UINT nCode, UINT_PTR) {
    if (nCode == NIMBO_DOCUMENT_COMPLETE)
        Init();
    return false;
}

LRESULT CSciterWindow::OnNcHitTest(int, int) {
    return HTCLIENT;
}

void CSciterWindow::Init() {
    m_nWinState = 2;
}

LRESULT CSciterWindow::OnCommand(UINT, WPARAM, LPARAM, BOOL&) {
    return 0;
}
LRESULT CSciterWindow::OnTimer(UINT, WPARAM, LPARAM, BOOL&) {
    return 0;
}
LRESULT CSciterWindow::OnWindowPosChanging(UINT, WPARAM, WINDOWPOS*, BOOL&) {
    return 0;
}
LRESULT CSciterWindow::OnMouseMove(UINT, WPARAM, LPARAM, BOOL&) {
    return 0;
}
LRESULT CSciterWindow::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&) {
    return 0;
}
LRESULT CSciterWindow::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&) {
    return 0;
}
LRESULT CSciterWindow::OnMouseHover(UINT, WPARAM, LPARAM, BOOL&) {
    return 0;
}
LRESULT CSciterWindow::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&) {
    return 0;
}
void CSciterWindow::OnDeviceChange(PDEV_BROADCAST_HDR, const wchar_t*, bool) {}

bool CSciterWindow::HandleBehaviorEvent(const struNimboBehaviorEvent& event) {
    return OnBehaviorEvent(event.heElement, event.heTarget, event.nCode, event.nReason);
}

bool CSciterWindow::HandleScriptCall(HELEMENT he, const char* szName, int nArgc, const CScriptValue* pArgv,
                                     CScriptValue& result) {
    return OnScriptCall(he, szName, nArgc, pArgv, result);
}

UINT CSciterWindow::on_load_data(struNimboLoadData* pData) {
    return pData ? CContentLoader::OnLoadData(pData->hWnd, pData->szUrl) : 0;
}

// --- the window procedure ---------------------------------------------------

LRESULT CALLBACK CSciterWindow::WndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (CWindowThreadCall::Dispatch(msg, wParam, lParam))
        return 0;
    CSciterWindow* self = reinterpret_cast<CSciterWindow*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (self && !self->m_bAllowRButton && msg == WM_RBUTTONDOWN)
        return 1;
    BOOL handled = FALSE;
    LRESULT result = SciterProcND(hWnd, msg, wParam, lParam, &handled);
    if (handled)
        return result;
    if (msg == WM_NCDESTROY && self) {
        self->m_hWnd = nullptr;
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
    }
    if (!self) {
        if (msg == WM_DEVICECHANGE)
            return 0;
        return DefWindowProcW(hWnd, msg, wParam, lParam);
    }
    if (msg == WM_NCDESTROY)
        return DefWindowProcW(hWnd, msg, wParam, lParam);
    return self->HandleMessage(msg, wParam, lParam, result);
}

LRESULT CSciterWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT engineResult) {
    BOOL handled = TRUE;
    switch (msg) {
    case WM_MOUSELEAVE:
        return OnMouseLeave(msg, wParam, lParam, handled);
    case WM_MOUSEHOVER:
        return OnMouseHover(msg, wParam, lParam, handled);
    case WM_LBUTTONDOWN:
        return OnLButtonDown(msg, wParam, lParam, handled);
    case WM_LBUTTONUP:
        return OnLButtonUp(msg, wParam, lParam, handled);
    case WM_MOUSEMOVE:
        return OnMouseMove(msg, wParam, lParam, handled);
    case WM_COMMAND:
        return OnCommand(msg, wParam, lParam, handled);
    case WM_TIMER:
        return OnTimer(msg, wParam, lParam, handled);
    case WM_WINDOWPOSCHANGING:
        return OnWindowPosChanging(msg, wParam, reinterpret_cast<WINDOWPOS*>(lParam), handled);
    case WM_NCHITTEST:
        return OnNcHitTest(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    case WM_TRAYICON_NOTIFY:
        if (g_pTrayIcon)
            g_pTrayIcon->OnTrayMessage(msg, wParam, lParam);
        return engineResult;
    case WM_DEVICECHANGE: {
        PDEV_BROADCAST_HDR header = reinterpret_cast<PDEV_BROADCAST_HDR>(lParam);
        bool arrival = wParam == DBT_DEVICEARRIVAL;
        if ((arrival || wParam == DBT_DEVICEREMOVECOMPLETE) && header &&
            header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE) {
            auto* device = reinterpret_cast<PDEV_BROADCAST_DEVICEINTERFACE_W>(header);
            if (CSciterWindow* pTarget = DeviceChangeWindow())
                pTarget->OnDeviceChange(header, device->dbcc_name, arrival);
        }
        return 0;
    }
    case WM_CLOSE:
        ShowWindow(m_hWnd, SW_HIDE);
        return engineResult;
    case WM_QUIT:
        // Sent (not posted) to close the window: destroying it ends the loop.
        DestroyWindow(m_hWnd);
        return 1;
    case WM_DESTROY:
        // Only a window that owns its thread ends that thread's loop; the
        // windows sharing the main frame's thread must not end it.
        if (m_bOwnThread)
            PostQuitMessage(0);
        return 1;
    default:
        return DefWindowProcW(m_hWnd, msg, wParam, lParam);
    }
}
