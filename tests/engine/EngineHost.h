// CEngineHost: a bare window that hosts the engine for the engine's tests:
// it hands every message to SciterProcND, answers resource requests from a
// table of URL -> bytes (or refuses the URLs it is told to), and records the
// behaviour events and xcalls it receives (xcall "sum" adds its arguments,
// "shell-exec" is recorded). The engine's debug output is
// collected process-wide so tests can look for script errors.
#pragma once

#include "engine/nimboUI.h"
#include "tests/common/PumpMessages.h"

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

class CEngineHost : public CNimboHost, public CNimboEventHandler {
public:
    // A message-only window unless bVisible (a pop-up of the given size at 0,0).
    explicit CEngineHost(bool bVisible = false, int nWidth = 400, int nHeight = 300);
    ~CEngineHost() override;

    BOOL LoadHtml(const std::string& html, const wchar_t* szBaseUrl = L"file://C:/pages/test.htm");
    HELEMENT Root() const { return SciterGetRootElement(m_hWnd); }
    // Runs script in the root document; the result's value.
    CScriptValue Eval(const wchar_t* szScript);

    UINT on_load_data(struNimboLoadData* pData) override;
    UINT on_load_done(struNimboLoadData*) override { return 0; }
    UINT on_engine_end(HWND) override { return 0; }
    UINT on_behavior_request(HWND, const wchar_t*) override { return 0; }
    bool HandleBehaviorEvent(const struNimboBehaviorEvent& event) override;
    bool HandleScriptCall(HELEMENT he, const char* szName, int nArgc, const CScriptValue* pArgv,
                          CScriptValue& result) override;

    HWND m_hWnd = nullptr;
    std::map<std::wstring, std::string> m_mapServed; // URL -> bytes answered with data-ready
    std::vector<std::wstring> m_vecRefused;          // URLs answered with discard
    std::vector<std::wstring> m_vecAsked;            // every URL asked for
    std::vector<std::wstring> m_vecEvents;           // "code:name:target id"
    std::vector<std::wstring> m_vecShellExec;        // targets of "shell-exec" xcalls (answered handled)
    std::function<bool(const struNimboBehaviorEvent&)> m_fnOnEvent;
};

// Every debug output line since the last ClearDebugOutput.
std::vector<std::wstring> DebugOutputLines();
void ClearDebugOutput();
bool DebugOutputContains(const std::wstring& strPart);

// A 24-bit BMP file of the size, every pixel the colour.
std::string SolidBmp(int nWidth, int nHeight, COLORREF color);
