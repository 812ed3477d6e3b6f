// The description of a native class that pages' scripts see. The engine turns
// one into a global object of every document of a VM: methods and read-only
// properties backed by native handlers, integer constants, and optionally
// instances with a native pointer, a finaliser, an indexer and iteration over
// integer positions. Instances are made by `new` (the constructor) or by a
// native handler that answers one (a factory such as "DB.open").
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

    // A handler answers a new instance of a class defined on the same VM by
    // returning ReturnInstance(name, native). The instance owns the native
    // pointer from then on: its class's finaliser runs when the script
    // engine collects it, and at once when the instance cannot be made.
    CScriptValue ReturnInstance(const std::string& strClass, void* pNativeOfInstance) {
        strNewClass = strClass;
        pNewNative = pNativeOfInstance;
        return CScriptValue();
    }
    std::string strNewClass;
    void* pNewNative = nullptr;
};

// Thrown by handlers (any std::exception works the same way). A method whose
// failure has an answer as well (a result code) gives it as the second
// argument: the script's error object carries it as `result`.
class CScriptError : public std::runtime_error {
public:
    explicit CScriptError(const std::string& strMessage) : std::runtime_error(strMessage) {}
    CScriptError(const std::string& strMessage, const CScriptValue& answer)
        : std::runtime_error(strMessage), m_answer(answer), m_bHasAnswer(true) {}
    bool HasAnswer() const { return m_bHasAnswer; }
    const CScriptValue& Answer() const { return m_answer; }

private:
    CScriptValue m_answer;
    bool m_bHasAnswer = false;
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
    // Called on the VM's thread when a VM this class is defined on ends
    // (after its last instance was finalised): for state the class keeps
    // per VM outside its instances, such as a lock a page took.
    std::function<void(CScriptVM* pVM)> fnVMEnd;

    // Whether scripts see instances of the class (made by `new` or by a
    // handler's ReturnInstance).
    bool HasInstances() const {
        return fnConstruct || fnFinalize || fnGetItem || fnCount || !vecInstanceMethods.empty() ||
               !vecInstanceProperties.empty();
    }
};
