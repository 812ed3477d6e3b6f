// The shell's narrow view of its neighbours: the settings, the server link,
// the computer-use monitor and the health engine. The main frame, the tray
// icon, the toast and "share" reach those subsystems only through these
// functions, so that a neighbour's interface changes in one place.
#pragma once

#include <string>

// The tray icon's tip text.
std::wstring ShellTrayIconHint();
// True when the server link exists and its last exchange reached no server.
bool ShellServerOffline();
// Queues a heartbeat for the logged-in user; answers the builder's result.
int ShellQueueHeartbeat();
// Logs out synchronously on the calling thread; answers the exchange's result.
int ShellLogout();
// The band-tip period of frame n (0 to 5) in seconds, and its change.
int ShellGetShowTipSeconds(int n);
void ShellSetShowTipSeconds(int n, int nSeconds);
// The computer-use record period in ms (180000 without the monitor object).
int ShellUserOpRecordPeriod();
// One computer-use sample (timer 50).
void ShellRecordUserOperation();
// Hands a device arrival or removal to the health engine.
void ShellDeviceChange(int nVendorId, int nProductId, bool bArrival);
// True when the Flash control is registered (the charts need it).
bool ShellFlashInstalled();
// A page file of the install folder, e.g. L"content/halvora.htm".
std::wstring ShellPagePath(const wchar_t* szRelative);

// ---- for the script class "share" ----

class CScriptValue;

// True when the foreground window covers the screen (always false).
bool ShellForegroundFullScreen();
// The value text of a system setting; false for an ID outside the settings.
bool ShellGetSystemSetting(const std::wstring& strID, std::wstring& strValue);
// Sets a system setting and stores it where it lives; false for an unknown ID.
bool ShellSetSystemSetting(const std::wstring& strID, const std::wstring& strValue);
// The configuration's load-page state: 0, or -1 for an unknown page.
int ShellSetLoadPageState(const std::wstring& strPage, int nState);
int ShellGetLoadPageState(const std::wstring& strPage);
// Uploads of function use, one health note (a map) and user actions (a list).
int ShellFuncOp(const std::wstring& strFuncID, const std::wstring& strNote);
int ShellHealthNoteOp(const CScriptValue& note);
int ShellUserActionDataOp(const CScriptValue& actions);
// Date helpers: today yyyymmdd, the difference of two yyyymmdd dates by type
// (1 years, 2 months, 3 days, 4 weeks, else -1), full years, hhmm + hhmm,
// and the difference of two time-stamp texts in a unit.
int ShellCurDateInt();
int ShellDiffIntDate(int nFrom, int nTo, int nType);
int ShellAgeByIntDate(int nFrom, int nTo);
int ShellAddMinuteInt(int nA, int nB);
int ShellDateDiffStr(const std::wstring& strUnit, const std::wstring& strFrom, const std::wstring& strTo);

// ---- for the main frame's page updates ----

// The setting "start with Windows".
bool ShellAutoRunWithWindows();

// Hands an element value to the health engine.
void ShellSetHealthElementValueNo(const std::wstring& strID, int nValueNo, bool bRecordData,
                                  bool bRefashDisp);
// The front element list of the health engine's queue (an empty list when none waits).
CScriptValue ShellPopElementList();
// The front device-history list (an empty list when none waits).
CScriptValue ShellPopDeviceHistory();
// Reloads the alert rules.
void ShellReloadAlerts();
