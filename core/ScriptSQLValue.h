// The one conversion between a page's script values and SQL values: script
// values into statement parameters, used by every script class that runs
// SQL ("nimboDb", "DB") and by the statement sets pages hand to the database
// layer; and SQL integers into script values.
//
// Integers and whole numbers up to 2^53 bind as integers, other numbers as
// reals, texts as texts, null as NULL, true and false as 1 and 0, bytes as a
// blob; an array binds its items in order (arrays inside arrays too). Any
// other value (undefined, an object, a function) cannot be bound.
#pragma once

#include "core/SQLParams.h"
#include "engine/ScriptValue.h"

// Appends the parameters of one value: false when it cannot be bound (the
// parameters already appended stay).
bool AppendScriptSQLParam(const CScriptValue& value, SQLParams& params);

// An SQL integer for a script: a script integer within 32 bits, else a
// number (exact up to 2^53), never wrapped.
CScriptValue ScriptValueOfInteger(long long n);
