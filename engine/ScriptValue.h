// CScriptValue: the engine's variant value, in which all data crosses between
// native code and the pages: undefined, null, bool, int, float, string
// (UTF-16), array, map (keys in insertion order), bytes, symbol, and handles
// to script functions and objects.
//
// Values are plain C++ data: copying one copies it deeply (arrays and maps
// included), so a value built on one thread may be handed to another. A
// handle only names a script object of the VM that made it; it is used on
// that VM's thread and is inert anywhere else.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CScriptValue {
public:
    enum EType {
        T_UNDEFINED,
        T_NULL,
        T_BOOL,
        T_INT,
        T_FLOAT,
        T_STRING,
        T_ARRAY,
        T_MAP,
        T_BYTES,
        T_SYMBOL,
        T_FUNCTION,
        T_OBJECT
    };

    CScriptValue() = default;
    CScriptValue(bool b) : m_eType(T_BOOL), m_nInt(b ? 1 : 0) {}
    CScriptValue(int n) : m_eType(T_INT), m_nInt(n) {}
    CScriptValue(double d) : m_eType(T_FLOAT), m_dFloat(d) {}
    CScriptValue(const wchar_t* sz) : m_eType(sz ? T_STRING : T_NULL), m_strText(sz ? sz : L"") {}
    CScriptValue(const std::wstring& str) : m_eType(T_STRING), m_strText(str) {}

    static CScriptValue MakeNull();
    static CScriptValue MakeArray();
    static CScriptValue MakeMap();
    static CScriptValue MakeBytes(const void* pData, size_t nLen);
    static CScriptValue MakeSymbol(const std::wstring& strName);
    // A handle to object nId of the VM with serial nVM (made by the engine only).
    static CScriptValue MakeHandle(EType eType, uint64_t nVM, uint32_t nId);

    EType GetType() const { return m_eType; }
    bool IsUndefined() const { return m_eType == T_UNDEFINED; }
    bool IsNull() const { return m_eType == T_NULL; }
    bool IsBool() const { return m_eType == T_BOOL; }
    bool IsInt() const { return m_eType == T_INT; }
    bool IsFloat() const { return m_eType == T_FLOAT; }
    bool IsNumber() const { return m_eType == T_INT || m_eType == T_FLOAT; }
    bool IsString() const { return m_eType == T_STRING; }
    bool IsArray() const { return m_eType == T_ARRAY; }
    bool IsMap() const { return m_eType == T_MAP; }
    bool IsBytes() const { return m_eType == T_BYTES; }
    bool IsSymbol() const { return m_eType == T_SYMBOL; }
    bool IsFunction() const { return m_eType == T_FUNCTION; }
    bool IsObject() const { return m_eType == T_OBJECT; }

    // Typed reads: the value when it has that kind, else the default. An int
    // reads as a float; a float does not read as an int.
    bool GetBool(bool bDefault = false) const { return m_eType == T_BOOL ? m_nInt != 0 : bDefault; }
    int GetInt(int nDefault = 0) const { return m_eType == T_INT ? m_nInt : nDefault; }
    double GetFloat(double dDefault = 0.0) const;
    // Text of a string or symbol; the default otherwise.
    std::wstring GetString(const std::wstring& strDefault = L"") const;
    const std::string& GetBytes() const { return m_strBytes; }
    uint64_t GetHandleVM() const { return m_nHandleVM; }
    uint32_t GetHandleId() const { return static_cast<uint32_t>(m_nInt); }

    // A readable text of any value (numbers in decimal, arrays and maps in a
    // JSON-like form); used for debug output and logs.
    std::wstring ToString() const;

    // Arrays and maps: number of items.
    int Length() const { return static_cast<int>(m_vecItems.size()); }
    // Item i of an array or map (in key order), undefined when out of range.
    const CScriptValue& GetItem(int i) const;
    // Appends to an array (an undefined value becomes an empty array first).
    void Append(const CScriptValue& value);
    void SetItem(int i, const CScriptValue& value);

    // Maps: key of item i, and access by key (undefined when missing).
    const std::wstring& GetKey(int i) const;
    bool HasKey(const std::wstring& strKey) const;
    const CScriptValue& GetItem(const std::wstring& strKey) const;
    // Sets or adds a key (an undefined value becomes an empty map first).
    void SetItem(const std::wstring& strKey, const CScriptValue& value);

    bool operator==(const CScriptValue& other) const;
    bool operator!=(const CScriptValue& other) const { return !(*this == other); }

private:
    EType m_eType = T_UNDEFINED;
    int m_nInt = 0; // bool, int, or a handle's id
    double m_dFloat = 0.0;
    uint64_t m_nHandleVM = 0;
    std::wstring m_strText; // string or symbol
    std::string m_strBytes;
    std::vector<std::wstring> m_vecKeys; // map keys, parallel to m_vecItems
    std::vector<CScriptValue> m_vecItems;
};
