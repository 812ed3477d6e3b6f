// The script class "healthResources": the pages' way into the health engine.
// Each method reads its arguments (the readers throw a script error naming
// the bad argument), calls the engine on the calling page's thread and turns
// the answer into a script value. Bound on every window's script engine
// while the engine exists.
#include "health/HealthResources.h"

#include "core/ScriptClassBinder.h"
#include "health/HealthElementType.h"
#include "health/ModuleBinder.h"
#include "health/HealthLink.h"

namespace {

CHealthResources* Engine() {
    CHealthResources* p = g_pHealthResources;
    if (!p)
        throw CScriptError("the health engine is not loaded");
    return p;
}

CScriptValue ReadHealthElement(struScriptCall& call) {
    return Engine()->MakeHealthElementList(ScriptArgString(call, 0));
}

CScriptValue ReadHealthElementType(struScriptCall& call) {
    int nType = ScriptArgInt(call, 0);
    if (!g_pHealthElementType)
        throw CScriptError("the element types are not loaded");
    return g_pHealthElementType->MakeTypeList(nType);
}

CScriptValue ReadHealthElementSourceType(struScriptCall& call) {
    int nSourceNo = ScriptArgInt(call, 0);
    if (!g_pHealthElementSourceType)
        throw CScriptError("the source types are not loaded");
    return g_pHealthElementSourceType->MakeSourceTypeList(nSourceNo);
}

CScriptValue UpdateElementValue(struScriptCall& call) {
    return Engine()->UpdateElementValueList(ScriptArgArray(call, 0));
}

CScriptValue UpdateElementSourceNo(struScriptCall& call) {
    return Engine()->UpdateElementSourceNo(ScriptArgArray(call, 0));
}

CScriptValue GetHealthElementValue(struScriptCall& call) {
    return Engine()->GetHealthElementValue(ScriptArgString(call, 0));
}

CScriptValue GetHealthElementValueNo(struScriptCall& call) {
    return Engine()->GetHealthElementValueNo(ScriptArgString(call, 0));
}

CScriptValue SetHealthElementValue(struScriptCall& call) {
    Engine()->SetHealthElementValueList(ScriptArgArray(call, 0));
    return 0;
}

CScriptValue GetElementValueByValueNo(struScriptCall& call) {
    std::wstring strID = ScriptArgString(call, 0);
    return Engine()->GetElementValueByValueNo(strID, ScriptArgInt(call, 1));
}

CScriptValue SetHealthElementValue_Batch(struScriptCall& call) {
    return Engine()->SetHealthElementValue_Batch(ScriptArgArray(call, 0));
}

// The chart writers are the main frame's; without them the chart is empty.
CScriptValue GenHealthElementGraphData(struScriptCall& call) {
    const CScriptValue& records = ScriptArg(call, 0);
    const CScriptValue& settings = ScriptArg(call, 1);
    std::wstring strXML;
    GetHealthLink()->BuildElementGraphXML(settings, records, strXML);
    return strXML;
}

CScriptValue GenBmiGraphData(struScriptCall& call) {
    const CScriptValue& person = ScriptArg(call, 0);
    std::wstring strXML;
    GetHealthLink()->BuildBmiGraphXML(person, strXML);
    return strXML;
}

CScriptValue StartWork(struScriptCall& call) {
    std::wstring strID = ScriptArgString(call, 0);
    return g_pModuleBinder ? g_pModuleBinder->StartModuleWork(strID) : -1;
}

CScriptValue StopWork(struScriptCall& call) {
    std::wstring strID = ScriptArgString(call, 0);
    return g_pModuleBinder ? g_pModuleBinder->StopModuleWork(strID) : -1;
}

CScriptValue GetValue(struScriptCall& call) {
    std::wstring strID = ScriptArgString(call, 0);
    std::wstring strValue;
    if (!g_pModuleBinder || g_pModuleBinder->GetModuleValue(strID, &strValue) != 0)
        return std::wstring();
    return strValue;
}

ScriptClassPtr MakeHealthResourcesClass() {
    return CScriptClassBinder("healthResources")
        .Method("ReadHealthElement", ReadHealthElement)
        .Method("ReadHealthElementType", ReadHealthElementType)
        .Method("ReadHealthElementSourceType", ReadHealthElementSourceType)
        .Method("UpdateElementValue", UpdateElementValue)
        .Method("UpdateElementSourceNo", UpdateElementSourceNo)
        .Method("GetHealthElementValue", GetHealthElementValue)
        .Method("GetHealthElementValueNo", GetHealthElementValueNo)
        .Method("SetHealthElementValue", SetHealthElementValue)
        .Method("GetElementValueByValueNo", GetElementValueByValueNo)
        .Method("SetHealthElementValue_Batch", SetHealthElementValue_Batch)
        .Method("GenHealthElementGraphData", GenHealthElementGraphData)
        .Method("GenBmiGraphData", GenBmiGraphData)
        .Method("startWork", StartWork)
        .Method("stopWork", StopWork)
        .Method("getValue", GetValue)
        .Build();
}

} // namespace

int CHealthResources::RegisterScriptClass(HVM vm) {
    static const ScriptClassPtr s_pClass = MakeHealthResourcesClass();
    return BindScriptClass(vm, s_pClass);
}
