// The script class "DB": a page's own connection to an SQLite database file
// inside the program folder, beside the program's database layer (it takes
// none of the layer's locks; SQLite's file locking and the busy handler keep
// it apart from the program's writers). "DB.open" makes one; "exec" runs SQL
// text with bound parameters and answers a "Recordset" (RecordsetScript.h)
// or a result code; "close" or the engine's collecting the object closes the
// connection, finalising the recordsets still open on it first.
//
// Everything runs on the UI thread of the window whose script uses it.
#pragma once

#include "engine/nimboUI.h"

#include <set>

struct sqlite3;
struct struScriptRecordset;

// The connection of one "DB" object, shared with the recordsets made on it
// so that either may go first.
struct struScriptDB {
    sqlite3* pDB = nullptr;                           // null once closed
    std::set<struScriptRecordset*> setOpenRecordsets; // their statements belong to pDB

    // Finalises the open recordsets and closes the connection: SQLite's
    // result code, 0 when it was closed already.
    int Close();
};

// Defines "DB" on vm (its description is built once per process): 1, or 0.
int RegisterDBScriptClass(HVM vm);
