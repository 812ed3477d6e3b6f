// The engine's entry points; see nimboUI.h. Every call that touches a
// document checks that it runs on the document's thread first.
#include "engine/nimboUI.h"

#include "engine/DomDocument.h"
#include "engine/DomElement.h"
#include "engine/DomMutation.h"
#include "engine/ElementSelector.h"
#include "engine/EngineClock.h"
#include "engine/EngineWindow.h"
#include "engine/ScriptVM.h"
#include "engine/TextCodec.h"

namespace {

CEngineWindow* OwnEngine(HWND hWnd) {
    if (!hWnd || GetWindowThreadProcessId(hWnd, nullptr) != GetCurrentThreadId())
        return nullptr;
    return CEngineWindow::FromHwnd(hWnd);
}

// The element's document when the caller may use it: the result tells why not.
int UsableDocument(const HELEMENT& he, std::shared_ptr<CDomDocument>& doc) {
    if (!he)
        return NIMBO_E_NOT_FOUND;
    doc = he->GetDocument();
    if (!doc || !doc->m_nEnvId || !doc->m_pVM)
        return NIMBO_E_NOT_FOUND;
    if (doc->m_dwThreadId != GetCurrentThreadId())
        return NIMBO_E_WRONG_THREAD;
    return NIMBO_OK;
}

void BeginChanges(const std::shared_ptr<CDomDocument>& doc) {
    if (CEngineWindow* engine = CEngineWindow::FromHwnd(doc->m_hWnd))
        engine->BeginChanges();
}

// The call's rebuilt boxes settle before it answers: the caller sees the
// paint it asked for, or none.
int EndChanges(const std::shared_ptr<CDomDocument>& doc, int nResult) {
    if (CEngineWindow* engine = CEngineWindow::FromHwnd(doc->m_hWnd))
        engine->SettleRebuilds();
    return nResult;
}

bool OwnElement(const HELEMENT& he) {
    if (!he)
        return false;
    std::shared_ptr<CDomDocument> doc = he->GetDocument();
    return doc && doc->m_dwThreadId == GetCurrentThreadId();
}

} // namespace

void SciterSetCallback(HWND hWnd, CNimboHost* pHost) {
    CEngineWindow* engine = OwnEngine(hWnd);
    if (engine)
        engine->m_pHost = pHost;
}

void SciterWindowAttachEventHandler(HWND hWnd, CNimboEventHandler* pHandler) {
    CEngineWindow* engine = OwnEngine(hWnd);
    if (engine)
        engine->m_pHandler = pHandler;
}

BOOL SciterSetHomeURL(HWND hWnd, const wchar_t* szUrl) {
    CEngineWindow* engine = OwnEngine(hWnd);
    if (!engine || !szUrl)
        return FALSE;
    engine->m_strHomeUrl = CEngineWindow::ToUrl(szUrl);
    if (!engine->m_strHomeUrl.empty() && engine->m_strHomeUrl.back() != L'/')
        engine->m_strHomeUrl += L'/';
    return TRUE;
}

BOOL SciterLoadFile(HWND hWnd, const wchar_t* szPathOrUrl) {
    CEngineWindow* engine = OwnEngine(hWnd);
    if (!engine || !szPathOrUrl || !*szPathOrUrl)
        return FALSE;
    std::wstring url = CEngineWindow::ToUrl(szPathOrUrl);
    if (!engine->m_strHomeUrl.empty() && url.find(L"://") == std::wstring::npos)
        url = CEngineWindow::ResolveUrl(engine->m_strHomeUrl, szPathOrUrl);
    return engine->LoadUrl(url, nullptr);
}

BOOL SciterLoadHtml(HWND hWnd, const BYTE* pData, UINT nLen, const wchar_t* szBaseUrl) {
    CEngineWindow* engine = OwnEngine(hWnd);
    if (!engine || !pData)
        return FALSE;
    std::string bytes(reinterpret_cast<const char*>(pData), nLen);
    std::wstring base = szBaseUrl ? CEngineWindow::ToUrl(szBaseUrl) : engine->m_strHomeUrl + L"memory.htm";
    return engine->LoadUrl(base, &bytes);
}

BOOL SciterDataReady(HWND hWnd, const wchar_t* szUrl, const BYTE* pData, UINT nLen) {
    CEngineWindow* engine = OwnEngine(hWnd);
    return engine ? engine->DataReady(szUrl, pData, nLen) : FALSE;
}

UINT SciterGetMinWidth(HWND hWnd) {
    CEngineWindow* engine = OwnEngine(hWnd);
    return engine ? engine->GetMinWidth() : 0;
}

UINT SciterGetMinHeight(HWND hWnd, UINT) {
    CEngineWindow* engine = OwnEngine(hWnd);
    return engine ? engine->GetMinHeight() : 0;
}

BOOL SciterUpdateWindow(HWND hWnd) {
    CEngineWindow* engine = OwnEngine(hWnd);
    if (!engine)
        return FALSE;
    engine->Invalidate();
    return TRUE;
}

BOOL SciterGetMemoryUse(HWND hWnd, struNimboMemoryUse* pUse) {
    CEngineWindow* engine = OwnEngine(hWnd);
    if (!engine || !pUse)
        return FALSE;
    engine->GetMemoryUse(*pUse);
    return TRUE;
}

HVM SciterGetVM(HWND hWnd) {
    CEngineWindow* engine = OwnEngine(hWnd);
    return engine ? engine->m_pVM : nullptr;
}

HELEMENT SciterGetRootElement(HWND hWnd) {
    CEngineWindow* engine = OwnEngine(hWnd);
    return engine ? engine->GetRoot() : nullptr;
}

void SciterSetDebugOutput(PFN_NIMBO_DEBUG pfnOutput) {
    CScriptVM::SetDebugOutput(pfnOutput);
}

void SciterDebugOutput(const wchar_t* szText) {
    CScriptVM::DebugOutput(szText ? szText : L"");
}

void SciterSetClock(PFN_NIMBO_CLOCK pfnClock) {
    CEngineClock::SetSource(pfnClock);
}

UINT SciterRunDueTimers(HWND hWnd) {
    CEngineWindow* engine = OwnEngine(hWnd);
    return engine ? engine->RunDueTimers() : 0;
}

HELEMENT SciterSelectElement(HELEMENT he, const wchar_t* szSelector) {
    if (!OwnElement(he) || !szSelector)
        return nullptr;
    std::vector<HELEMENT> found;
    CElementSelector(szSelector).Select(he, found, true);
    return found.empty() ? nullptr : found[0];
}

std::vector<HELEMENT> SciterSelectElements(HELEMENT he, const wchar_t* szSelector) {
    std::vector<HELEMENT> found;
    if (OwnElement(he) && szSelector)
        CElementSelector(szSelector).Select(he, found, false);
    return found;
}

HELEMENT SciterGetFrameDocument(HELEMENT heFrame) {
    if (!OwnElement(heFrame) || !heFrame->m_pFrameDoc)
        return nullptr;
    return heFrame->m_pFrameDoc->GetRoot();
}

HELEMENT SciterGetParentElement(HELEMENT he) {
    return OwnElement(he) ? he->GetParent() : nullptr;
}

std::wstring SciterGetElementText(HELEMENT he) {
    return OwnElement(he) ? he->GetText() : L"";
}

std::wstring SciterGetAttribute(HELEMENT he, const wchar_t* szName) {
    return OwnElement(he) && szName ? he->GetAttribute(szName) : L"";
}

std::wstring SciterGetElementTag(HELEMENT he) {
    return OwnElement(he) ? he->GetTag() : L"";
}

UINT SciterGetElementState(HELEMENT he) {
    return OwnElement(he) ? he->m_nState : 0;
}

void SciterSetElementState(HELEMENT he, UINT nSet, UINT nClear) {
    if (!OwnElement(he))
        return;
    CDomMutation::SetState(he, nSet, nClear);
}

BOOL SciterGetElementLocation(HELEMENT he, RECT* pRect) {
    if (!OwnElement(he) || !pRect)
        return FALSE;
    *pRect = CEngineWindow::GetElementRect(he);
    return TRUE;
}

HWND SciterGetElementHwnd(HELEMENT he) {
    if (!he)
        return nullptr;
    std::shared_ptr<CDomDocument> doc = he->GetDocument();
    return doc ? doc->m_hWnd : nullptr;
}

HWND SciterGetElementControl(HELEMENT he) {
    return OwnElement(he) ? he->m_hControl : nullptr;
}

BOOL SciterUpdateElement(HELEMENT he) {
    if (!OwnElement(he))
        return FALSE;
    CEngineWindow::UpdateElement(he);
    return TRUE;
}

int SciterFireEvent(HELEMENT he, UINT nCode, const wchar_t* szName) {
    std::shared_ptr<CDomDocument> doc;
    int usable = UsableDocument(he, doc);
    if (usable != NIMBO_OK)
        return usable;
    CEngineWindow::FireEvent(he, nCode, szName ? szName : L"", CScriptValue());
    return NIMBO_OK;
}

int SciterCallScriptFunction(HELEMENT he, const char* szName, const CScriptValue* pArgv, int nArgc,
                             CScriptValue* pResult) {
    if (pResult)
        *pResult = CScriptValue();
    std::shared_ptr<CDomDocument> doc;
    int usable = UsableDocument(he, doc);
    if (usable != NIMBO_OK)
        return usable;
    BeginChanges(doc);
    return EndChanges(doc, doc->m_pVM->CallPageFunction(doc->m_nEnvId, szName, pArgv, nArgc, pResult));
}

int SciterEvalScript(HELEMENT he, const wchar_t* szScript, CScriptValue* pResult) {
    if (pResult)
        *pResult = CScriptValue();
    std::shared_ptr<CDomDocument> doc;
    int usable = UsableDocument(he, doc);
    if (usable != NIMBO_OK)
        return usable;
    BeginChanges(doc);
    return EndChanges(doc, doc->m_pVM->Eval(doc->m_nEnvId, szScript ? szScript : L"", L"eval", pResult));
}

int SciterDefineClass(HVM vm, const std::shared_ptr<const struScriptClassDef>& pClass) {
    if (!vm)
        return NIMBO_E_NOT_FOUND;
    if (!vm->IsOwnerThread())
        return NIMBO_E_WRONG_THREAD;
    return vm->DefineClass(pClass);
}

bool SciterHasClass(HVM vm, const char* szName) {
    return vm && szName && vm->IsOwnerThread() && vm->HasClass(szName);
}
