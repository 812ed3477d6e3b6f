// Fixtures of the ui tests: a page folder (a copy of the page set plus the
// test pages, with the content root pointing at it), a test window on the
// window base that records its commands and routes a few ids to page
// functions (the program's log is read through tests/common/ProgramLog.h).
#pragma once

#include "tests/common/ProgramLog.h"
#include "tests/common/TempFolder.h"
#include "ui/PayloadQueue.h"
#include "ui/SciterWindow.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class CPageFolder {
public:
    CPageFolder();
    ~CPageFolder();
    // folder\content\relative (relative with '/' or '\').
    std::wstring Page(const std::wstring& strRelative) const;
    const std::wstring& Root() const { return m_folder.Path(); }
    void Write(const std::wstring& strRelative, const std::string& bytes) const;
    // Writes the encoded twin of a plain page or script (".htm" -> ".uih",
    // ".tis" -> ".uis"); short contents are padded with a trailing comment.
    void WriteTwin(const std::wstring& strPlainRelative, const std::string& bytes) const;
    void Remove(const std::wstring& strRelative) const;

private:
    CTempFolder m_folder;
};

// A page as bytes long enough for the encoder (at least one table row).
std::string PaddedPage(const std::string& html);

class CTestWin : public CSciterWindow {
public:
    CTestWin(const std::wstring& strPage, bool bOwnThread, bool bMessageOnly = true);
    ~CTestWin() override;

    // StartWin, then waits (10 s at most) for state 2 or the thread's end.
    bool StartAndWait();
    // Starts the window shown (StartAndWait) and, once it is visible, keeps
    // it above the other test programs sharing the display, in a corner
    // their centred windows leave free, in the foreground.
    bool StartOnTop();
    // Runs fn on the window's thread and waits for it.
    bool RunOnThread(const std::function<void()>& fn);
    // Script text evaluated in the page, on the window's thread.
    CScriptValue Eval(const std::wstring& strScript);
    // Ends the window and its thread (WM_QUIT sent), waiting at most 5 s.
    void End();

    void Init() override;
    bool OnBehaviorEvent(HELEMENT he, HELEMENT heTarget, UINT nCode, UINT_PTR nReason) override;
    LRESULT OnCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

    std::atomic<int> m_nInitRuns{0};
    std::atomic<DWORD> m_dwCommandThread{0};
    std::map<WPARAM, std::string> m_mapPageCalls; // command id -> page function on the root
    std::function<void(WPARAM)> m_fnOnCommand;
    CPayloadQueue m_queue;
    std::mutex m_mutex;
    std::vector<WPARAM> m_vecCommands;
    std::vector<UINT> m_vecEventCodes;
};

// The page's recorded calls ("name(args)" each) by the shared page script.
std::wstring PageCalls(CTestWin& win, const wchar_t* szFrameSelector = nullptr);
