// The description of a native class that pages' scripts see. The engine turns
// one into a global object of every document of a VM: methods and read-only
// properties backed by native handlers, integer constants, and optionally
// instances made by `new` with a native pointer, a finaliser, an indexer and
// iteration over integer positions.
//
// Handlers are plain C++: they read their arguments from the call record and
// answer a value, or throw to raise a script error in the calling script
// (the exception's text becomes the error message). The engine catches every
// exception; none crosses the script engine.
#pragma once

#include "engine/ScriptValue.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

class CScriptVM;

// One native call: the VM, the instance's native pointer (null for calls on
// the class itself) and the arguments.
struct struScriptCall {
    CScriptVM* pVM = nullptr;
    void* pNative = nullptr;
    std::vector<CScriptValue> vecArgs;
};

// Thrown by handlers (any std::exception works the same way).
class CScriptError : public std::runtime_error {
public:
    explicit CScriptError(const std::string& strMessage) : std::runtime_error(strMessage) {}
};

typedef std::function<CScriptValue(struScriptCall&)> ScriptHandler;

struct struScriptMethod {
    std::string strName;
    ScriptHandler fnHandler;
};

struct struScriptProperty {
    std::string strName;
    ScriptHandler fnGetter; // read-only: there is no setter
};

struct struScriptConstant {
    std::string strName;
    int nValue;
};

struct struScriptClassDef {
    std::string strName;
    std::vector<struScriptMethod> vecMethods;      // on the class object
    std::vector<struScriptProperty> vecProperties; // on the class object
    std::vector<struScriptConstant> vecConstants;
    // Instances (all optional). The constructor answers the native pointer;
    // null or a throw refuses the instance.
    std::function<void*(struScriptCall&)> fnConstruct;
    std::function<void(void*)> fnFinalize;
    std::vector<struScriptMethod> vecInstanceMethods;
    std::vector<struScriptProperty> vecInstanceProperties;
    // Indexer: obj[key] for keys that are not members; the key is an int or a string.
    std::function<CScriptValue(void* pNative, const CScriptValue& key)> fnGetItem;
    // Iteration: for (var i in obj) walks 0 .. count-1.
    std::function<int(void* pNative)> fnCount;
};
