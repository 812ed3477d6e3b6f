// The one reading of a number that a page hands over in a map: an int as it
// is, a number truncated, a text as a decimal number (TextToInt); nDefault
// when the key is missing, the value is of another kind, or the value is no
// map. The chart writers and the script class "share" read page maps so.
#pragma once

class CScriptValue;

int ScriptMapInt(const CScriptValue& map, const wchar_t* szKey, int nDefault);
