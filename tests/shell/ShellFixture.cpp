// Shared pieces of the shell tests; see ShellFixture.h.
#include "tests/shell/ShellFixture.h"

#include <sstream>

HWND CreateTestWindow() {
    static ATOM atom = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"HalvoraShellTestWindow";
        return RegisterClassW(&wc);
    }();
    (void)atom;
    return CreateWindowExW(0, L"HalvoraShellTestWindow", L"", WS_POPUP, 10, 10, 200, 100, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

std::vector<std::pair<UINT, LPARAM>> TakePostedCommands(HWND hWnd) {
    std::vector<std::pair<UINT, LPARAM>> ids;
    MSG msg;
    while (PeekMessageW(&msg, hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE))
        ids.push_back({LOWORD(msg.wParam), msg.lParam});
    return ids;
}

int CRecordingSystemActions::ShutdownComputer(bool bNoRestart) {
    m_vecRequests.push_back(std::wstring(L"shutdown ") + (bNoRestart ? L"1" : L"0"));
    return m_nShutdownResult;
}

bool CRecordingSystemActions::LockWorkStation() {
    m_vecRequests.push_back(L"lock");
    return true;
}

bool CRecordingSystemActions::SetScreenSaveActive(bool bActive) {
    m_vecRequests.push_back(std::wstring(L"screensaver ") + (bActive ? L"1" : L"0"));
    return true;
}

bool CRecordingSystemActions::ShellOpen(HWND, const std::wstring& strVerb, const std::wstring& strFile,
                                        int nShow) {
    std::wostringstream line;
    line << L"shell [" << strVerb << L"] " << strFile << L" " << nShow;
    m_vecRequests.push_back(line.str());
    return true;
}

int CRecordingSystemActions::ShowMessageBox(HWND, const std::wstring& strText, const std::wstring& strCaption,
                                            UINT uType) {
    std::wostringstream line;
    line << L"box " << strCaption << L": " << strText << L" " << uType;
    m_vecRequests.push_back(line.str());
    return m_nMessageBoxAnswer;
}

bool CRecordingSystemActions::PlaySoundSlot(int nSlot) {
    m_vecRequests.push_back(L"sound " + std::to_wstring(nSlot));
    return true;
}

CRecordingMainFrame::CRecordingMainFrame() {
    m_hWnd = CreateTestWindow();
}

CRecordingMainFrame::~CRecordingMainFrame() {
    if (m_hWnd)
        DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
}

int CRecordingMainFrame::CallTarget(int nTarget, const char* szFuncName, const CScriptValue* pArg) {
    m_vecCalls.push_back({nTarget, szFuncName, pArg != nullptr, pArg ? pArg->ToString() : std::wstring()});
    auto it = m_mapResults.find(szFuncName);
    return it == m_mapResults.end() ? 0 : it->second;
}

namespace {

LRESULT CALLBACK TestPageProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    BOOL handled = FALSE;
    LRESULT result = SciterProcND(hWnd, msg, wParam, lParam, &handled);
    return handled ? result : DefWindowProcW(hWnd, msg, wParam, lParam);
}

} // namespace

CTestPage::CTestPage(const std::string& strHtml) {
    static ATOM atom = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = TestPageProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"HalvoraShellTestPage";
        return RegisterClassW(&wc);
    }();
    (void)atom;
    m_hWnd = CreateWindowExW(0, L"HalvoraShellTestPage", L"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    SciterLoadHtml(m_hWnd, reinterpret_cast<const BYTE*>(strHtml.data()), static_cast<UINT>(strHtml.size()),
                   L"file://C:/");
}

CTestPage::~CTestPage() {
    if (m_hWnd)
        DestroyWindow(m_hWnd);
}

CScriptValue CTestPage::Eval(const std::wstring& strScript) {
    CScriptValue result;
    SciterEvalScript(GetRoot(), strScript.c_str(), &result);
    return result;
}
