// Script class registration on the engine; see ScriptClassBinder.h.
#include "core/ScriptClassBinder.h"

#include "core/CxLog.h"

#include <map>
#include <mutex>

namespace {

[[noreturn]] void ThrowKind(const char* szKind, size_t i) {
    throw CScriptError(std::string(szKind) + " expected as argument " + std::to_string(i + 1));
}

} // namespace

CScriptClassBinder::CScriptClassBinder(const char* szName) : m_pDef(std::make_shared<struScriptClassDef>()) {
    m_pDef->strName = szName ? szName : "";
}

CScriptClassBinder& CScriptClassBinder::Method(const char* szName, ScriptHandler fnHandler) {
    m_pDef->vecMethods.push_back({szName, std::move(fnHandler)});
    return *this;
}

CScriptClassBinder& CScriptClassBinder::Property(const char* szName, ScriptHandler fnGetter) {
    m_pDef->vecProperties.push_back({szName, std::move(fnGetter)});
    return *this;
}

CScriptClassBinder& CScriptClassBinder::Constant(const char* szName, int nValue) {
    m_pDef->vecConstants.push_back({szName, nValue});
    return *this;
}

CScriptClassBinder& CScriptClassBinder::Constructor(std::function<void*(struScriptCall&)> fnConstruct,
                                                    std::function<void(void*)> fnFinalize) {
    m_pDef->fnConstruct = std::move(fnConstruct);
    m_pDef->fnFinalize = std::move(fnFinalize);
    return *this;
}

CScriptClassBinder& CScriptClassBinder::Finalizer(std::function<void(void*)> fnFinalize) {
    m_pDef->fnFinalize = std::move(fnFinalize);
    return *this;
}

CScriptClassBinder& CScriptClassBinder::OnVMEnd(std::function<void(CScriptVM*)> fnVMEnd) {
    m_pDef->fnVMEnd = std::move(fnVMEnd);
    return *this;
}

CScriptClassBinder& CScriptClassBinder::InstanceMethod(const char* szName, ScriptHandler fnHandler) {
    m_pDef->vecInstanceMethods.push_back({szName, std::move(fnHandler)});
    return *this;
}

CScriptClassBinder& CScriptClassBinder::InstanceProperty(const char* szName, ScriptHandler fnGetter) {
    m_pDef->vecInstanceProperties.push_back({szName, std::move(fnGetter)});
    return *this;
}

CScriptClassBinder&
CScriptClassBinder::Indexer(std::function<CScriptValue(void*, const CScriptValue&)> fnGetItem,
                            std::function<int(void*)> fnCount) {
    m_pDef->fnGetItem = std::move(fnGetItem);
    m_pDef->fnCount = std::move(fnCount);
    return *this;
}

ScriptClassPtr CScriptClassBinder::Build() const {
    return std::make_shared<struScriptClassDef>(*m_pDef);
}

int BindScriptClass(HVM vm, const ScriptClassPtr& pClass) {
    if (!vm || !pClass)
        return 0;
    int result = SciterDefineClass(vm, pClass);
    if (result == NIMBO_OK)
        return 1;
    HLOG(LOG_LEVEL_ERROR, L"script class %hs not bound (%d)", pClass->strName.c_str(), result);
    return 0;
}

int BindEmptyScriptClass(HVM vm, const char* name) {
    // One description per name for the whole process.
    static std::mutex s_mutex;
    static std::map<std::string, ScriptClassPtr> s_mapClasses;
    ScriptClassPtr pClass;
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        ScriptClassPtr& slot = s_mapClasses[name ? name : ""];
        if (!slot)
            slot = CScriptClassBinder(name).Build();
        pClass = slot;
    }
    if (vm)
        BindScriptClass(vm, pClass);
    return 1;
}

const CScriptValue& ScriptArg(const struScriptCall& call, size_t i) {
    if (i >= call.vecArgs.size())
        throw CScriptError("argument " + std::to_string(i + 1) + " missing");
    return call.vecArgs[i];
}

int ScriptArgInt(const struScriptCall& call, size_t i) {
    const CScriptValue& value = ScriptArg(call, i);
    if (!value.IsInt())
        ThrowKind("integer", i);
    return value.GetInt();
}

double ScriptArgFloat(const struScriptCall& call, size_t i) {
    const CScriptValue& value = ScriptArg(call, i);
    if (!value.IsNumber())
        ThrowKind("number", i);
    return value.GetFloat();
}

bool ScriptArgBool(const struScriptCall& call, size_t i) {
    const CScriptValue& value = ScriptArg(call, i);
    if (!value.IsBool())
        ThrowKind("bool", i);
    return value.GetBool();
}

std::wstring ScriptArgString(const struScriptCall& call, size_t i) {
    const CScriptValue& value = ScriptArg(call, i);
    if (!value.IsString())
        ThrowKind("string", i);
    return value.GetString();
}

const CScriptValue& ScriptArgArray(const struScriptCall& call, size_t i) {
    const CScriptValue& value = ScriptArg(call, i);
    if (!value.IsArray())
        ThrowKind("array", i);
    return value;
}

const CScriptValue& ScriptArgMap(const struScriptCall& call, size_t i) {
    const CScriptValue& value = ScriptArg(call, i);
    if (!value.IsMap())
        ThrowKind("object", i);
    return value;
}
