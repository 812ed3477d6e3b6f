// Shared pieces of the shell tests: a plain test window, recording system
// actions and a main frame whose page calls are recorded.
#pragma once

#include "engine/nimboUI.h"
#include "ui/MainFrame.h"
#include "ui/SystemActions.h"

#include <windows.h>

#include <map>
#include <string>
#include <vector>

// A hidden top-level window of a plain class on the calling thread.
HWND CreateTestWindow();
// Removes and answers the WM_COMMAND ids posted to hWnd (lParam kept).
std::vector<std::pair<UINT, LPARAM>> TakePostedCommands(HWND hWnd);

// Records each request instead of acting; answers the programmed results.
class CRecordingSystemActions : public CSystemActions {
public:
    int ShutdownComputer(bool bNoRestart) override;
    bool LockWorkStation() override;
    bool SetScreenSaveActive(bool bActive) override;
    bool ShellOpen(HWND hOwner, const std::wstring& strVerb, const std::wstring& strFile, int nShow) override;
    int ShowMessageBox(HWND hOwner, const std::wstring& strText, const std::wstring& strCaption,
                       UINT uType) override;
    bool PlaySoundSlot(int nSlot) override;

    std::vector<std::wstring> m_vecRequests; // one line per request
    int m_nMessageBoxAnswer = IDOK;
    int m_nShutdownResult = 0;
};

// Installs recording actions for the scope of a test.
class CScopedSystemActions {
public:
    CScopedSystemActions() { SetSystemActions(&m_actions); }
    ~CScopedSystemActions() { SetSystemActions(nullptr); }
    CRecordingSystemActions* operator->() { return &m_actions; }

private:
    CRecordingSystemActions m_actions;
};

// One recorded page call.
struct struPageCall {
    int nTarget;
    std::string strFunc;
    bool bHasArg;
    std::wstring strArg;
};

// A main frame on a plain test window whose page calls are recorded.
class CRecordingMainFrame : public CMainFrame {
public:
    CRecordingMainFrame();
    ~CRecordingMainFrame() override;
    using CMainFrame::OpenPosts;

    std::vector<struPageCall> m_vecCalls;
    std::map<std::string, int> m_mapResults; // function name -> result
    bool m_bTargetsValid = true;
    bool m_bMainVisible = true;

protected:
    int CallTarget(int nTarget, const char* szFuncName, const CScriptValue* pArg) override;
    bool IsTargetValid(int) const override { return m_bTargetsValid; }
    bool IsMainVisible() const override { return m_bMainVisible; }
};

// A hidden window hosting the engine with one page, on the calling thread.
class CTestPage {
public:
    explicit CTestPage(const std::string& strHtml);
    ~CTestPage();
    CTestPage(const CTestPage&) = delete;
    CTestPage& operator=(const CTestPage&) = delete;

    // Runs script text in the page; answers its result.
    CScriptValue Eval(const std::wstring& strScript);
    HWND GetHwnd() const { return m_hWnd; }
    HVM GetVM() const { return SciterGetVM(m_hWnd); }
    HELEMENT GetRoot() const { return SciterGetRootElement(m_hWnd); }

private:
    HWND m_hWnd = nullptr;
};
