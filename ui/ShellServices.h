// The shell's narrow view of its neighbours: the settings, the server link,
// the computer-use monitor, the alerts and the health engine. The main
// frame, the tray icon, the toast and "share" reach those subsystems through
// these functions, so that a neighbour's interface, or a part of it that is
// not built yet, is met in one place.
#pragma once

#include <string>

class CScriptValue;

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
// The computer-use monitor fills the pie chart's text (the chart writer exists).
void ShellMakeUserOpGraphData();
// Hands a device arrival or removal to the health engine.
void ShellDeviceChange(int nVendorId, int nProductId, bool bArrival);
// A page path of the configuration; before the configuration is read, the
// page under the current folder (szRelative, e.g. L"content/halvora.htm").
std::wstring ShellPagePath(const std::wstring& strConfigured, const wchar_t* szRelative);
// True when the pages can show charts (always; see IsFlashInstalled).
bool ShellFlashInstalled();

// ---- for the script class "share" ----

// True when the foreground window covers the screen (always false).
bool ShellForegroundFullScreen();
// The value text of a system setting; false for an ID outside the settings.
bool ShellGetSystemSetting(const std::wstring& strID, std::wstring& strValue);
// Sets a system setting and stores it where it lives; false for an unknown ID.
bool ShellSetSystemSetting(const std::wstring& strID, const std::wstring& strValue);
// Uploads of function use, one health note (a map) and user actions (a list).
int ShellFuncOp(const std::wstring& strFuncID, const std::wstring& strNote);
int ShellHealthNoteOp(const CScriptValue& note);
int ShellUserActionDataOp(const CScriptValue& actions);

// ---- for the main frame's page updates ----

// Hands an element value to the health engine.
void ShellSetHealthElementValueNo(const std::wstring& strID, int nValueNo, bool bRecordData,
                                  bool bRefashDisp);
// The front element list of the health engine's queue (an empty list when none waits).
CScriptValue ShellPopElementList();
// The front device-history list (an empty list when none waits).
CScriptValue ShellPopDeviceHistory();
// Reloads the alert rules.
void ShellReloadAlerts();
