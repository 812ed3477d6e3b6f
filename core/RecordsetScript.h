// The script class "Recordset": the rows of the last statement a script's
// "DB.exec" ran, walked forward from the first. Only "exec" makes one
// (`new Recordset` raises). A recordset owns its prepared statement until it
// runs past its last row, is closed, its DB is closed, or the script engine
// collects it; every one of these finalises the statement once. It keeps its
// connection alive while the engine collects the "DB" object.
//
// Field values keep their SQLite type: integers as script integers (beyond
// 32 bits as numbers, exact to 2^53), reals as numbers, texts as strings,
// blobs as bytes, NULL as null. Everything runs on the UI thread of the
// window whose script uses it.
#pragma once

#include "engine/nimboUI.h"

#include <memory>

struct sqlite3_stmt;
struct struScriptDB;

// The native value of one "Recordset".
struct struScriptRecordset {
    std::shared_ptr<struScriptDB> pDB; // the connection the statement belongs to
    sqlite3_stmt* pStmt = nullptr;     // positioned on the current row; null once closed
    bool bClosedWithDB = false;        // closed because its DB was closed

    // Finalises the statement and leaves its DB's list: whether it was open.
    bool Close();
};

// Defines "Recordset" on vm (its description is built once per process): 1, or 0.
int RegisterRecordsetScriptClass(HVM vm);
