// Fixtures of the ui tests; see UiTestSupport.h.
#include "tests/ui/UiTestSupport.h"

#include "core/PellixScript.h"
#include "core/WindowThreadCall.h"
#include "tests/common/WaitFor.h"
#include "ui/CommandIds.h"
#include "ui/ContentLoader.h"
#include "ui/ScriptCallRecord.h"
#include "ui/UIThreadList.h"

namespace {

std::wstring Native(const std::wstring& relative) {
    std::wstring out = relative;
    for (wchar_t& c : out)
        if (c == L'/')
            c = L'\\';
    return out;
}

void MakeParents(const std::wstring& path) {
    for (size_t pos = path.find(L'\\', 3); pos != std::wstring::npos; pos = path.find(L'\\', pos + 1))
        CreateDirectoryW(path.substr(0, pos).c_str(), nullptr);
}

} // namespace

CPageFolder::CPageFolder() {
    CopyFolder(WindowsPathOf(HALVORA_SOURCE_DIR "/content"), m_folder.File(L"content"));
    CopyFolder(WindowsPathOf(HALVORA_SOURCE_DIR "/tests/ui/pages"), m_folder.File(L"content\\test"));
    CContentLoader::SetContentRoot(m_folder.Path());
}

CPageFolder::~CPageFolder() {
    CContentLoader::SetContentRoot(L"");
}

std::wstring CPageFolder::Page(const std::wstring& strRelative) const {
    return m_folder.File(L"content\\" + Native(strRelative));
}

void CPageFolder::Write(const std::wstring& strRelative, const std::string& bytes) const {
    std::wstring path = Page(strRelative);
    MakeParents(path);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

std::string PaddedPage(const std::string& html) {
    std::string padded = html;
    while (padded.size() < PELLIX_MIN_ENCODED_LEN)
        padded += "\n<!-- padding for the encoder -->";
    return padded;
}

void CPageFolder::WriteTwin(const std::wstring& strPlainRelative, const std::string& bytes) const {
    std::string body = bytes;
    while (body.size() < PELLIX_ROW_LEN)
        body += "\n// padding for the encoder";
    std::string encoded(body.size() + PELLIX_TRAILER_LEN, '\0');
    const unsigned char* in = reinterpret_cast<const unsigned char*>(body.data());
    int selector = PellixScriptSelector(in, static_cast<int>(body.size()));
    PellixScriptEncode(in, static_cast<int>(body.size()), selector,
                       reinterpret_cast<unsigned char*>(&encoded[0]));
    std::wstring twin =
        strPlainRelative.substr(0, strPlainRelative.size() - 4) +
        (strPlainRelative.compare(strPlainRelative.size() - 4, 4, L".tis") == 0 ? L".uis" : L".uih");
    Write(twin, encoded);
}

void CPageFolder::Remove(const std::wstring& strRelative) const {
    DeleteFileW(Page(strRelative).c_str());
}

CTestWin::CTestWin(const std::wstring& strPage, bool bOwnThread, bool bMessageOnly) {
    m_strWinName = L"TestWin";
    m_strPagePath = strPage;
    m_bOwnThread = bOwnThread;
    m_bMessageOnly = bMessageOnly;
    m_dwStyle = 0x900A0000;
    m_dwExStyle = 0x80080;
}

CTestWin::~CTestWin() {
    End();
}

bool CTestWin::StartAndWait() {
    if (StartWin() != 0)
        return false;
    return WaitFor([this] { return GetWinState() == 2 || IsThreadEnded(); }) && GetWinState() == 2;
}

bool CTestWin::StartOnTop() {
    m_bVisible = true;
    if (!StartAndWait() || !WaitFor([this] { return IsWindowVisible(m_hWnd) != FALSE; }))
        return false;
    return RunOnThread([this] {
        SetWindowPos(m_hWnd, HWND_TOPMOST, 8, 8, 0, 0, SWP_NOSIZE);
        SetForegroundWindow(m_hWnd);
        UpdateWindow(m_hWnd);
    });
}

bool CTestWin::RunOnThread(const std::function<void()>& fn) {
    return CWindowThreadCall::Run(m_hWnd, fn, 10000);
}

CScriptValue CTestWin::Eval(const std::wstring& strScript) {
    CScriptValue result;
    RunOnThread([&] { SciterEvalScript(GetRootElement(), strScript.c_str(), &result); });
    return result;
}

void CTestWin::End() {
    HWND hWnd = m_hWnd;
    if (hWnd)
        SendMessageTimeoutW(hWnd, WM_QUIT, 0, 0, SMTO_NORMAL, 5000, nullptr);
    if (m_hThread) {
        WaitForSingleObject(m_hThread, 5000);
        // Tests make many windows: each takes its entry out of the program's table.
        for (int i = g_UIThreadList.GetCount() - 1; i >= 0; --i)
            if (::GetThreadId(g_UIThreadList.GetThread(i)) == m_dwThreadId)
                g_UIThreadList.RemoveThread(i);
        CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
}

void CTestWin::Init() {
    ++m_nInitRuns;
    CSciterWindow::Init();
}

bool CTestWin::OnBehaviorEvent(HELEMENT he, HELEMENT heTarget, UINT nCode, UINT_PTR nReason) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vecEventCodes.push_back(nCode);
    }
    return CSciterWindow::OnBehaviorEvent(he, heTarget, nCode, nReason);
}

LRESULT CTestWin::OnCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    m_dwCommandThread = GetCurrentThreadId();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vecCommands.push_back(wParam);
    }
    if (m_fnOnCommand)
        m_fnOnCommand(wParam);
    HELEMENT root = GetRootElement();
    if (wParam == ID_MAIN_SCRIPTCALL) {
        std::unique_ptr<struScriptCallRecord> record = TakeScriptCallRecord(lParam);
        if (record)
            CallScriptFunction(record->heTarget, record->strFunction.c_str());
        return 0;
    }
    if (wParam == ID_MODULE_ELEMENTLIST_DATA) {
        CScriptValue list = m_queue.Pop();
        if (list.Length() > 0 && root)
            CallScriptFunctionArg(root, "RefashElementList", list);
        return 0;
    }
    auto it = m_mapPageCalls.find(wParam);
    if (it != m_mapPageCalls.end()) {
        if (root)
            CallScriptFunction(root, it->second.c_str());
        return 0;
    }
    return CSciterWindow::OnCommand(msg, wParam, lParam, bHandled);
}

std::wstring PageCalls(CTestWin& win, const wchar_t* szFrameSelector) {
    std::wstring result;
    win.RunOnThread([&] {
        HELEMENT target = win.GetRootElement();
        if (szFrameSelector)
            target = SciterGetFrameDocument(SciterSelectElement(target, szFrameSelector));
        CScriptValue value;
        SciterEvalScript(target,
                         L"GetPageCalls().map(function (c) { return c.name + '(' + JSON.stringify(c.args)"
                         L".slice(1, -1) + ')'; }).join(' ')",
                         &value);
        result = value.GetString();
    });
    return result;
}
