// CScriptValue; see ScriptValue.h.
#include "engine/ScriptValue.h"

#include <cmath>
#include <cwchar>

namespace {

const CScriptValue& UndefinedValue() {
    static const CScriptValue s_undefined;
    return s_undefined;
}

void AppendQuoted(std::wstring& out, const std::wstring& text) {
    out += L'"';
    for (wchar_t c : text) {
        if (c == L'"' || c == L'\\')
            out += L'\\';
        out += c;
    }
    out += L'"';
}

} // namespace

CScriptValue CScriptValue::MakeNull() {
    CScriptValue value;
    value.m_eType = T_NULL;
    return value;
}

CScriptValue CScriptValue::MakeArray() {
    CScriptValue value;
    value.m_eType = T_ARRAY;
    return value;
}

CScriptValue CScriptValue::MakeMap() {
    CScriptValue value;
    value.m_eType = T_MAP;
    return value;
}

CScriptValue CScriptValue::MakeBytes(const void* pData, size_t nLen) {
    CScriptValue value;
    value.m_eType = T_BYTES;
    if (pData && nLen)
        value.m_strBytes.assign(static_cast<const char*>(pData), nLen);
    return value;
}

CScriptValue CScriptValue::MakeSymbol(const std::wstring& strName) {
    CScriptValue value(strName);
    value.m_eType = T_SYMBOL;
    return value;
}

CScriptValue CScriptValue::MakeHandle(EType eType, uint64_t nVM, uint32_t nId) {
    CScriptValue value;
    value.m_eType = eType;
    value.m_nHandleVM = nVM;
    value.m_nInt = static_cast<int>(nId);
    return value;
}

double CScriptValue::GetFloat(double dDefault) const {
    if (m_eType == T_FLOAT)
        return m_dFloat;
    if (m_eType == T_INT)
        return m_nInt;
    return dDefault;
}

std::wstring CScriptValue::GetString(const std::wstring& strDefault) const {
    return (m_eType == T_STRING || m_eType == T_SYMBOL) ? m_strText : strDefault;
}

std::wstring CScriptValue::ToString() const {
    wchar_t buffer[64];
    switch (m_eType) {
    case T_UNDEFINED:
        return L"undefined";
    case T_NULL:
        return L"null";
    case T_BOOL:
        return m_nInt ? L"true" : L"false";
    case T_INT:
        return std::to_wstring(m_nInt);
    case T_FLOAT:
        swprintf(buffer, 64, L"%.15g", m_dFloat);
        return buffer;
    case T_STRING:
        return m_strText;
    case T_SYMBOL:
        return L"#" + m_strText;
    case T_BYTES:
        return L"(bytes " + std::to_wstring(m_strBytes.size()) + L")";
    case T_FUNCTION:
        return L"(function)";
    case T_OBJECT:
        return L"(object)";
    case T_ARRAY: {
        std::wstring out = L"[";
        for (size_t i = 0; i < m_vecItems.size(); ++i) {
            if (i)
                out += L',';
            if (m_vecItems[i].IsString())
                AppendQuoted(out, m_vecItems[i].m_strText);
            else
                out += m_vecItems[i].ToString();
        }
        return out + L"]";
    }
    case T_MAP: {
        std::wstring out = L"{";
        for (size_t i = 0; i < m_vecItems.size(); ++i) {
            if (i)
                out += L',';
            AppendQuoted(out, m_vecKeys[i]);
            out += L':';
            if (m_vecItems[i].IsString())
                AppendQuoted(out, m_vecItems[i].m_strText);
            else
                out += m_vecItems[i].ToString();
        }
        return out + L"}";
    }
    }
    return L"";
}

const CScriptValue& CScriptValue::GetItem(int i) const {
    if (i < 0 || i >= Length())
        return UndefinedValue();
    return m_vecItems[static_cast<size_t>(i)];
}

void CScriptValue::Append(const CScriptValue& value) {
    if (m_eType == T_UNDEFINED)
        m_eType = T_ARRAY;
    if (m_eType != T_ARRAY)
        return;
    m_vecItems.push_back(value);
}

void CScriptValue::SetItem(int i, const CScriptValue& value) {
    if (m_eType == T_UNDEFINED)
        m_eType = T_ARRAY;
    if (i < 0)
        return;
    if (m_eType == T_ARRAY && static_cast<size_t>(i) >= m_vecItems.size())
        m_vecItems.resize(static_cast<size_t>(i) + 1);
    if (static_cast<size_t>(i) < m_vecItems.size())
        m_vecItems[static_cast<size_t>(i)] = value;
}

const std::wstring& CScriptValue::GetKey(int i) const {
    static const std::wstring s_empty;
    if (m_eType != T_MAP || i < 0 || i >= Length())
        return s_empty;
    return m_vecKeys[static_cast<size_t>(i)];
}

bool CScriptValue::HasKey(const std::wstring& strKey) const {
    if (m_eType != T_MAP)
        return false;
    for (const std::wstring& key : m_vecKeys)
        if (key == strKey)
            return true;
    return false;
}

const CScriptValue& CScriptValue::GetItem(const std::wstring& strKey) const {
    if (m_eType == T_MAP)
        for (size_t i = 0; i < m_vecKeys.size(); ++i)
            if (m_vecKeys[i] == strKey)
                return m_vecItems[i];
    return UndefinedValue();
}

void CScriptValue::SetItem(const std::wstring& strKey, const CScriptValue& value) {
    if (m_eType == T_UNDEFINED)
        m_eType = T_MAP;
    if (m_eType != T_MAP)
        return;
    for (size_t i = 0; i < m_vecKeys.size(); ++i)
        if (m_vecKeys[i] == strKey) {
            m_vecItems[i] = value;
            return;
        }
    m_vecKeys.push_back(strKey);
    m_vecItems.push_back(value);
}

bool CScriptValue::operator==(const CScriptValue& other) const {
    if (IsNumber() && other.IsNumber()) {
        if (IsInt() && other.IsInt())
            return m_nInt == other.m_nInt;
        return GetFloat() == other.GetFloat();
    }
    if (m_eType != other.m_eType)
        return false;
    switch (m_eType) {
    case T_UNDEFINED:
    case T_NULL:
        return true;
    case T_BOOL:
        return m_nInt == other.m_nInt;
    case T_STRING:
    case T_SYMBOL:
        return m_strText == other.m_strText;
    case T_BYTES:
        return m_strBytes == other.m_strBytes;
    case T_FUNCTION:
    case T_OBJECT:
        return m_nHandleVM == other.m_nHandleVM && m_nInt == other.m_nInt;
    default:
        return m_vecKeys == other.m_vecKeys && m_vecItems == other.m_vecItems;
    }
}
