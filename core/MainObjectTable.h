// The main object table: one row per long-lived object of the program, in
// the order start-up creates them. A row says everything the fixed orders
// need of its object: its global and how it is made (InitMainObiect), its
// loading step with the step's text and stop rule (LoadUserData), the sync
// table and the server command whose reply it applies (the dispatcher's
// version and hand-over lookups, CSyncTables), and the object as the shared
// interface CUserDataObject (RegisterScriptClasses and the replies).
//
// Adding an object is one row here plus its own class. The rows live with
// start-up (MainObjectTable.cpp), the one place that knows every class; the
// layers below reach the objects only through this table.
#pragma once

#include "core/UserDataObject.h"

#include <string>

// One long-lived object of InitMainObiect, in creation order.
struct struMainObject {
    const char* szName;
    void** ppObject; // the object's global pointer
    bool (*pfnCreate)();
};

// One post-login loading step.
enum LoadStopRule { LOAD_STOP_NEVER, LOAD_STOP_ON_ZERO, LOAD_STOP_ON_NEGATIVE };
struct struLoadStep {
    const wchar_t* szText;
    bool (*pfnExists)();
    int (*pfnLoad)();
    LoadStopRule eStop;
};

// nLoadStep and nSyncTable of an object without one.
const int NO_LOAD_STEP = -1;
const int NO_SYNC_TABLE = -1;

struct struMainObjectRow {
    struMainObject object;
    int nLoadStep; // its place in the loading order, or NO_LOAD_STEP
    struLoadStep load;
    int nSyncTable;                // eSyncTable, or NO_SYNC_TABLE
    int nReplyCommand;             // the command whose reply BussDataProc applies, or 0
    bool bOwnQuestTick;            // the object keeps its own request tick
    CUserDataObject* (*pfnData)(); // the object as the shared interface; null when it has none
};

// A reply that a table object applies by a handler other than its BussDataProc.
struct struReplyRoute {
    int nCommand;
    int (*pfnApply)(const std::wstring& strReply); // -1 while the object does not exist
};

const struMainObjectRow* GetMainObjectTable(int& nCount);
const struReplyRoute* GetExtraReplyRoutes(int& nCount);
