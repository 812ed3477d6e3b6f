// CUserOpLink: the computer-use monitor's way out to the rest of the
// program: the logged-in user, whether the main frame and the monitor page
// are up, the health engine (the day's four element values, the age
// refresh), the day's upload, the main frame's record timer, the pie
// chart's writer and the windows that show the day. Tests replace the link
// (SetUserOpLink) and see every call.
//
// The monitor calls the link with none of its locks held; implementations
// only queue, post or read, and never wait on a window thread.
#pragma once

#include <string>
#include <vector>

class CScriptValue;
struct struUserOpData;

class CUserOpLink {
public:
    virtual ~CUserOpLink() = default;

    // The logged-in user's number, -1 before login.
    virtual int GetLoginUserNo();
    // The main frame has its window, script engine and a state other than
    // 0, and the monitor page set the load state "healthElement" to 1.
    virtual bool IsWorkReady();
    // The display text the health engine makes of an element's number.
    virtual std::wstring FormatElementValue(const std::wstring& strID, int nValueNo);
    // Records the day's element values (SetHealthElementValue_Batch).
    virtual int RecordElementValues(const CScriptValue& list);
    // The health engine refreshes the age element (a new day).
    virtual void RefashAgeValue();
    // Queues the day's upload (command 4241); 0 when queued.
    virtual int UploadUserOpData(const struUserOpData& data);
    // Re-arms the main frame's record timer at the monitor's period.
    virtual void ResetRecordTimer();
    // Whether the computer-use chart has a writer and a visible window to show on.
    virtual bool IsChartShown();
    // The pie chart's XML of rows (type name, percent, seconds); false
    // without a chart writer.
    virtual bool BuildUserOpGraphXML(const std::vector<std::vector<std::wstring>>& rows,
                                     std::wstring& strXML);
    // Tells the home page and the floating bar's "AppWin" panel that the
    // chart changed (each only while visible).
    virtual void PostUserOpGraph();
    // Tells the floating bar's "AppWin" panel to read the day again (only
    // while it is visible).
    virtual void PostFloatUserOpInfo();
};

// The link in use; the program's own unless a test replaced it.
CUserOpLink* GetUserOpLink();
// Replaces the link (tests only); nullptr restores the program's own.
void SetUserOpLink(CUserOpLink* pLink);
