// CScriptVM; see ScriptVM.h.
#include "engine/ScriptVM.h"

#include "engine/DomDocument.h"
#include "engine/PageApi.h"
#include "engine/TextCodec.h"

#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

enum { KIND_METHOD, KIND_GETTER, KIND_INSTANCE_METHOD, KIND_INSTANCE_GETTER, KIND_CONSTRUCT, KIND_FINALIZE };

const char kHiddenMember[] = "\xFF"
                             "member";
const char kHiddenNative[] = "\xFF"
                             "native";
const char kHiddenClass[] = "\xFF"
                            "class";
const char kHiddenEnv[] = "\xFF"
                          "env";
const char kHiddenHandle[] = "\xFF"
                             "handle";
const int kMaxDepth = 32;
// TrampolineInner's answer when it left an error object to throw on the stack.
const int kThrowTop = -2;

std::mutex g_mutexVMs;
std::map<DWORD, CScriptVM*> g_mapVMs;
std::atomic<uint64_t> g_nNextVMSerial{1};
std::atomic<PFN_NIMBO_DEBUG> g_pfnDebug{nullptr};

bool IsIdentifier(const char* sz) {
    if (!sz || !*sz)
        return false;
    for (const char* p = sz; *p; ++p) {
        char c = *p;
        bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
        if (!alpha && !(p != sz && c >= '0' && c <= '9'))
            return false;
    }
    return true;
}

} // namespace

CScriptVM::CScriptVM() : m_dwThreadId(GetCurrentThreadId()), m_nSerial(g_nNextVMSerial++) {
    m_pHeap = duk_create_heap(&CScriptVM::CountedAlloc, &CScriptVM::CountedRealloc, &CScriptVM::CountedFree,
                              this, &CScriptVM::FatalHandler);
    duk_push_heap_stash(m_pHeap);
    duk_push_object(m_pHeap);
    duk_put_prop_string(m_pHeap, -2, "envs");
    duk_push_object(m_pHeap);
    duk_put_prop_string(m_pHeap, -2, "handles");
    duk_pop(m_pHeap);
    CPageApi::InstallShared(m_pHeap);
}

CScriptVM::~CScriptVM() {
    // Destroying the heap runs the finalisers of every instance still alive.
    if (m_pHeap)
        duk_destroy_heap(m_pHeap);
    for (const auto& pClass : m_vecClasses) {
        if (!pClass->fnVMEnd)
            continue;
        try {
            pClass->fnVMEnd(this);
        } catch (...) {
            DebugOutput(CTextCodec::FromAscii(pClass->strName.c_str()) + L": failure at the end of its VM");
        }
    }
}

void* CScriptVM::CountedAlloc(void* udata, duk_size_t nSize) {
    void* p = malloc(nSize);
    if (p)
        static_cast<CScriptVM*>(udata)->m_nHeapBytes += _msize(p);
    return p;
}

// Duktape's contract: a size of 0 frees (and answers null); a failed
// reallocation leaves the block as it was.
void* CScriptVM::CountedRealloc(void* udata, void* ptr, duk_size_t nSize) {
    if (!ptr)
        return CountedAlloc(udata, nSize);
    size_t& nBytes = static_cast<CScriptVM*>(udata)->m_nHeapBytes;
    size_t nOld = _msize(ptr);
    if (nSize == 0) {
        nBytes -= nOld;
        free(ptr);
        return nullptr;
    }
    void* p = realloc(ptr, nSize);
    if (p)
        nBytes = nBytes - nOld + _msize(p);
    return p;
}

void CScriptVM::CountedFree(void* udata, void* ptr) {
    if (!ptr)
        return;
    static_cast<CScriptVM*>(udata)->m_nHeapBytes -= _msize(ptr);
    free(ptr);
}

void CScriptVM::Compact() {
    duk_gc(m_pHeap, DUK_GC_COMPACT);
    m_nRunsSinceCollect = 0;
}

void CScriptVM::CollectIfScriptsRan() {
    if (m_nRunsSinceCollect == 0 || m_nRunDepth > 0)
        return;
    m_nRunsSinceCollect = 0;
    duk_gc(m_pHeap, 0);
}

CScriptVM* CScriptVM::AcquireForThread() {
    std::lock_guard<std::mutex> lock(g_mutexVMs);
    CScriptVM*& vm = g_mapVMs[GetCurrentThreadId()];
    if (!vm)
        vm = new CScriptVM();
    ++vm->m_nRefs;
    return vm;
}

void CScriptVM::Release() {
    {
        std::lock_guard<std::mutex> lock(g_mutexVMs);
        if (--m_nRefs > 0)
            return;
        g_mapVMs.erase(m_dwThreadId);
    }
    delete this;
}

void CScriptVM::FatalHandler(void*, const char* szMsg) {
    DebugOutput(L"script engine fatal error: " + CTextCodec::FromCesu8(szMsg));
    abort();
}

CScriptVM* CScriptVM::FromContext(duk_context* ctx) {
    duk_memory_functions funcs;
    duk_get_memory_functions(ctx, &funcs);
    return static_cast<CScriptVM*>(funcs.udata);
}

int CScriptVM::EnvIdOf(duk_context* ctx) {
    duk_push_global_object(ctx);
    duk_get_prop_string(ctx, -1, kHiddenEnv);
    int id = duk_get_int_default(ctx, -1, 0);
    duk_pop_2(ctx);
    return id;
}

void CScriptVM::SetDebugOutput(PFN_NIMBO_DEBUG pfn) {
    g_pfnDebug = pfn;
}

void CScriptVM::DebugOutput(const std::wstring& strText) {
    PFN_NIMBO_DEBUG pfn = g_pfnDebug.load();
    if (pfn)
        pfn(strText.c_str());
    else
        OutputDebugStringW(strText.c_str());
}

duk_context* CScriptVM::EnvContext(int nEnvId) const {
    auto it = m_mapEnvs.find(nEnvId);
    return it == m_mapEnvs.end() ? nullptr : it->second.ctx;
}

std::shared_ptr<CDomDocument> CScriptVM::GetEnvDocument(int nEnvId) const {
    auto it = m_mapEnvs.find(nEnvId);
    return it == m_mapEnvs.end() ? nullptr : it->second.pDoc.lock();
}

void CScriptVM::RecordGlobals(struEnv& env) {
    static const char* const kStandard[] = {"eval",
                                            "parseInt",
                                            "parseFloat",
                                            "isNaN",
                                            "isFinite",
                                            "decodeURI",
                                            "encodeURI",
                                            "decodeURIComponent",
                                            "encodeURIComponent",
                                            "escape",
                                            "unescape",
                                            "print",
                                            "alert",
                                            "Object",
                                            "Function",
                                            "Array",
                                            "String",
                                            "Boolean",
                                            "Number",
                                            "Date",
                                            "RegExp",
                                            "Error",
                                            "Math",
                                            "JSON",
                                            "Proxy",
                                            "Reflect",
                                            "Duktape",
                                            "Symbol",
                                            "Promise"};
    for (const char* name : kStandard)
        env.setBuiltins.insert(name);
    // The document's global object, then the built-ins it inherits.
    duk_context* ctx = env.ctx;
    duk_push_global_object(ctx);
    duk_enum(ctx, -1, DUK_ENUM_INCLUDE_NONENUMERABLE);
    while (duk_next(ctx, -1, 0)) {
        const char* key = duk_get_string(ctx, -1);
        if (key)
            env.setBuiltins.insert(key);
        duk_pop(ctx);
    }
    duk_pop_2(ctx);
}

int CScriptVM::CreateEnv(const std::shared_ptr<CDomDocument>& doc) {
    int id = m_nNextEnv++;
    duk_push_heap_stash(m_pHeap);
    duk_get_prop_string(m_pHeap, -1, "envs");
    // The document's own global object inherits the heap's built-ins and
    // the defined classes (a copy of them per document would cost about
    // 90 KB each, and the program's classes as much again).
    duk_push_thread(m_pHeap);
    duk_context* ctx = duk_get_context(m_pHeap, -1);
    duk_push_object(ctx);
    duk_push_global_object(ctx);
    duk_set_prototype(ctx, -2);
    duk_set_global_object(ctx);
    duk_put_prop_index(m_pHeap, -2, static_cast<duk_uarridx_t>(id));
    duk_pop_2(m_pHeap);

    struEnv& env = m_mapEnvs[id];
    env.ctx = ctx;
    env.pDoc = doc;
    duk_push_global_object(ctx);
    duk_push_int(ctx, id);
    duk_put_prop_string(ctx, -2, kHiddenEnv);
    duk_pop(ctx);
    CPageApi::Install(ctx);
    RecordGlobals(env);
    return id;
}

void CScriptVM::DestroyEnv(int nEnvId) {
    if (!m_mapEnvs.erase(nEnvId))
        return;
    duk_push_heap_stash(m_pHeap);
    duk_get_prop_string(m_pHeap, -1, "envs");
    duk_del_prop_index(m_pHeap, -1, static_cast<duk_uarridx_t>(nEnvId));
    duk_pop_2(m_pHeap);
    duk_gc(m_pHeap, 0);
}

void CScriptVM::ReportError(duk_context* ctx, const std::wstring& strWhere) {
    std::wstring text;
    if (duk_is_error(ctx, -1)) {
        duk_get_prop_string(ctx, -1, "stack");
        text = CTextCodec::FromCesu8(duk_safe_to_string(ctx, -1));
        duk_pop(ctx);
    } else {
        text = CTextCodec::FromCesu8(duk_safe_to_string(ctx, -1));
    }
    DebugOutput(L"script error in " + strWhere + L": " + text);
}

int CScriptVM::Eval(int nEnvId, const std::wstring& strCode, const std::wstring& strFile,
                    CScriptValue* pResult) {
    duk_context* ctx = EnvContext(nEnvId);
    if (!ctx)
        return NIMBO_E_NOT_FOUND;
    std::string code = CTextCodec::ToCesu8(strCode);
    std::string file = CTextCodec::ToCesu8(strFile);
    duk_push_string(ctx, file.c_str());
    if (duk_pcompile_lstring_filename(ctx, 0, code.data(), code.size()) != 0) {
        ReportError(ctx, strFile);
        duk_pop(ctx);
        return NIMBO_E_SCRIPT;
    }
    if (RunScript(ctx, 0) != DUK_EXEC_SUCCESS) {
        ReportError(ctx, strFile);
        duk_pop(ctx);
        return NIMBO_E_SCRIPT;
    }
    if (pResult)
        *pResult = Get(ctx, -1);
    duk_pop(ctx);
    return NIMBO_OK;
}

duk_int_t CScriptVM::RunScript(duk_context* ctx, duk_idx_t nArgs) {
    ++m_nRunDepth;
    ++m_nRunsSinceCollect;
    duk_int_t rc = duk_pcall(ctx, nArgs);
    --m_nRunDepth;
    return rc;
}

int CScriptVM::CallGlobal(int nEnvId, const char* szName, const CScriptValue* pArgv, int nArgc,
                          CScriptValue* pResult, bool bPageOnly) {
    if (pResult)
        *pResult = CScriptValue();
    auto it = m_mapEnvs.find(nEnvId);
    if (it == m_mapEnvs.end())
        return NIMBO_E_NOT_FOUND;
    if (!IsIdentifier(szName))
        return NIMBO_E_REFUSED;
    if (bPageOnly && it->second.setBuiltins.count(szName))
        return NIMBO_E_REFUSED;
    duk_context* ctx = it->second.ctx;
    duk_push_global_object(ctx);
    bool own = duk_has_prop_string(ctx, -1, szName) != 0;
    duk_pop(ctx);
    if (!own)
        return NIMBO_E_NOT_FOUND;
    duk_get_global_string(ctx, szName);
    if (!duk_is_function(ctx, -1)) {
        duk_pop(ctx);
        return bPageOnly ? NIMBO_E_REFUSED : NIMBO_E_NOT_FOUND;
    }
    for (int i = 0; i < nArgc; ++i)
        Push(ctx, pArgv[i]);
    if (RunScript(ctx, nArgc) != DUK_EXEC_SUCCESS) {
        ReportError(ctx, CTextCodec::FromAscii(szName));
        duk_pop(ctx);
        return NIMBO_E_SCRIPT;
    }
    if (pResult)
        *pResult = Get(ctx, -1);
    duk_pop(ctx);
    return NIMBO_OK;
}

int CScriptVM::CallPageFunction(int nEnvId, const char* szName, const CScriptValue* pArgv, int nArgc,
                                CScriptValue* pResult) {
    return CallGlobal(nEnvId, szName, pArgv, nArgc, pResult, true);
}

int CScriptVM::CallInternal(int nEnvId, const char* szName, const CScriptValue* pArgv, int nArgc,
                            CScriptValue* pResult) {
    return CallGlobal(nEnvId, szName, pArgv, nArgc, pResult, false);
}

// --- native classes ---------------------------------------------------------

int CScriptVM::DefineClass(const std::shared_ptr<const struScriptClassDef>& pClass) {
    if (!pClass || !IsIdentifier(pClass->strName.c_str()))
        return NIMBO_E_FAIL;
    bool replaced = false;
    for (auto& existing : m_vecClasses)
        if (existing->strName == pClass->strName) {
            existing = pClass;
            replaced = true;
        }
    if (!replaced)
        m_vecClasses.push_back(pClass);
    // Once, on the built-ins every document's global object inherits.
    InstallClass(m_pHeap, pClass);
    for (auto& entry : m_mapEnvs)
        entry.second.setBuiltins.insert(pClass->strName);
    return NIMBO_OK;
}

bool CScriptVM::HasClass(const std::string& strName) const {
    for (const auto& pClass : m_vecClasses)
        if (pClass->strName == strName)
            return true;
    return false;
}

// One record per class member, shared by every document and instance, so
// that making instances or documents never adds records.
CScriptVM::struBoundMember* CScriptVM::BoundRecord(const std::shared_ptr<const struScriptClassDef>& pClass,
                                                   int nKind, size_t nIndex) {
    std::unique_ptr<struBoundMember>& slot = m_mapBound[BoundKey(pClass.get(), nKind, nIndex)];
    if (!slot)
        slot.reset(new struBoundMember{pClass, nKind, nIndex});
    return slot.get();
}

void CScriptVM::PushBoundFunction(duk_context* ctx, const std::shared_ptr<const struScriptClassDef>& pClass,
                                  int nKind, size_t nIndex, duk_idx_t nArgs) {
    struBoundMember* bound = BoundRecord(pClass, nKind, nIndex);
    duk_push_c_function(ctx, &CScriptVM::Trampoline, nArgs);
    duk_push_pointer(ctx, bound);
    duk_put_prop_string(ctx, -2, kHiddenMember);
}

namespace {

std::string HiddenGlobal(const char* szWhat, const std::string& strClass) {
    return std::string("\xFF") + szWhat + ":" + strClass;
}

} // namespace

// The instances' prototype (also the class object's "prototype") and the one
// finaliser function of the class in this document, kept under hidden global
// names so that a page replacing the class's global cannot change what
// native code makes.
void CScriptVM::InstallInstanceSupport(duk_context* ctx, duk_idx_t cls,
                                       const std::shared_ptr<const struScriptClassDef>& pClass) {
    const struScriptClassDef& def = *pClass;
    duk_push_object(ctx);
    for (size_t i = 0; i < def.vecInstanceMethods.size(); ++i) {
        PushBoundFunction(ctx, pClass, KIND_INSTANCE_METHOD, i, DUK_VARARGS);
        duk_put_prop_string(ctx, -2, def.vecInstanceMethods[i].strName.c_str());
    }
    for (size_t i = 0; i < def.vecInstanceProperties.size(); ++i) {
        duk_push_string(ctx, def.vecInstanceProperties[i].strName.c_str());
        PushBoundFunction(ctx, pClass, KIND_INSTANCE_GETTER, i, 0);
        duk_def_prop(ctx, -3, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_FORCE);
    }
    duk_dup_top(ctx);
    duk_put_global_string(ctx, HiddenGlobal("proto", def.strName).c_str());
    duk_put_prop_string(ctx, cls, "prototype");
    PushBoundFunction(ctx, pClass, KIND_FINALIZE, 0, 1);
    duk_put_global_string(ctx, HiddenGlobal("final", def.strName).c_str());
}

void CScriptVM::InstallClass(duk_context* ctx, const std::shared_ptr<const struScriptClassDef>& pClass) {
    const struScriptClassDef& def = *pClass;
    if (def.fnConstruct)
        PushBoundFunction(ctx, pClass, KIND_CONSTRUCT, 0, DUK_VARARGS);
    else
        duk_push_object(ctx);
    duk_idx_t cls = duk_get_top_index(ctx);
    for (size_t i = 0; i < def.vecMethods.size(); ++i) {
        PushBoundFunction(ctx, pClass, KIND_METHOD, i, DUK_VARARGS);
        duk_put_prop_string(ctx, cls, def.vecMethods[i].strName.c_str());
    }
    for (size_t i = 0; i < def.vecProperties.size(); ++i) {
        duk_push_string(ctx, def.vecProperties[i].strName.c_str());
        PushBoundFunction(ctx, pClass, KIND_GETTER, i, 0);
        duk_def_prop(ctx, cls, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_SET_ENUMERABLE | DUK_DEFPROP_FORCE);
    }
    for (const struScriptConstant& constant : def.vecConstants) {
        duk_push_string(ctx, constant.strName.c_str());
        duk_push_int(ctx, constant.nValue);
        duk_def_prop(ctx, cls,
                     DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_CLEAR_WRITABLE | DUK_DEFPROP_SET_ENUMERABLE |
                         DUK_DEFPROP_FORCE);
    }
    if (def.HasInstances())
        InstallInstanceSupport(ctx, cls, pClass);
    duk_put_global_string(ctx, def.strName.c_str());
}

// Turns the object at idx into a live instance of the class: its native
// pointer, its class and the shared finaliser; an indexed class's instance is
// then replaced at idx by its indexing proxy.
void CScriptVM::MakeInstance(duk_context* ctx, duk_idx_t idx, const std::string& strClass, void* pNative) {
    idx = duk_normalize_index(ctx, idx);
    duk_get_global_string(ctx, HiddenGlobal("final", strClass).c_str());
    duk_get_prop_string(ctx, -1, kHiddenMember);
    struBoundMember* pFinal = static_cast<struBoundMember*>(duk_get_pointer(ctx, -1));
    duk_pop(ctx);
    duk_set_finalizer(ctx, idx);
    duk_push_pointer(ctx, pNative);
    duk_put_prop_string(ctx, idx, kHiddenNative);
    duk_push_pointer(ctx, pFinal);
    duk_put_prop_string(ctx, idx, kHiddenClass);
    if (pFinal && (pFinal->pClass->fnGetItem || pFinal->pClass->fnCount)) {
        duk_get_global_string(ctx, "__nimboIndexed");
        duk_dup(ctx, idx);
        duk_call(ctx, 1);
        duk_replace(ctx, idx);
    }
}

// A factory's answer: a new object with the class's prototype.
void CScriptVM::PushNewInstance(duk_context* ctx, const struScriptClassDef& def, void* pNative) {
    duk_push_object(ctx);
    duk_get_global_string(ctx, HiddenGlobal("proto", def.strName).c_str());
    duk_set_prototype(ctx, -2);
    MakeInstance(ctx, -1, def.strName, pNative);
}

duk_ret_t CScriptVM::Trampoline(duk_context* ctx) {
    char szError[512];
    szError[0] = 0;
    int result = TrampolineInner(ctx, szError, sizeof szError);
    if (result == kThrowTop)
        return duk_throw(ctx);
    if (result < 0)
        return duk_error(ctx, DUK_ERR_ERROR, "%s", szError);
    return result;
}

int CScriptVM::TrampolineInner(duk_context* ctx, char* szError, size_t nSize) {
    try {
        CScriptVM* vm = FromContext(ctx);
        duk_push_current_function(ctx);
        duk_get_prop_string(ctx, -1, kHiddenMember);
        struBoundMember* bound = static_cast<struBoundMember*>(duk_get_pointer(ctx, -1));
        duk_pop_2(ctx);
        if (!bound)
            throw CScriptError("unbound native function");
        const struScriptClassDef& def = *bound->pClass;
        struScriptCall call;
        call.pVM = vm;
        if (bound->nKind == KIND_FINALIZE) {
            duk_get_prop_string(ctx, 0, kHiddenNative);
            void* native = duk_get_pointer(ctx, -1);
            duk_pop(ctx);
            duk_push_pointer(ctx, nullptr);
            duk_put_prop_string(ctx, 0, kHiddenNative);
            if (native && def.fnFinalize)
                def.fnFinalize(native);
            return 0;
        }
        if (bound->nKind == KIND_INSTANCE_METHOD || bound->nKind == KIND_INSTANCE_GETTER) {
            duk_push_this(ctx);
            duk_get_prop_string(ctx, -1, kHiddenNative);
            call.pNative = duk_get_pointer(ctx, -1);
            duk_pop_2(ctx);
            if (!call.pNative)
                throw CScriptError(def.strName + ": not a live instance");
        }
        duk_idx_t top = duk_get_top(ctx);
        for (duk_idx_t i = 0; i < top; ++i)
            call.vecArgs.push_back(vm->Get(ctx, i));
        if (bound->nKind == KIND_CONSTRUCT) {
            if (!duk_is_constructor_call(ctx))
                throw CScriptError(def.strName + ": use new");
            void* native = def.fnConstruct(call);
            if (!native)
                throw CScriptError(def.strName + ": cannot create the instance");
            duk_push_this(ctx);
            MakeInstance(ctx, -1, def.strName, native);
            return 1;
        }
        CScriptValue result;
        switch (bound->nKind) {
        case KIND_METHOD:
            result = def.vecMethods[bound->nIndex].fnHandler(call);
            break;
        case KIND_GETTER:
            result = def.vecProperties[bound->nIndex].fnGetter(call);
            break;
        case KIND_INSTANCE_METHOD:
            result = def.vecInstanceMethods[bound->nIndex].fnHandler(call);
            break;
        case KIND_INSTANCE_GETTER:
            result = def.vecInstanceProperties[bound->nIndex].fnGetter(call);
            break;
        default:
            break;
        }
        if (call.pNewNative)
            return vm->PushReturnedInstance(ctx, call);
        vm->Push(ctx, result);
        return 1;
    } catch (const CScriptError& e) {
        if (e.HasAnswer()) {
            duk_push_error_object(ctx, DUK_ERR_ERROR, "%s", e.what());
            FromContext(ctx)->Push(ctx, e.Answer());
            duk_put_prop_string(ctx, -2, "result");
            return kThrowTop;
        }
        snprintf(szError, nSize, "%s", e.what());
    } catch (const std::exception& e) {
        snprintf(szError, nSize, "%s", e.what());
    } catch (...) {
        snprintf(szError, nSize, "native handler failed");
    }
    return -1;
}

// The instance a handler answered with ReturnInstance; a class that is not
// defined here or has no instances gets its native pointer back at once.
int CScriptVM::PushReturnedInstance(duk_context* ctx, const struScriptCall& call) {
    for (const auto& pClass : m_vecClasses) {
        if (pClass->strName != call.strNewClass)
            continue;
        if (!pClass->HasInstances()) {
            if (pClass->fnFinalize)
                pClass->fnFinalize(call.pNewNative);
            break;
        }
        PushNewInstance(ctx, *pClass, call.pNewNative);
        return 1;
    }
    throw CScriptError(call.strNewClass + ": no instances of this class can be made");
}

bool CScriptVM::GetInstance(duk_context* ctx, duk_idx_t idx, void** ppNative,
                            const struScriptClassDef** ppClass) {
    if (!duk_is_object(ctx, idx))
        return false;
    duk_get_prop_string(ctx, idx, kHiddenNative);
    *ppNative = duk_get_pointer(ctx, -1);
    duk_pop(ctx);
    duk_get_prop_string(ctx, idx, kHiddenClass);
    struBoundMember* bound = static_cast<struBoundMember*>(duk_get_pointer(ctx, -1));
    duk_pop(ctx);
    if (!*ppNative || !bound)
        return false;
    *ppClass = bound->pClass.get();
    return true;
}

// --- values -------------------------------------------------------------

void CScriptVM::Push(duk_context* ctx, const CScriptValue& value, int nDepth) {
    if (nDepth > kMaxDepth) {
        duk_push_undefined(ctx);
        return;
    }
    switch (value.GetType()) {
    case CScriptValue::T_UNDEFINED:
        duk_push_undefined(ctx);
        break;
    case CScriptValue::T_NULL:
        duk_push_null(ctx);
        break;
    case CScriptValue::T_BOOL:
        duk_push_boolean(ctx, value.GetBool());
        break;
    case CScriptValue::T_INT:
        duk_push_int(ctx, value.GetInt());
        break;
    case CScriptValue::T_FLOAT:
        duk_push_number(ctx, value.GetFloat());
        break;
    case CScriptValue::T_STRING:
    case CScriptValue::T_SYMBOL: {
        std::string text = CTextCodec::ToCesu8(value.GetString());
        duk_push_lstring(ctx, text.data(), text.size());
        break;
    }
    case CScriptValue::T_BYTES: {
        const std::string& bytes = value.GetBytes();
        void* buffer = duk_push_fixed_buffer(ctx, bytes.size());
        if (!bytes.empty())
            memcpy(buffer, bytes.data(), bytes.size());
        break;
    }
    case CScriptValue::T_ARRAY: {
        duk_idx_t arr = duk_push_array(ctx);
        for (int i = 0; i < value.Length(); ++i) {
            Push(ctx, value.GetItem(i), nDepth + 1);
            duk_put_prop_index(ctx, arr, static_cast<duk_uarridx_t>(i));
        }
        break;
    }
    case CScriptValue::T_MAP: {
        duk_idx_t obj = duk_push_object(ctx);
        for (int i = 0; i < value.Length(); ++i) {
            std::string key = CTextCodec::ToCesu8(value.GetKey(i));
            Push(ctx, value.GetItem(i), nDepth + 1);
            duk_put_prop_lstring(ctx, obj, key.data(), key.size());
        }
        break;
    }
    case CScriptValue::T_FUNCTION:
    case CScriptValue::T_OBJECT:
        if (value.GetHandleVM() != m_nSerial) {
            duk_push_undefined(ctx);
            break;
        }
        duk_push_heap_stash(ctx);
        duk_get_prop_string(ctx, -1, "handles");
        duk_get_prop_index(ctx, -1, value.GetHandleId());
        duk_replace(ctx, -3);
        duk_pop(ctx);
        break;
    }
}

CScriptValue CScriptVM::Get(duk_context* ctx, duk_idx_t idx, int nDepth) {
    idx = duk_normalize_index(ctx, idx);
    if (nDepth > kMaxDepth)
        return CScriptValue();
    switch (duk_get_type(ctx, idx)) {
    case DUK_TYPE_NULL:
        return CScriptValue::MakeNull();
    case DUK_TYPE_BOOLEAN:
        return CScriptValue(duk_get_boolean(ctx, idx) != 0);
    case DUK_TYPE_NUMBER: {
        double d = duk_get_number(ctx, idx);
        if (d >= -2147483648.0 && d <= 2147483647.0 && static_cast<double>(static_cast<int>(d)) == d)
            return CScriptValue(static_cast<int>(d));
        return CScriptValue(d);
    }
    case DUK_TYPE_STRING: {
        duk_size_t len = 0;
        const char* text = duk_get_lstring(ctx, idx, &len);
        return CScriptValue(CTextCodec::FromCesu8(text, len));
    }
    case DUK_TYPE_BUFFER: {
        duk_size_t len = 0;
        void* data = duk_get_buffer_data(ctx, idx, &len);
        return CScriptValue::MakeBytes(data, len);
    }
    case DUK_TYPE_OBJECT:
        break;
    default:
        return CScriptValue();
    }
    if (duk_is_buffer_data(ctx, idx)) {
        duk_size_t len = 0;
        void* data = duk_get_buffer_data(ctx, idx, &len);
        return CScriptValue::MakeBytes(data, len);
    }
    if (duk_is_array(ctx, idx)) {
        CScriptValue array = CScriptValue::MakeArray();
        duk_size_t len = duk_get_length(ctx, idx);
        for (duk_size_t i = 0; i < len; ++i) {
            duk_get_prop_index(ctx, idx, static_cast<duk_uarridx_t>(i));
            array.Append(Get(ctx, -1, nDepth + 1));
            duk_pop(ctx);
        }
        return array;
    }
    bool special = duk_is_function(ctx, idx) || duk_has_prop_string(ctx, idx, kHiddenNative) ||
                   duk_has_prop_string(ctx, idx, "__s");
    if (special) {
        // A reference the native side may hand back to this VM.
        uint32_t id = m_nNextHandle++;
        duk_push_heap_stash(ctx);
        duk_get_prop_string(ctx, -1, "handles");
        duk_dup(ctx, idx);
        duk_put_prop_index(ctx, -2, id);
        duk_pop_2(ctx);
        return CScriptValue::MakeHandle(
            duk_is_function(ctx, idx) ? CScriptValue::T_FUNCTION : CScriptValue::T_OBJECT, m_nSerial, id);
    }
    CScriptValue map = CScriptValue::MakeMap();
    duk_enum(ctx, idx, DUK_ENUM_OWN_PROPERTIES_ONLY);
    while (duk_next(ctx, -1, 1)) {
        duk_size_t len = 0;
        const char* key = duk_get_lstring(ctx, -2, &len);
        if (key)
            map.SetItem(CTextCodec::FromCesu8(key, len), Get(ctx, -1, nDepth + 1));
        duk_pop_2(ctx);
    }
    duk_pop(ctx);
    return map;
}
