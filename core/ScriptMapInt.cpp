// ScriptMapInt; see ScriptMapInt.h.
#include "core/ScriptMapInt.h"

#include "core/TextToInt.h"
#include "engine/ScriptValue.h"

int ScriptMapInt(const CScriptValue& map, const wchar_t* szKey, int nDefault) {
    // GetItem answers undefined for a missing key and for a value that is no map.
    const CScriptValue& value = map.GetItem(szKey);
    if (value.IsInt())
        return value.GetInt();
    if (value.IsFloat())
        return static_cast<int>(value.GetFloat());
    if (value.IsString())
        return TextToInt(value.GetString());
    return nDefault;
}
