// CPageApi; see PageApi.h.
#include "engine/PageApi.h"

#include "engine/CssParser.h"
#include "engine/DomDocument.h"
#include "engine/DomElement.h"
#include "engine/DomMutation.h"
#include "engine/ElementSelector.h"
#include "engine/EngineWindow.h"
#include "engine/ScriptVM.h"
#include "engine/TextCodec.h"

#include <cstdio>
#include <cwctype>

namespace {

// The prelude: the page API in script, over the natives of __nimbo. It is
// compiled once per heap, on the heap's own context (whose globals are the
// shared built-ins), and called with each document's global object: the
// documents' closures share one copy of its code, and its free names reach
// only the built-ins.
const char kPreludeKey[] = "pageApiPrelude";
const char kPrelude[] = R"JS(
function (G) {
// cache: the wrapper of each element in the tree (or made by this run), so
// one element is one object and keeps its handlers; the engine lets it go
// once the element is out of the tree (__nimboUncache), and the element
// lives on only while a wrapper of it does (holds, kept by a finalizer).
var N = G.__nimbo, cache = {}, holds = {};
function wrap(s) {
    if (s === undefined || s === null || s < 0) return null;
    var e = cache[s];
    if (!e) { e = new Element(s); cache[s] = e; }
    return e;
}
function Element(s) {
    Object.defineProperty(this, '__s', { value: s });
    holds[s] = (holds[s] || 0) + 1;
}
function handlersOf(e, make) {
    if (!e.__h && make) Object.defineProperty(e, '__h', { value: {} });
    return e.__h;
}
Element.prototype = {
    get id() { return N.attr(this.__s, 'id') || ''; },
    get tag() { return N.tag(this.__s); },
    get text() { return N.text(this.__s); },
    set text(v) { N.setText(this.__s, v === undefined || v === null ? '' : String(v)); },
    get innerHTML() { return N.innerHtml(this.__s); },
    set innerHTML(v) { N.setInnerHtml(this.__s, v === undefined || v === null ? '' : String(v)); },
    get checked() { return N.value(this.__s) === 'true'; },
    set checked(v) { N.setValue(this.__s, v ? 'true' : 'false'); },
    get value() { return N.value(this.__s); },
    set value(v) { N.setValue(this.__s, v === undefined || v === null ? '' : String(v)); },
    get parent() { return wrap(N.parent(this.__s)); },
    get children() { return N.children(this.__s).map(wrap); },
    get length() { return N.children(this.__s).length; },
    get state() { return N.state(this.__s); },
    get box() { return N.box(this.__s); },
    child: function (i) { return wrap(N.children(this.__s)[i]); },
    attr: function (name, value) {
        if (arguments.length > 1) { N.setAttr(this.__s, String(name), value === null || value === undefined ? null : String(value)); return this; }
        return N.attr(this.__s, String(name));
    },
    style: function (name, value) { N.setStyle(this.__s, String(name), String(value)); return this; },
    setState: function (set, clear) { N.setState(this.__s, set | 0, clear | 0); },
    $: function (selector) { return wrap(N.select(this.__s, String(selector), false)); },
    $$: function (selector) { return N.select(this.__s, String(selector), true).map(wrap); },
    on: function (name, fn) {
        var h = handlersOf(this, true);
        (h[name] || (h[name] = [])).push(fn);
        return this;
    },
    off: function (name) { var h = handlersOf(this, false); if (h) delete h[name]; return this; },
    fire: function (name, data) { return N.fire(this.__s, String(name), data); },
    click: function () { return N.fire(this.__s, 'click', undefined, true); },
    update: function () { N.update(this.__s); },
    append: function (el) { N.insert(this.__s, serial(el), -1); cache[el.__s] = el; return el; },
    // insert(el, index) or insert(el, elementToInsertBefore)
    insert: function (el, at) {
        if (at instanceof Element) N.insertBefore(at.__s, serial(el));
        else N.insert(this.__s, serial(el), at === undefined ? -1 : Number(at));
        cache[el.__s] = el;
        return el;
    },
    remove: function () { N.remove(this.__s); return this; }
};
function serial(el) {
    if (!(el instanceof Element)) throw new TypeError('not an element');
    return el.__s;
}
Duktape.fin(Element.prototype, function (e) {
    var s = e.__s;
    if (s !== undefined && --holds[s] <= 0) delete holds[s];
});
Element.prototype.select = Element.prototype.$;
Element.prototype.selectAll = Element.prototype.$$;
G.__nimboDispatch = function (s, name, data) {
    var target = wrap(s), evt = { type: name, target: target, data: data };
    for (var e = target; e; e = e.parent) {
        evt.currentTarget = e;
        var list = (handlersOf(e, false) || {})[name] || [];
        for (var i = 0; i < list.length; i++) if (list[i].call(e, evt) === true) return true;
        var code = N.attr(e.__s, 'on' + name);
        if (code && (new Function('evt', code)).call(e, evt) === true) return true;
    }
    return false;
};
G.__nimboHasHandler = function (s, name) {
    var e = cache[s], list = e && (handlersOf(e, false) || {})[name];
    return !!(list && list.length);
};
G.__nimboUncache = function (serials) {
    for (var i = 0; i < serials.length; i++) delete cache[serials[i]];
    return serials.filter(function (s) { return !(s in holds); });
};
G.__nimboIndexed = function (t) {
    function index(k) {
        if (typeof k === 'number') return k;
        return (typeof k === 'string' && /^[0-9]+$/.test(k)) ? Number(k) : -1;
    }
    return new Proxy(t, {
        get: function (o, k) {
            if (typeof k === 'symbol' || k in o) {
                var v = o[k];
                return typeof v === 'function' ? function () { return v.apply(o, arguments); } : v;
            }
            var i = index(k);
            return N.getItem(o, i >= 0 ? i : String(k));
        },
        has: function (o, k) { var i = index(k); return k in o || (i >= 0 && i < N.count(o)); },
        ownKeys: function (o) {
            // The engine enumerates only keys the target itself holds as
            // enumerable, so the positions are made real getters first.
            var a = [], n = N.count(o);
            for (var i = 0; i < n; i++) {
                if (!Object.prototype.hasOwnProperty.call(o, String(i)))
                    Object.defineProperty(o, String(i), { enumerable: true, configurable: true,
                        get: (function (j) { return function () { return N.getItem(o, j); }; })(i) });
                a.push(String(i));
            }
            return a;
        }
    });
};
G.document = wrap(N.root());
G.document.getElementById = function (id) { return this.$('#' + id); };
G.document.createElement = function (tag) { return wrap(N.create(String(tag))); };
var timers = {};
function startTimer(fn, ms, args, repeat) {
    if (typeof fn === 'string') { var code = fn; fn = function () { (new Function(code))(); }; }
    if (typeof fn !== 'function') throw new TypeError('the timer callback is not a function');
    var id = N.timerStart(Number(ms) || 0, repeat);
    timers[id] = { fn: fn, args: args };
    return id;
}
G.setTimeout = function (fn, ms) { return startTimer(fn, ms, Array.prototype.slice.call(arguments, 2), false); };
G.setInterval = function (fn, ms) { return startTimer(fn, ms, Array.prototype.slice.call(arguments, 2), true); };
G.clearTimeout = G.clearInterval = function (id) {
    if (timers[id] === undefined) return;
    delete timers[id];
    N.timerStop(id | 0);
};
G.__nimboTimer = function (id, last) {
    var t = timers[id];
    if (!t) return;
    if (last) delete timers[id];
    t.fn.apply(G, t.args);
};
G.__nimboTimerDrop = function (id) { delete timers[id]; };
G.view = {
    root: G.document,
    xcall: function () { return N.xcall.apply(null, arguments); },
    update: function () { N.update(N.root()); }
};
G.debug = function () { N.debug(Array.prototype.join.call(arguments, ' ')); };
G.stdout = { println: G.debug, print: G.debug };
}
)JS";

typedef int (*PFN_INNER)(duk_context* ctx, char* szError, size_t nSize);

HELEMENT ElementArg(duk_context* ctx, duk_idx_t idx) {
    CScriptVM* vm = CScriptVM::FromContext(ctx);
    std::shared_ptr<CDomDocument> doc = vm->GetEnvDocument(CScriptVM::EnvIdOf(ctx));
    if (!doc)
        return nullptr;
    return doc->GetElement(duk_get_int_default(ctx, idx, -1));
}

std::wstring TextArg(duk_context* ctx, duk_idx_t idx) {
    duk_size_t len = 0;
    const char* text = duk_get_lstring(ctx, idx, &len);
    return CTextCodec::FromCesu8(text, text ? len : 0);
}

void PushText(duk_context* ctx, const std::wstring& text) {
    std::string cesu = CTextCodec::ToCesu8(text);
    duk_push_lstring(ctx, cesu.data(), cesu.size());
}

#define NEED_ELEMENT(var)                                                                                    \
    HELEMENT var = ElementArg(ctx, 0);                                                                       \
    if (!var) {                                                                                              \
        snprintf(szError, nSize, "no such element");                                                         \
        return -1;                                                                                           \
    }

int Root(duk_context* ctx, char*, size_t) {
    std::shared_ptr<CDomDocument> doc = CScriptVM::FromContext(ctx)->GetEnvDocument(CScriptVM::EnvIdOf(ctx));
    duk_push_int(ctx, doc && doc->GetRoot() ? doc->GetRoot()->GetSerial() : -1);
    return 1;
}

int Tag(duk_context* ctx, char* szError, size_t nSize) {
    NEED_ELEMENT(he);
    PushText(ctx, he->GetTag());
    return 1;
}

int Attr(duk_context* ctx, char* szError, size_t nSize) {
    NEED_ELEMENT(he);
    std::wstring name = TextArg(ctx, 1);
    if (!he->HasAttribute(name))
        return 0;
    PushText(ctx, he->GetAttribute(name));
    return 1;
}

// Setting an attribute, a style value or a state the element already has
// changes nothing, so it costs no relayout and no paint.
int SetAttr(duk_context* ctx, char* szError, size_t nSize) {
    NEED_ELEMENT(he);
    std::wstring name = TextArg(ctx, 1);
    if (duk_is_null_or_undefined(ctx, 2)) {
        if (!he->HasAttribute(name))
            return 0;
        he->RemoveAttribute(name);
    } else {
        std::wstring value = TextArg(ctx, 2);
        if (he->HasAttribute(name) && he->GetAttribute(name) == value)
            return 0;
        he->SetAttribute(name, value);
    }
    CEngineWindow::UpdateElement(he);
    return 0;
}

int SetStyle(duk_context* ctx, char* szError, size_t nSize) {
    NEED_ELEMENT(he);
    std::wstring style = he->GetAttribute(L"style"), name = TextArg(ctx, 1), value = TextArg(ctx, 2);
    if (CCssParser::HoldsDeclaration(style, name, value))
        return 0;
    he->SetAttribute(L"style", CCssParser::SetDeclaration(style, name, value));
    CEngineWindow::UpdateElement(he);
    return 0;
}

int Text(duk_context* ctx, char* szError, size_t nSize) {
    NEED_ELEMENT(he);
    PushText(ctx, he->GetText());
    return 1;
}

int SetText(duk_context* ctx, char* szError, size_t nSize) {
    NEED_ELEMENT(he);
    CDomMutation::SetText(he, TextArg(ctx, 1));
    return 0;
}

int InnerHtml(duk_context* ctx, char* szError, size_t nSize) {
    NEED_ELEMENT(he);
    PushText(ctx, CDomMutation::GetInnerHtml(he));
    return 1;
}

int SetInnerHtml(duk_context* ctx, char* szError, size_t nSize) {
    NEED_ELEMENT(he);
    CDomMutation::SetInnerHtml(he, TextArg(ctx, 1));
    return 0;
}

int Create(duk_context* ctx, char* szError, size_t nSize) {
    std::shared_ptr<CDomDocument> doc = CScriptVM::FromContext(ctx)->GetEnvDocument(CScriptVM::EnvIdOf(ctx));
    std::wstring tag = TextArg(ctx, 0);
    for (wchar_t& c : tag)
        c = static_cast<wchar_t>(towlower(c));
    if (!doc || tag.empty() || tag[0] == L'#' || tag.find_first_of(L" <>/=\"'") != std::wstring::npos) {
        snprintf(szError, nSize, "createElement: not a tag name");
        return -1;
    }
    duk_push_int(ctx, doc->CreateElement(tag)->GetSerial());
    return 1;
}

// The reason of a refused change as the script's error.
int Refused(const std::wstring& strReason, char* szError, size_t nSize) {
    if (strReason.empty())
        return 0;
    snprintf(szError, nSize, "%s", CTextCodec::ToCesu8(strReason).c_str());
    return -1;
}

int Insert(duk_context* ctx, char* szError, size_t nSize) {
    NEED_ELEMENT(he);
    HELEMENT child = ElementArg(ctx, 1);
    return Refused(CDomMutation::Insert(he, child, duk_get_int_default(ctx, 2, -1)), szError, nSize);
}

int InsertBefore(duk_context* ctx, char* szError, size_t nSize) {
    NEED_ELEMENT(he);
    return Refused(CDomMutation::InsertBefore(he, ElementArg(ctx, 1)), szError, nSize);
}

int Remove(duk_context* ctx, char* szError, size_t nSize) {
    NEED_ELEMENT(he);
    CDomMutation::Remove(he);
    return 0;
}

// The window of the calling document, for its timers.
CEngineWindow* CallerWindow(duk_context* ctx) {
    std::shared_ptr<CDomDocument> doc = CScriptVM::FromContext(ctx)->GetEnvDocument(CScriptVM::EnvIdOf(ctx));
    return doc ? CEngineWindow::FromHwnd(doc->m_hWnd) : nullptr;
}

int TimerStart(duk_context* ctx, char* szError, size_t nSize) {
    CEngineWindow* engine = CallerWindow(ctx);
    if (!engine) {
        snprintf(szError, nSize, "timers: the page has no window");
        return -1;
    }
    double ms = duk_get_number_default(ctx, 0, 0);
    int delay = ms > 0x7FFFFFFF ? 0x7FFFFFFF : (ms > 0 ? static_cast<int>(ms) : 0);
    bool repeat = duk_get_boolean_default(ctx, 1, 0) != 0;
    duk_push_int(ctx, engine->Timers().Start(CScriptVM::EnvIdOf(ctx), delay, repeat));
    return 1;
}

int TimerStop(duk_context* ctx, char*, size_t) {
    CEngineWindow* engine = CallerWindow(ctx);
    if (engine)
        engine->Timers().Stop(duk_get_int_default(ctx, 0, 0));
    return 0;
}

int Value(duk_context* ctx, char* szError, size_t nSize) {
    NEED_ELEMENT(he);
    PushText(ctx, CEngineWindow::GetElementValue(he));
    return 1;
}

int SetValue(duk_context* ctx, char* szError, size_t nSize) {
    NEED_ELEMENT(he);
    CEngineWindow::SetElementValue(he, TextArg(ctx, 1));
    return 0;
}

int Parent(duk_context* ctx, char* szError, size_t nSize) {
    NEED_ELEMENT(he);
    HELEMENT parent = he->GetParent();
    duk_push_int(ctx, parent ? parent->GetSerial() : -1);
    return 1;
}

int Children(duk_context* ctx, char* szError, size_t nSize) {
    NEED_ELEMENT(he);
    duk_idx_t arr = duk_push_array(ctx);
    duk_uarridx_t n = 0;
    for (const HELEMENT& child : he->GetChildren()) {
        if (child->IsText())
            continue;
        duk_push_int(ctx, child->GetSerial());
        duk_put_prop_index(ctx, arr, n++);
    }
    return 1;
}

int Select(duk_context* ctx, char* szError, size_t nSize) {
    NEED_ELEMENT(he);
    bool all = duk_get_boolean_default(ctx, 2, 0) != 0;
    CElementSelector selector(TextArg(ctx, 1));
    if (!selector.IsValid()) {
        snprintf(szError, nSize, "bad selector");
        return -1;
    }
    std::vector<HELEMENT> found;
    selector.Select(he, found, !all);
    if (!all) {
        duk_push_int(ctx, found.empty() ? -1 : found[0]->GetSerial());
        return 1;
    }
    duk_idx_t arr = duk_push_array(ctx);
    for (size_t i = 0; i < found.size(); ++i) {
        duk_push_int(ctx, found[i]->GetSerial());
        duk_put_prop_index(ctx, arr, static_cast<duk_uarridx_t>(i));
    }
    return 1;
}

int State(duk_context* ctx, char* szError, size_t nSize) {
    NEED_ELEMENT(he);
    duk_push_uint(ctx, he->m_nState);
    return 1;
}

int SetState(duk_context* ctx, char* szError, size_t nSize) {
    NEED_ELEMENT(he);
    CDomMutation::SetState(he, duk_get_uint_default(ctx, 1, 0), duk_get_uint_default(ctx, 2, 0));
    return 0;
}

int Box(duk_context* ctx, char* szError, size_t nSize) {
    NEED_ELEMENT(he);
    RECT rc = CEngineWindow::GetElementRect(he);
    duk_idx_t arr = duk_push_array(ctx);
    LONG values[4] = {rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top};
    for (int i = 0; i < 4; ++i) {
        duk_push_int(ctx, values[i]);
        duk_put_prop_index(ctx, arr, static_cast<duk_uarridx_t>(i));
    }
    return 1;
}

int Update(duk_context* ctx, char* szError, size_t nSize) {
    NEED_ELEMENT(he);
    CEngineWindow::UpdateElement(he);
    return 0;
}

int Fire(duk_context* ctx, char* szError, size_t nSize) {
    NEED_ELEMENT(he);
    bool click = duk_get_boolean_default(ctx, 3, 0) != 0;
    UINT code =
        click ? (he->GetTag() == L"li" ? NIMBO_MENU_ITEM_CLICK : NIMBO_BUTTON_CLICK) : NIMBO_CUSTOM_EVENT;
    CScriptValue data = CScriptVM::FromContext(ctx)->Get(ctx, 2);
    duk_push_boolean(ctx, CEngineWindow::FireEvent(he, code, TextArg(ctx, 1), data));
    return 1;
}

int XCall(duk_context* ctx, char* szError, size_t nSize) {
    CScriptVM* vm = CScriptVM::FromContext(ctx);
    std::shared_ptr<CDomDocument> doc = vm->GetEnvDocument(CScriptVM::EnvIdOf(ctx));
    if (!doc)
        return 0;
    std::string name = CTextCodec::ToAscii(TextArg(ctx, 0));
    std::vector<CScriptValue> args;
    for (duk_idx_t i = 1; i < duk_get_top(ctx); ++i)
        args.push_back(vm->Get(ctx, i));
    CScriptValue result;
    if (!CEngineWindow::ScriptCall(doc, name.c_str(), args, result)) {
        snprintf(szError, nSize, "xcall: %s is not handled", name.c_str());
        return -1;
    }
    vm->Push(ctx, result);
    return 1;
}

int Debug(duk_context* ctx, char*, size_t) {
    CScriptVM::DebugOutput(TextArg(ctx, 0));
    return 0;
}

int GetItem(duk_context* ctx, char* szError, size_t nSize) {
    void* native = nullptr;
    const struScriptClassDef* cls = nullptr;
    if (!CScriptVM::GetInstance(ctx, 0, &native, &cls) || !cls->fnGetItem)
        return 0;
    CScriptVM* vm = CScriptVM::FromContext(ctx);
    CScriptValue key = vm->Get(ctx, 1);
    try {
        CScriptValue item = cls->fnGetItem(native, key);
        vm->Push(ctx, item);
        return 1;
    } catch (const std::exception& e) {
        snprintf(szError, nSize, "%s", e.what());
    } catch (...) {
        snprintf(szError, nSize, "indexer failed");
    }
    return -1;
}

int Count(duk_context* ctx, char*, size_t) {
    void* native = nullptr;
    const struScriptClassDef* cls = nullptr;
    int n = 0;
    if (CScriptVM::GetInstance(ctx, 0, &native, &cls) && cls->fnCount) {
        try {
            n = cls->fnCount(native);
        } catch (...) {
            n = 0;
        }
    }
    duk_push_int(ctx, n);
    return 1;
}

int InnerCall(PFN_INNER inner, duk_context* ctx, char* szError, size_t nSize) {
    try {
        return inner(ctx, szError, nSize);
    } catch (const std::exception& e) {
        snprintf(szError, nSize, "%s", e.what());
    } catch (...) {
        snprintf(szError, nSize, "native failure");
    }
    return -1;
}

duk_ret_t Outer(duk_context* ctx) {
    duk_push_current_function(ctx);
    duk_get_prop_string(ctx, -1,
                        "\xFF"
                        "inner");
    PFN_INNER inner = reinterpret_cast<PFN_INNER>(duk_get_pointer(ctx, -1));
    duk_pop_2(ctx);
    char szError[256];
    szError[0] = 0;
    int result = inner ? InnerCall(inner, ctx, szError, sizeof szError) : 0;
    if (result < 0)
        return duk_error(ctx, DUK_ERR_ERROR, "%s", szError);
    return result;
}

struct struNative {
    const char* szName;
    PFN_INNER pfn;
};

const struNative kNatives[] = {
    {"root", Root},
    {"tag", Tag},
    {"attr", Attr},
    {"setAttr", SetAttr},
    {"setStyle", SetStyle},
    {"text", Text},
    {"setText", SetText},
    {"value", Value},
    {"setValue", SetValue},
    {"parent", Parent},
    {"children", Children},
    {"select", Select},
    {"state", State},
    {"setState", SetState},
    {"box", Box},
    {"update", Update},
    {"fire", Fire},
    {"xcall", XCall},
    {"debug", Debug},
    {"getItem", GetItem},
    {"count", Count},
    {"innerHtml", InnerHtml},
    {"setInnerHtml", SetInnerHtml},
    {"create", Create},
    {"insert", Insert},
    {"insertBefore", InsertBefore},
    {"remove", Remove},
    {"timerStart", TimerStart},
    {"timerStop", TimerStop},
};

// The error on top of ctx as the prelude's failure.
void ReportPreludeFailure(duk_context* ctx) {
    CScriptVM::DebugOutput(L"page API prelude failed: " + CTextCodec::FromCesu8(duk_safe_to_string(ctx, -1)));
}

} // namespace

void CPageApi::InstallShared(duk_context* ctx) {
    duk_push_global_object(ctx);
    duk_push_object(ctx);
    for (const struNative& native : kNatives) {
        duk_push_c_function(ctx, Outer, DUK_VARARGS);
        duk_push_pointer(ctx, reinterpret_cast<void*>(native.pfn));
        duk_put_prop_string(ctx, -2,
                            "\xFF"
                            "inner");
        duk_put_prop_string(ctx, -2, native.szName);
    }
    duk_put_prop_string(ctx, -2, "__nimbo");
    duk_pop(ctx);
    duk_push_heap_stash(ctx);
    duk_push_string(ctx, "page API prelude");
    if (duk_pcompile_string_filename(ctx, DUK_COMPILE_FUNCTION, kPrelude) != 0) {
        ReportPreludeFailure(ctx);
        duk_pop_2(ctx);
        return;
    }
    duk_put_prop_string(ctx, -2, kPreludeKey);
    duk_pop(ctx);
}

void CPageApi::Install(duk_context* ctx) {
    duk_push_heap_stash(ctx);
    duk_get_prop_string(ctx, -1, kPreludeKey);
    duk_remove(ctx, -2);
    if (!duk_is_function(ctx, -1)) {
        duk_pop(ctx);
        return;
    }
    duk_push_global_object(ctx);
    if (duk_pcall(ctx, 1) != DUK_EXEC_SUCCESS)
        ReportPreludeFailure(ctx);
    duk_pop(ctx);
}
