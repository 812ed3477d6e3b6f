// CHealthElementType: the catalogue of health element types, the groups under
// which the health elements are shown. Each element names its type by number;
// the value recorder needs the type's name for every history row, so a value
// whose type is not in the catalogue is refused.
//
// The catalogue is read from tHealthElementType at login and never written by
// the program. Threading: m_csTypes guards the map. Records are shared and
// never changed once published: a reload replaces a record by a new one, so a
// reader holding a record from FindByType always sees a whole record.
#pragma once

#include "core/UserDataObject.h"
#include "engine/nimboUI.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct struHealthElementTypeW {
    int healthElementType = 0;
    std::wstring healthElementTypeName;
    std::wstring healthElementTypeNote;
    int dispNo = 0;
    std::wstring nodeIconFileName;
    int lastRecNo = 0;
    std::wstring lastOpCode;
    std::wstring status;
    std::wstring note;
};

using HealthElementTypePtr = std::shared_ptr<const struHealthElementTypeW>;

class CHealthElementType : public CUserDataObject {
public:
    CHealthElementType() = default;
    CHealthElementType(const CHealthElementType&) = delete;
    CHealthElementType& operator=(const CHealthElementType&) = delete;

    // The login loading step: ReadHealthElementTypeFromDB.
    int LoadFromDB();
    // Loads the active rows of tHealthElementType; a second load overwrites
    // and adds, never removes. Answers the catalogue's size, or -1 after a
    // database error (the records read before it stay).
    int ReadHealthElementTypeFromDB();
    // The type of that number, or null.
    HealthElementTypePtr FindByType(int nType) const;
    // Script objects of the records of type nType (-1: every record), in
    // ascending type number (pages sort by dispNo themselves).
    CScriptValue MakeTypeList(int nType) const;
    int GetCount() const;

    // The script class "healthElementType": ReadHealthElementType(type or -1).
    int RegisterScriptClass(HVM vm) override;
    // The server never sends element types: no reply applies, version 0.
    int BussDataProc(const std::wstring& strReply) override;

private:
    mutable std::mutex m_csTypes;
    std::map<int, HealthElementTypePtr> m_mapType;
};

extern CHealthElementType* g_pHealthElementType;
