// The alert engine's script values; see AlertEntry.h.
#include "reminders/AlertEntry.h"

std::wstring NumberedAlertMessage(const struAlertConfigDetail& d, const std::wstring& strMessage) {
    return d.repeatFlag == L"1" ? strMessage + L"(" + std::to_wstring(d.no) + L")" : strMessage;
}

CScriptValue MakeAlertEntry(const struAlertConfigDetail& d, int nDate, bool bWithType, int nFlag, int nMinute,
                            const std::wstring& strMessage) {
    CScriptValue entry = CScriptValue::MakeMap();
    entry.SetItem(L"alertNo", d.alertNo);
    entry.SetItem(L"no", d.no);
    if (bWithType)
        entry.SetItem(L"alertType", d.alertType);
    entry.SetItem(L"alertLevel", d.alertLevel);
    entry.SetItem(L"alertMode", d.alertMode);
    entry.SetItem(L"procMode", d.procMode);
    entry.SetItem(L"execNo", d.execNo);
    entry.SetItem(L"duraMinute", d.duraMinute);
    entry.SetItem(L"alertDate", nDate);
    entry.SetItem(L"alertMinute", nMinute);
    entry.SetItem(L"alertComeDownMinute", d.alertComeDownMinute);
    entry.SetItem(L"alertFlag", nFlag);
    entry.SetItem(L"message", strMessage);
    entry.SetItem(L"actionNo", d.actionNo);
    entry.SetItem(L"actionRuleFlag", d.actionRuleFlag);
    return entry;
}

namespace {

CScriptValue WithoutCountDown(CScriptValue entry) {
    if (entry.HasKey(L"alertComeDownMinute"))
        entry.SetItem(L"alertComeDownMinute", CScriptValue());
    return entry;
}

} // namespace

bool SameShownAlertList(const CScriptValue& a, const CScriptValue& b) {
    if (!a.IsArray() || !b.IsArray())
        return a == b;
    if (a.Length() != b.Length())
        return false;
    for (int i = 0; i < a.Length(); ++i)
        if (WithoutCountDown(a.GetItem(i)) != WithoutCountDown(b.GetItem(i)))
            return false;
    return true;
}

int AlertValueInt(const CScriptValue& map, const wchar_t* szKey, int nDefault) {
    if (!map.IsMap() || !map.HasKey(szKey))
        return nDefault;
    const CScriptValue& value = map.GetItem(szKey);
    if (value.IsInt())
        return value.GetInt();
    return value.IsFloat() ? static_cast<int>(value.GetFloat()) : nDefault;
}

std::wstring AlertValueText(const CScriptValue& map, const wchar_t* szKey) {
    if (!map.IsMap() || !map.HasKey(szKey) || !map.GetItem(szKey).IsString())
        return L"";
    return map.GetItem(szKey).GetString();
}
