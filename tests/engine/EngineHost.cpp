// The engine tests' host window; see EngineHost.h.
#include "tests/engine/EngineHost.h"

#include "tests/common/ScreenInput.h"

#include <mutex>

namespace {

std::mutex g_mutexDebug;
std::vector<std::wstring> g_vecDebug;

void CollectDebug(const wchar_t* szText) {
    std::lock_guard<std::mutex> lock(g_mutexDebug);
    g_vecDebug.push_back(szText);
}

LRESULT CALLBACK HostProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    BOOL handled = FALSE;
    LRESULT result = SciterProcND(hWnd, msg, wParam, lParam, &handled);
    if (handled)
        return result;
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}

const wchar_t* HostClass() {
    static bool s_registered = [] {
        SciterSetDebugOutput(&CollectDebug);
        WNDCLASSW wc{};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"NimboTestHost";
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        return RegisterClassW(&wc) != 0;
    }();
    (void)s_registered;
    return L"NimboTestHost";
}

} // namespace

std::vector<std::wstring> DebugOutputLines() {
    std::lock_guard<std::mutex> lock(g_mutexDebug);
    return g_vecDebug;
}

void ClearDebugOutput() {
    std::lock_guard<std::mutex> lock(g_mutexDebug);
    g_vecDebug.clear();
}

bool DebugOutputContains(const std::wstring& strPart) {
    for (const std::wstring& line : DebugOutputLines())
        if (line.find(strPart) != std::wstring::npos)
            return true;
    return false;
}

CEngineHost::CEngineHost(bool bVisible, int nWidth, int nHeight) {
    m_hWnd = CreateWindowExW(0, HostClass(), L"engine test", bVisible ? WS_POPUP : 0, 0, 0, nWidth, nHeight,
                             bVisible ? nullptr : HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    SciterSetCallback(m_hWnd, this);
    SciterWindowAttachEventHandler(m_hWnd, this);
}

CEngineHost::~CEngineHost() {
    if (m_hWnd)
        DestroyWindow(m_hWnd);
}

BOOL CEngineHost::LoadHtml(const std::string& html, const wchar_t* szBaseUrl) {
    return SciterLoadHtml(m_hWnd, reinterpret_cast<const BYTE*>(html.data()), static_cast<UINT>(html.size()),
                          szBaseUrl);
}

CScriptValue CEngineHost::Eval(const wchar_t* szScript) {
    CScriptValue result;
    SciterEvalScript(Root(), szScript, &result);
    return result;
}

UINT CEngineHost::on_load_data(struNimboLoadData* pData) {
    std::wstring url = pData->szUrl;
    m_vecAsked.push_back(url);
    for (const std::wstring& refused : m_vecRefused)
        if (refused == url)
            return NIMBO_LOAD_DISCARD;
    auto it = m_mapServed.find(url);
    if (it != m_mapServed.end())
        SciterDataReady(pData->hWnd, pData->szUrl, reinterpret_cast<const BYTE*>(it->second.data()),
                        static_cast<UINT>(it->second.size()));
    return NIMBO_LOAD_DEFAULT;
}

bool CEngineHost::HandleBehaviorEvent(const struNimboBehaviorEvent& event) {
    std::wstring id = event.heTarget ? SciterGetAttribute(event.heTarget, L"id") : L"";
    m_vecEvents.push_back(std::to_wstring(event.nCode) + L":" + event.strName + L":" + id);
    return m_fnOnEvent ? m_fnOnEvent(event) : false;
}

bool CEngineHost::HandleScriptCall(HELEMENT, const char* szName, int nArgc, const CScriptValue* pArgv,
                                   CScriptValue& result) {
    if (strcmp(szName, "shell-exec") == 0 && nArgc >= 1) {
        m_vecShellExec.push_back(pArgv[0].ToString());
        return true;
    }
    if (strcmp(szName, "sum") != 0)
        return false;
    int total = 0;
    for (int i = 0; i < nArgc; ++i)
        total += pArgv[i].GetInt();
    result = CScriptValue(total);
    return true;
}

std::string SolidBmp(int nWidth, int nHeight, COLORREF color) {
    int stride = Bmp24Stride(nWidth);
    std::string pixels(static_cast<size_t>(stride * nHeight), '\0');
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x) {
            size_t at = static_cast<size_t>(y * stride + x * 3);
            pixels[at] = static_cast<char>(GetBValue(color));
            pixels[at + 1] = static_cast<char>(GetGValue(color));
            pixels[at + 2] = static_cast<char>(GetRValue(color));
        }
    return Bmp24File(Bmp24Info(nWidth, nHeight), pixels);
}
