// CPageApi: what a page's scripts see of the engine: the `document` element
// tree (elements with id, tag, text, value, attributes, parent, children,
// selection, events and fire, and the changes of CDomMutation: create,
// append, insert, remove, innerHTML, text), the timers (setTimeout,
// setInterval and their clears, run by CScriptTimers), `view` (xcall into
// the host window, update) and `stdout`/`debug` for the debug output. A small script prelude builds
// these objects on a handful of native functions that name elements by
// their serial number in the document.
#pragma once

#include <duktape.h>

class CPageApi {
public:
    // Once per heap, on its own context: the natives (`__nimbo`, inherited by
    // every document's global object) and the compiled prelude.
    static void InstallShared(duk_context* ctx);
    // Builds the page API in a fresh document environment.
    static void Install(duk_context* ctx);
};
