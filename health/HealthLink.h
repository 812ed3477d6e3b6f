// CHealthLink: the health engine's way out to the rest of the program: the
// logged-in user number, the upload of a recorded value, the commands posted
// to the main frame and the page function that formats a value. The engine
// calls nothing else outside the health data, so tests replace the link with
// a recorder (SetHealthLink) and see every upload and post. The program's
// own link is in links/HealthLink.cpp.
//
// Every call is made without an engine lock held and may come from any
// thread; implementations never wait on the caller's locks.
#pragma once

#include "engine/nimboUI.h"

#include <windows.h>

#include <string>

struct struHealthElementW;

class CHealthLink {
public:
    virtual ~CHealthLink() = default;

    // The logged-in user's number, -1 before login.
    virtual int GetLoginUserNo();
    // Queues the element's current value for the server; 0 when queued.
    virtual int UploadElementValue(const struHealthElementW& record);
    // Posts ID_MODULE_ELEMENTLIST_DATA to the main frame; false when it could not be posted.
    virtual bool PostElementListData();
    // Posts ID_MODULE_HISTLIST_DATA to the main frame; false when it could not be posted.
    virtual bool PostDevHisDataList();
    // Asks the main frame to call the page function on the monitor frame.
    virtual void PostScriptCallW(const std::wstring& strFunc);
    virtual void PostHomePageRealWeather();
    // The floating bar's "SurroundWin" panel reads the weather, or the room
    // values, again (nothing when the bar or the panel does not exist).
    virtual void PostFloatUserEnvRealWeather();
    virtual void PostFloatUserEnvUserEnv();
    virtual void PostHomePageUserInfo();
    // The home page's environment box (room and outdoor values) reads them again.
    virtual void PostHomePageUserEnv();
    // ID_MONITOR_PAGEINIT to the main frame: the monitor page reads the elements again.
    virtual void PostMonitorPageInit();
    // The main frame's window, null while there is none (device notifications
    // are registered on it).
    virtual HWND GetMainFrameWindow();
    // The main frame's window, script engine and page are up, so the watch
    // may show values.
    virtual bool IsMainFrameReady();
    // Runs the element's value-formatting page function on the monitor frame
    // (carried to the main frame's thread, within the page-call time limit);
    // false when it gave no text or number, or timed out (the engine then
    // formats the number itself). A text is cut at 259 characters.
    // The main frame's chart writers: the element history and the body-mass
    // gauge as chart XML; the text stays empty while there is no main frame.
    virtual void BuildElementGraphXML(const CScriptValue& settings, const CScriptValue& records,
                                      std::wstring& strXML);
    virtual void BuildBmiGraphXML(const CScriptValue& person, std::wstring& strXML);
    virtual bool CallValueTransFunc(const std::wstring& strFunc, int nValueNo, std::wstring& strText);
    // Today's use in seconds of the computer-use element strID (the use
    // watch's figures); false while there is none.
    virtual bool GetComputerUseSecond(const std::wstring& strID, int& nSeconds);
};

// The link in use; the program's own unless a test replaced it.
CHealthLink* GetHealthLink();
// Replaces the link (tests only); nullptr restores the program's own.
void SetHealthLink(CHealthLink* pLink);
