// The script class "DB": a page's own connection to an SQLite database file
// inside the program folder, beside the program's database layer (it takes
// none of the layer's locks; SQLite's file locking and the busy handler keep
// it apart from the program's writers). "DB.open" makes one; "exec" runs SQL
// text with bound parameters and answers a "Recordset" (RecordsetScript.h)
// or a result code. "close" closes the connection, finalising the recordsets
// still open on it first (they then raise "DB is already closed"). When the
// engine collects an open "DB" the connection closes as soon as no recordset
// of it is open any more, so `DB.open(f).exec(sql)` keeps its rows.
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
    bool bObjectCollected = false;                    // the script's "DB" object is gone

    ~struScriptDB() { Close(); }
    // Finalises the open recordsets and closes the connection: SQLite's
    // result code, 0 when it was closed already.
    int Close();
    // A recordset of it closed: the connection of a collected object goes
    // with its last open recordset.
    void RecordsetClosed(struScriptRecordset* pRecordset);
};

// Defines "DB" on vm (its description is built once per process): 1, or 0.
int RegisterDBScriptClass(HVM vm);
