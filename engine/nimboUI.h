// nimboUI: the UI engine the program's windows host their pages in. This
// header is the engine's public face to the program.
//
// Model. A window whose procedure hands its messages to SciterProcND gets an
// engine view: one HTML document (plus the documents of its <frame>
// elements), painted from the explicit pixel geometry of its elements, with
// native controls for form elements, clicks delivered to buttons, links,
// menu items and elements with click handlers as page events, hover and
// focus states, and Tab and Enter (engine/README.md lists the script API
// and the input rules). The pages' scripts run in Duktape (JavaScript stands
// in for the engine's script language). All windows of one UI thread share
// one script VM; every document gets a global environment of its own inside
// it (its own global object, inheriting the VM's one set of built-ins), so
// native classes defined on the VM are seen by every page of that thread. A VM and its documents are used only on their thread: element and
// script calls from another thread answer NIMBO_E_WRONG_THREAD.
//
// Resources. The engine asks the host for every page, script and frame
// (CNimboHost::on_load_data). The host may answer with SciterDataReady
// during that call, refuse the request (NIMBO_LOAD_DISCARD), or let the engine
// read the file. URLs are "file://" plus an absolute Windows path with '/'
// ("file://C:/prog/content/x.htm"); other schemes are refused.
#pragma once

#include "engine/ScriptClassDef.h"
#include "engine/ScriptValue.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class CScriptVM;
class CDomElement;

// One script engine (one per UI thread).
typedef CScriptVM* HVM;
// A counted reference to an element: it may be held and handed across
// threads; the element itself is used only on its window's thread.
typedef std::shared_ptr<CDomElement> HELEMENT;

// Results of the calls that can fail for more than one reason.
enum {
    NIMBO_OK = 0,
    NIMBO_E_FAIL = -1,
    NIMBO_E_WRONG_THREAD = -2, // called from a thread that does not own the document
    NIMBO_E_NOT_FOUND = -3,    // no such element, document or function
    NIMBO_E_REFUSED = -4,      // a name that is not a page-defined function
    NIMBO_E_SCRIPT = -5        // the script threw; the error went to the debug output
};

// Answers of CNimboHost::on_load_data.
enum { NIMBO_LOAD_DEFAULT = 0, NIMBO_LOAD_DISCARD = 1 };

// Behaviour event codes handed to CNimboEventHandler::HandleBehaviorEvent.
enum {
    NIMBO_BUTTON_CLICK = 0,  // a click on a button, link or element with a click handler
    NIMBO_VALUE_CHANGED = 4, // "change": the user changed a checkbox, radio or <select>
    NIMBO_MENU_ITEM_CLICK = 10,
    NIMBO_CUSTOM_EVENT = 0xF0, // element.fire(name, data) from a page
    NIMBO_DOCUMENT_COMPLETE = 152,
    NIMBO_SINKING = 0x8000 // or-ed into the code in the sinking phase
};

// Element state bits.
enum {
    NIMBO_STATE_HOVER = 0x1,
    NIMBO_STATE_FOCUS = 0x8,
    NIMBO_STATE_CURRENT = 0x20,
    NIMBO_STATE_CHECKED = 0x40,
    NIMBO_STATE_DISABLED = 0x80,
    NIMBO_STATE_HIDDEN = 0x100
};

struct struNimboLoadData {
    HWND hWnd;
    const wchar_t* szUrl;
};

struct struNimboBehaviorEvent {
    HELEMENT heElement; // the element the handler is attached to (the root)
    HELEMENT heTarget;  // the element the event happened on
    UINT nCode;         // NIMBO_* code, with NIMBO_SINKING in the sinking phase
    UINT_PTR nReason;
    std::wstring strName; // page-level name ("click", a fired name ...)
};

// Host notifications; the window that hosts the engine implements them.
class CNimboHost {
public:
    virtual ~CNimboHost() = default;
    virtual UINT on_load_data(struNimboLoadData* pData) = 0;
    virtual UINT on_load_done(struNimboLoadData* pData) = 0;
    virtual UINT on_engine_end(HWND hWnd) = 0;
    virtual UINT on_behavior_request(HWND hWnd, const wchar_t* szName) = 0;
};

// Element events of a window. Event order for a page event: the window
// handler with NIMBO_SINKING, then the page's handlers from the target up to
// the root, then the window handler again; a handler answering true ends it.
class CNimboEventHandler {
public:
    virtual ~CNimboEventHandler() = default;
    virtual bool HandleBehaviorEvent(const struNimboBehaviorEvent& event) = 0;
    // view.xcall(name, ...) from a page; answer true when handled.
    virtual bool HandleScriptCall(HELEMENT he, const char* szName, int nArgc, const CScriptValue* pArgv,
                                  CScriptValue& result) = 0;
};

// --- window -------------------------------------------------------------

// The engine's part of a window procedure: call it first for every message.
LRESULT SciterProcND(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, BOOL* pbHandled);
void SciterSetCallback(HWND hWnd, CNimboHost* pHost);
void SciterWindowAttachEventHandler(HWND hWnd, CNimboEventHandler* pHandler);
BOOL SciterSetHomeURL(HWND hWnd, const wchar_t* szUrl);
// Loads a page from a file path or file:// URL; FALSE when it cannot be read.
BOOL SciterLoadFile(HWND hWnd, const wchar_t* szPathOrUrl);
// Loads a page from memory; szBaseUrl resolves its relative resources.
BOOL SciterLoadHtml(HWND hWnd, const BYTE* pData, UINT nLen, const wchar_t* szBaseUrl);
// Answers the resource being asked for in on_load_data with these bytes.
BOOL SciterDataReady(HWND hWnd, const wchar_t* szUrl, const BYTE* pData, UINT nLen);
// The right and bottom edges of the page's boxes (0 for a page without geometry).
UINT SciterGetMinWidth(HWND hWnd);
UINT SciterGetMinHeight(HWND hWnd, UINT nWidth);
// Repaints the whole view.
BOOL SciterUpdateWindow(HWND hWnd);
HVM SciterGetVM(HWND hWnd);
HELEMENT SciterGetRootElement(HWND hWnd);
// What a window's engine holds, by owner, for the memory benchmark and the
// tests that keep a hidden window small. The VM's bytes are its thread's
// whole script heap, shared by every window of that thread.
struct struNimboMemoryUse {
    size_t nBackBufferBytes = 0; // the paint buffer kept between paints
    size_t nImages = 0;          // decoded images kept
    size_t nImageBytes = 0;
    size_t nFonts = 0;
    size_t nFontBytes = 0; // their width tables
    size_t nElements = 0; // the document's and its frames' elements
    size_t nVMHeapBytes = 0;
};
BOOL SciterGetMemoryUse(HWND hWnd, struNimboMemoryUse* pUse);
// Debug output of every engine: page debug text and script errors.
typedef void (*PFN_NIMBO_DEBUG)(const wchar_t* szText);
void SciterSetDebugOutput(PFN_NIMBO_DEBUG pfnOutput);
// Writes a text to that output.
void SciterDebugOutput(const wchar_t* szText);
// The engine's time source: a monotonic millisecond count (script timers
// run on it). null: the system's 64-bit tick.
typedef uint64_t (*PFN_NIMBO_CLOCK)();
void SciterSetClock(PFN_NIMBO_CLOCK pfnClock);
// Runs the window's script timers that are due by that clock; the window's
// own timer calls it, tests on virtual time call it after moving the clock.
// Answers the number of callbacks run.
UINT SciterRunDueTimers(HWND hWnd);

// --- elements -------------------------------------------------------------

// The first element under he matching a selector: tag, #id, .class, [attr],
// [attr='v'], and descendant chains of these ("div#a span.b").
HELEMENT SciterSelectElement(HELEMENT he, const wchar_t* szSelector);
std::vector<HELEMENT> SciterSelectElements(HELEMENT he, const wchar_t* szSelector);
// The root element of the document loaded in a <frame> element.
HELEMENT SciterGetFrameDocument(HELEMENT heFrame);
HELEMENT SciterGetParentElement(HELEMENT he);
std::wstring SciterGetElementText(HELEMENT he);
std::wstring SciterGetAttribute(HELEMENT he, const wchar_t* szName);
std::wstring SciterGetElementTag(HELEMENT he);
UINT SciterGetElementState(HELEMENT he);
void SciterSetElementState(HELEMENT he, UINT nSet, UINT nClear);
// The element's box in the window's client coordinates.
BOOL SciterGetElementLocation(HELEMENT he, RECT* pRect);
HWND SciterGetElementHwnd(HELEMENT he);
// The native control of a form element (edit, check box, radio button,
// <select>), null for other elements.
HWND SciterGetElementControl(HELEMENT he);
// Repaints the element's box.
BOOL SciterUpdateElement(HELEMENT he);
// Hands a page event to the element on the window's thread (clicks use it).
int SciterFireEvent(HELEMENT he, UINT nCode, const wchar_t* szName);

// --- scripts --------------------------------------------------------------

// Calls the page-defined global function szName of he's document. Refuses
// names that are not identifiers or not functions the page defined itself
// (built-ins included). The result is copied into *pResult (may be null).
int SciterCallScriptFunction(HELEMENT he, const char* szName, const CScriptValue* pArgv, int nArgc,
                             CScriptValue* pResult);
// Runs script text in he's document; for tests and tools.
int SciterEvalScript(HELEMENT he, const wchar_t* szScript, CScriptValue* pResult);
// Defines (or redefines) a native class on the VM: every document of the VM
// sees it, those loaded later too.
int SciterDefineClass(HVM vm, const std::shared_ptr<const struScriptClassDef>& pClass);
// True when the VM has a class of that name.
bool SciterHasClass(HVM vm, const char* szName);
