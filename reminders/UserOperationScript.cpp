// The script class "userOp": the day's computer use for the pages, read
// from g_pUserOperation. One method (the pie chart's XML) and 40 read-only
// properties: the three totals, then per ranked program (1 to 6) its full
// name, file name, seconds, percent, type and type name, then the working
// rate. Every value is a copy taken under the monitor's lock.
#include "reminders/UserOperation.h"

#include "core/ScriptClassBinder.h"
#include "engine/ScriptValue.h"

#include <string>

namespace {

struUserOpData CurrentDay() {
    return g_pUserOperation ? g_pUserOperation->GetUserOpData() : struUserOpData();
}

ScriptHandler IntProperty(int struUserOpData::*pMember) {
    return [pMember](struScriptCall&) { return CScriptValue(CurrentDay().*pMember); };
}

ScriptHandler TextProperty(std::wstring struUserOpData::*pMember) {
    return [pMember](struScriptCall&) { return CScriptValue(CurrentDay().*pMember); };
}

// The type's name as the catalogue has it now.
ScriptHandler TypeNameProperty(int struUserOpData::*pType) {
    return [pType](struScriptCall&) {
        int nType = CurrentDay().*pType;
        return CScriptValue(g_pUserOperation ? g_pUserOperation->GetAppTypeName(nType) : std::wstring());
    };
}

ScriptClassPtr BuildUserOpClass() {
    CScriptClassBinder binder("userOp");
    binder.Method("GetLastUserOpGraphData", [](struScriptCall&) {
        return CScriptValue(g_pUserOperation ? g_pUserOperation->GetLastUserOpGraphData() : std::wstring());
    });
    binder.Property("computerUseSecond", IntProperty(&struUserOpData::computerUseSecond))
        .Property("mskbUseSecond", IntProperty(&struUserOpData::mskbUseSecond))
        .Property("browerUseSecond", IntProperty(&struUserOpData::browerUseSecond));
    for (int i = 0; i < USEROP_TOP_PROGRAMS; ++i) {
        const struUserOpProgramFields& f = UserOpProgramFields(i);
        std::string strSuffix = i == 0 ? "" : std::to_string(i + 1);
        binder.Property(("programFullName" + strSuffix).c_str(), TextProperty(f.pName))
            .Property(("programFileName" + strSuffix).c_str(), TextProperty(f.pFileName))
            .Property(("programUseSecond" + strSuffix).c_str(), IntProperty(f.pUseSecond))
            .Property(("programUsePercent" + strSuffix).c_str(), IntProperty(f.pUsePercent))
            .Property(("programUseType" + strSuffix).c_str(), IntProperty(f.pType))
            .Property(("programUseTypeName" + strSuffix).c_str(), TypeNameProperty(f.pType));
    }
    binder.Property("mskbOpRate", [](struScriptCall&) {
        return CScriptValue(g_pUserOperation ? g_pUserOperation->GetUserOpFigures().mskbOpRate : 0);
    });
    return binder.Build();
}

} // namespace

int CUserOperation::RegisterScriptClass(HVM vm) {
    static const ScriptClassPtr s_pClass = BuildUserOpClass();
    return BindScriptClass(vm, s_pClass);
}
