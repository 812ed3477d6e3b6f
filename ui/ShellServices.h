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
