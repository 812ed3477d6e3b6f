// CAlertLink: the alert engine's way out to the rest of the program: the
// current weather and computer-use figures its conditions test, the windows
// it hands firing alerts to (pop-up queue, message toast), the tray flicker,
// the pages' refresh posts and the missed-alert list. The engine calls
// nothing else outside its own tables, so tests replace the link with a
// recorder (SetAlertLink) and see every sink call. The program's own link is
// in links/AlertLink.cpp.
//
// The sinks only queue values and post commands; they never wait for a
// window thread. The engine calls them with none of its locks held.
#pragma once

#include <string>

class CScriptValue;
class CAlertExpiredList;

// The figures the "Real..." and "UserOp_..." conditions read. A figure is
// missing while it holds its missing value: -29999 for temperatures, any
// negative number for the others.
struct struAlertFigures {
    enum { MISSING_TEMPERATURE = -29999, MISSING = -1 };
    int realTemperature = MISSING_TEMPERATURE;
    int realMinTemperature = MISSING_TEMPERATURE;
    int realMaxTemperature = MISSING_TEMPERATURE;
    int realHumidity = MISSING, realMinHumidity = MISSING, realMaxHumidity = MISSING;
    int realWeatherNo = MISSING, realWindLevel = MISSING;
    int computerUseSecond = MISSING, mskbUseSecond = MISSING, browerUseSecond = MISSING;
    int mskbOpRate = MISSING, browerUseRate = MISSING;
};

class CAlertLink {
public:
    virtual ~CAlertLink() = default;

    // Whether the main frame exists (nothing is evaluated before it does).
    virtual bool MainFrameExists();
    // Whether the main frame has its script engine (the thread starts then).
    virtual bool MainFrameReady();
    // Whether the alert pop-up exists (the thread evaluates only then).
    virtual bool PopupExists();
    // The current weather and today's computer use; every figure missing
    // where its source does not offer it.
    virtual struAlertFigures ReadFigures();
    // Queues a pop-up info (a list holding one map) on the alert pop-up.
    virtual void ShowPopup(const CScriptValue& info);
    // Queues a toast message (a list holding one map) when the toast exists.
    virtual void ShowToast(const CScriptValue& message);
    // Starts or stops the tray icon's flicker when the icon exists.
    virtual void SetFlicker(bool bFlicker);
    // Tells the today-alert panel, the home page and the assistant page
    // that today's list changed.
    virtual void RefreshPages();
    // Hides the missed-alert window.
    virtual void HideExpiredWindow();
    // The missed-alert list; null while the missed-alert window does not exist.
    virtual CAlertExpiredList* ExpiredList();
    // The script class's view of the reminder windows: the missed-alert
    // window's list as a page reads it (undefined while that window does not
    // exist), and a reminder window of the pages' name shown or hidden once
    // the main frame exists (false for a name outside the list).
    virtual CScriptValue ReadExpiredAlerts();
    // Moves the alert pop-up on to its next alert (nothing while it does not exist).
    virtual void PostPopupShowNext();
    virtual bool ShowReminderWindow(const std::wstring& strName, bool bShow);
};

// The link in use; the program's own unless a test replaced it.
CAlertLink* GetAlertLink();
// Replaces the link (tests only); nullptr restores the program's own.
void SetAlertLink(CAlertLink* pLink);
