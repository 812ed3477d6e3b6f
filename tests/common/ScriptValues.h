// Script values written the way a page writes them: ScriptMap({{L"name",
// value}, ...}) for an object and ScriptList({value, ...}) for an array, so a
// test's page arguments read like the page's own. Header only: the test
// executables link the script values through the program's libraries.
#pragma once

#include "engine/ScriptValue.h"

#include <initializer_list>
#include <utility>

inline CScriptValue ScriptMap(std::initializer_list<std::pair<const wchar_t*, CScriptValue>> fields) {
    CScriptValue map = CScriptValue::MakeMap();
    for (const auto& field : fields)
        map.SetItem(field.first, field.second);
    return map;
}

inline CScriptValue ScriptList(std::initializer_list<CScriptValue> items) {
    CScriptValue list = CScriptValue::MakeArray();
    for (const CScriptValue& item : items)
        list.Append(item);
    return list;
}
