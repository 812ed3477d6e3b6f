// CScriptVM: the script engine of one UI thread: one Duktape heap, one
// global environment per document (a Duktape thread with a global object of
// its own, kept referenced from the heap stash for the document's life),
// the native classes defined on it, and the conversions between script
// values and Duktape values. A document's global object inherits the
// heap's one set of built-ins (Object, Array, JSON ...) and of the defined
// classes, so those objects are shared by the documents of the thread: a
// page that changed one would change it for its neighbours, which the
// program's pages never do.
//
// Threading: a VM is made for a thread by the first engine window of that
// thread and is used only there; it is destroyed with that thread's last
// engine window. Duktape unwinds errors by longjmp, so every native function
// does its C++ work in an inner function that catches everything and answers
// a status, and raises the script error only in the outer frame.
#pragma once

#include "engine/nimboUI.h"

#include <duktape.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

class CDomDocument;

class CScriptVM {
public:
    // The VM of the calling thread, made on first use; counted per window.
    static CScriptVM* AcquireForThread();
    // Drops one window's count; the last one destroys the VM.
    void Release();

    DWORD GetThreadId() const { return m_dwThreadId; }
    uint64_t GetSerial() const { return m_nSerial; }
    bool IsOwnerThread() const { return GetCurrentThreadId() == m_dwThreadId; }

    // A new global environment for a document: the page API and every
    // defined class are installed in it. Answers its id (> 0), or 0.
    int CreateEnv(const std::shared_ptr<CDomDocument>& doc);
    void DestroyEnv(int nEnvId);
    std::shared_ptr<CDomDocument> GetEnvDocument(int nEnvId) const;

    // Runs script text; errors go to the debug output (NIMBO_E_SCRIPT).
    int Eval(int nEnvId, const std::wstring& strCode, const std::wstring& strFile, CScriptValue* pResult);
    // Calls a page-defined global function (see SciterCallScriptFunction).
    int CallPageFunction(int nEnvId, const char* szName, const CScriptValue* pArgv, int nArgc,
                         CScriptValue* pResult);
    // Calls a global function of the page API itself (no page-defined test).
    int CallInternal(int nEnvId, const char* szName, const CScriptValue* pArgv, int nArgc,
                     CScriptValue* pResult);

    int DefineClass(const std::shared_ptr<const struScriptClassDef>& pClass);
    bool HasClass(const std::string& strName) const;
    // The native functions' records (one per class member, whatever the
    // number of documents and instances); for the engine's own tests.
    size_t BoundRecordCount() const { return m_mapBound.size(); }
    // A script of this VM is running (a native call back into the host, or a
    // nested message loop under one, is inside it).
    bool IsRunningScript() const { return m_nRunDepth > 0; }
    // The bytes the heap holds now (its allocations, as the C heap sizes them).
    size_t HeapBytes() const { return m_nHeapBytes; }
    // A full collection that also shrinks objects, arrays and the string
    // table to what they hold: a page's load leaves them sized for its
    // peak. Runs only outside script calls.
    void Compact();
    // A full collection (cycles included) when scripts ran since the last.
    void CollectIfScriptsRan();
    bool ScriptsRanSinceCollect() const { return m_nRunsSinceCollect > 0; }

    // Value conversions on any context of this heap.
    void Push(duk_context* ctx, const CScriptValue& value, int nDepth = 0);
    CScriptValue Get(duk_context* ctx, duk_idx_t idx, int nDepth = 0);

    static CScriptVM* FromContext(duk_context* ctx);
    // The native pointer and class of a live instance at idx.
    static bool GetInstance(duk_context* ctx, duk_idx_t idx, void** ppNative,
                            const struScriptClassDef** ppClass);
    // The document environment a native function runs in.
    static int EnvIdOf(duk_context* ctx);
    static void DebugOutput(const std::wstring& strText);
    static void SetDebugOutput(PFN_NIMBO_DEBUG pfn);

private:
    struct struEnv {
        duk_context* ctx = nullptr;
        std::weak_ptr<CDomDocument> pDoc;
        std::set<std::string> setBuiltins; // names present before the page's scripts ran
    };
    struct struBoundMember {
        std::shared_ptr<const struScriptClassDef> pClass;
        int nKind;
        size_t nIndex;
    };
    typedef std::tuple<const struScriptClassDef*, int, size_t> BoundKey;

    CScriptVM();
    ~CScriptVM();
    duk_context* EnvContext(int nEnvId) const;
    void InstallClass(duk_context* ctx, const std::shared_ptr<const struScriptClassDef>& pClass);
    struBoundMember* BoundRecord(const std::shared_ptr<const struScriptClassDef>& pClass, int nKind,
                                 size_t nIndex);
    void PushBoundFunction(duk_context* ctx, const std::shared_ptr<const struScriptClassDef>& pClass,
                           int nKind, size_t nIndex, duk_idx_t nArgs);
    void InstallInstanceSupport(duk_context* ctx, duk_idx_t cls,
                                const std::shared_ptr<const struScriptClassDef>& pClass);
    static void MakeInstance(duk_context* ctx, duk_idx_t idx, const std::string& strClass, void* pNative);
    static void PushNewInstance(duk_context* ctx, const struScriptClassDef& def, void* pNative);
    int PushReturnedInstance(duk_context* ctx, const struScriptCall& call);
    void RecordGlobals(struEnv& env);
    // Calls the function below its nArgs arguments on ctx, counted as a
    // script run (IsRunningScript, CollectIfScriptsRan).
    duk_int_t RunScript(duk_context* ctx, duk_idx_t nArgs);
    int CallGlobal(int nEnvId, const char* szName, const CScriptValue* pArgv, int nArgc,
                   CScriptValue* pResult, bool bPageOnly);
    static duk_ret_t Trampoline(duk_context* ctx);
    static int TrampolineInner(duk_context* ctx, char* szError, size_t nSize);
    static void ReportError(duk_context* ctx, const std::wstring& strWhere);
    static void FatalHandler(void* udata, const char* szMsg);
    // The heap's allocator: the C heap's, counting what it holds.
    static void* CountedAlloc(void* udata, duk_size_t nSize);
    static void* CountedRealloc(void* udata, void* ptr, duk_size_t nSize);
    static void CountedFree(void* udata, void* ptr);

    duk_context* m_pHeap = nullptr;
    size_t m_nHeapBytes = 0;
    DWORD m_dwThreadId;
    uint64_t m_nSerial;
    int m_nRefs = 0;
    int m_nRunDepth = 0;
    unsigned m_nRunsSinceCollect = 0;
    int m_nNextEnv = 1;
    uint32_t m_nNextHandle = 1;
    std::map<int, struEnv> m_mapEnvs;
    std::vector<std::shared_ptr<const struScriptClassDef>> m_vecClasses;
    std::map<BoundKey, std::unique_ptr<struBoundMember>> m_mapBound;
};
