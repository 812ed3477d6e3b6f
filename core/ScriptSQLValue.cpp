// Script values as statement parameters and back; see ScriptSQLValue.h.
#include "core/ScriptSQLValue.h"

#include <climits>
#include <cmath>

namespace {

// Beyond 2^53 a script number is no longer an exact integer.
const double kMaxExactInteger = 9007199254740992.0;

CSQLValue NumberParam(double d) {
    if (std::isfinite(d) && std::fabs(d) <= kMaxExactInteger && std::floor(d) == d)
        return CSQLValue(static_cast<long long>(d));
    return CSQLValue(d);
}

} // namespace

bool AppendScriptSQLParam(const CScriptValue& value, SQLParams& params) {
    switch (value.GetType()) {
    case CScriptValue::T_NULL:
        params.emplace_back();
        return true;
    case CScriptValue::T_BOOL:
        params.emplace_back(value.GetBool() ? 1 : 0);
        return true;
    case CScriptValue::T_INT:
        params.emplace_back(value.GetInt());
        return true;
    case CScriptValue::T_FLOAT:
        params.push_back(NumberParam(value.GetFloat()));
        return true;
    case CScriptValue::T_STRING:
        params.emplace_back(value.GetString());
        return true;
    case CScriptValue::T_BYTES:
        params.push_back(CSQLValue::Blob(value.GetBytes()));
        return true;
    case CScriptValue::T_ARRAY:
        for (int i = 0; i < value.Length(); ++i)
            if (!AppendScriptSQLParam(value.GetItem(i), params))
                return false;
        return true;
    default:
        return false;
    }
}

CScriptValue ScriptValueOfInteger(long long n) {
    if (n >= INT_MIN && n <= INT_MAX)
        return CScriptValue(static_cast<int>(n));
    return CScriptValue(static_cast<double>(n));
}
