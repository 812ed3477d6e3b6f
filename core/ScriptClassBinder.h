// The one way a native class is offered to a page's scripts. A data object
// describes its class once per process with CScriptClassBinder (methods,
// read-only properties, integer constants; for classes with instances a
// constructor or a factory method (ReturnInstance), finaliser, instance
// members, an indexer and a count) and
// binds the built description to every window's script VM:
//
//     static const ScriptClassPtr s_pClass = CScriptClassBinder("user")
//         .Method("GetName", [](struScriptCall& call) { return CScriptValue(L"..."); })
//         .Property("version", ...)
//         .Constant("ERROR", -1)
//         .Build();
//     return BindScriptClass(vm, s_pClass);
//
// Handlers read their arguments with the ScriptArg* readers, which throw a
// CScriptError naming the argument when it is missing or of the wrong kind.
// Whatever a handler throws becomes a script error in the calling script
// (the engine catches every exception); the handler itself need not catch.
#pragma once

#include "engine/nimboUI.h"

#include <memory>
#include <string>

typedef std::shared_ptr<const struScriptClassDef> ScriptClassPtr;

class CScriptClassBinder {
public:
    explicit CScriptClassBinder(const char* szName);

    CScriptClassBinder& Method(const char* szName, ScriptHandler fnHandler);
    CScriptClassBinder& Property(const char* szName, ScriptHandler fnGetter);
    CScriptClassBinder& Constant(const char* szName, int nValue);
    // Instances: `new Name(...)` runs fnConstruct; a null answer refuses.
    CScriptClassBinder& Constructor(std::function<void*(struScriptCall&)> fnConstruct,
                                    std::function<void(void*)> fnFinalize);
    // Instances that only native code makes (a handler answering
    // call.ReturnInstance): their finaliser, without a constructor.
    CScriptClassBinder& Finalizer(std::function<void(void*)> fnFinalize);
    CScriptClassBinder& InstanceMethod(const char* szName, ScriptHandler fnHandler);
    CScriptClassBinder& InstanceProperty(const char* szName, ScriptHandler fnGetter);
    CScriptClassBinder& Indexer(std::function<CScriptValue(void*, const CScriptValue&)> fnGetItem,
                                std::function<int(void*)> fnCount);

    // State the class keeps per VM ends with the VM (see struScriptClassDef).
    CScriptClassBinder& OnVMEnd(std::function<void(CScriptVM*)> fnVMEnd);

    ScriptClassPtr Build() const;

private:
    std::shared_ptr<struScriptClassDef> m_pDef;
};

// Defines the class on vm (again, when it was defined before). Answers 1, or
// 0 when vm is null or not the calling thread's (logged).
int BindScriptClass(HVM vm, const ScriptClassPtr& pClass);

// Registers the script class `name` on vm with no members (classes whose
// data is not offered yet). Answers 1.
int BindEmptyScriptClass(HVM vm, const char* name);

// Argument readers: argument i of the call, of the named kind. They throw
// CScriptError("<kind> expected as argument <i+1>") otherwise.
const CScriptValue& ScriptArg(const struScriptCall& call, size_t i);
int ScriptArgInt(const struScriptCall& call, size_t i);
double ScriptArgFloat(const struScriptCall& call, size_t i);
bool ScriptArgBool(const struScriptCall& call, size_t i);
std::wstring ScriptArgString(const struScriptCall& call, size_t i);
// Arrays and maps (a script object arrives as a map).
const CScriptValue& ScriptArgArray(const struScriptCall& call, size_t i);
const CScriptValue& ScriptArgMap(const struScriptCall& call, size_t i);
