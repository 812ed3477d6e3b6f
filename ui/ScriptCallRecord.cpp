// Posting and taking page-call records; see ScriptCallRecord.h.
#include "ui/ScriptCallRecord.h"

#include "ui/CommandIds.h"

#include <new>

int PostPayloadCommand(HWND hWnd, UINT nCommandId, void* pPayload, void (*pfnRelease)(void*)) {
    if (hWnd && PostMessageW(hWnd, WM_COMMAND, nCommandId, reinterpret_cast<LPARAM>(pPayload)))
        return 0;
    if (pPayload && pfnRelease)
        pfnRelease(pPayload);
    return -1;
}

int PostScriptCallRecord(HWND hWnd, const HELEMENT& heTarget, const char* szFunction) {
    struScriptCallRecord* record = new (std::nothrow) struScriptCallRecord;
    if (!record)
        return -1;
    record->heTarget = heTarget;
    record->strFunction = szFunction ? szFunction : "";
    return PostPayloadCommand(hWnd, ID_MAIN_SCRIPTCALL, record,
                              [](void* p) { delete static_cast<struScriptCallRecord*>(p); });
}

std::unique_ptr<struScriptCallRecord> TakeScriptCallRecord(LPARAM lParam) {
    return std::unique_ptr<struScriptCallRecord>(reinterpret_cast<struScriptCallRecord*>(lParam));
}
