// struScriptCallRecord: the heap payload of ID_MAIN_SCRIPTCALL: a page
// function to call on the receiving window's thread, named by the target
// element (held by reference) and the function's narrow name. The poster
// allocates it; the receiver takes it with TakeScriptCallRecord and the
// record is released exactly once, by whoever ends up owning it.
#pragma once

#include "engine/nimboUI.h"

#include <windows.h>

#include <memory>
#include <string>

struct struScriptCallRecord {
    HELEMENT heTarget;
    std::string strFunction;
};

// Posts ID_MAIN_SCRIPTCALL with a new record to hWnd: 0, or -1 when the
// record cannot be made or the post fails (the record is then released).
int PostScriptCallRecord(HWND hWnd, const HELEMENT& heTarget, const char* szFunction);
// Posts nCommandId with a heap payload; the payload is released when the
// post fails. Answers 0 or -1.
int PostPayloadCommand(HWND hWnd, UINT nCommandId, void* pPayload, void (*pfnRelease)(void*));
// The receiver's side: owns the record of an ID_MAIN_SCRIPTCALL lParam.
std::unique_ptr<struScriptCallRecord> TakeScriptCallRecord(LPARAM lParam);
