// The script values the alert engine hands to pages and windows: today's
// alert entry (also the missed-alert entry of a dismissal), the part's
// message with its number, and the readers of the maps pages send back.
#pragma once

#include "engine/ScriptValue.h"
#include "reminders/AlertRecords.h"

#include <string>

// The message followed by "(no)" when the part's repeatFlag is "1".
std::wstring NumberedAlertMessage(const struAlertConfigDetail& d, const std::wstring& strMessage);
// A map with the part's keys, "alertDate", "alertMinute", "alertFlag",
// "alertComeDownMinute" and the message; "alertType" only with bWithType.
CScriptValue MakeAlertEntry(const struAlertConfigDetail& d, int nDate, bool bWithType, int nFlag, int nMinute,
                            const std::wstring& strMessage);
// Whether two of today's lists show the same: the entries equal but for
// "alertComeDownMinute", the count-down no page shows, which moves every
// minute while a part is coming.
bool SameShownAlertList(const CScriptValue& a, const CScriptValue& b);
// A key of a map from a page: a number (a fraction is cut), or nDefault when
// the key is missing or holds no number.
int AlertValueInt(const CScriptValue& map, const wchar_t* szKey, int nDefault);
// A text key, or "" when missing or not a text.
std::wstring AlertValueText(const CScriptValue& map, const wchar_t* szKey);
