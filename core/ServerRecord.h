// The steps every server-fed table takes to apply one server record: read
// the record's fields (each cut at 259 characters, numbers clamped to int),
// choose insert, update or delete by the record's lastOpCode, write the row
// and the table's operation-list row in one transaction with bound values,
// raise the table's version only after that commit, and copy into memory
// only what was written. A table class fills a struServerRecord from its
// record and hands ApplyServerRecord its version and its memory update.
#pragma once

#include "core/SQLStatement.h"
#include "core/ServerTableVersion.h"
#include "core/TextToInt.h"

#include <functional>
#include <string>
#include <vector>

// Fields 1..nFields of a server record (U+0002 between fields), each cut at
// 259 characters; missing fields are empty.
std::vector<std::wstring> SplitServerRecord(const std::wstring& strRecord, int nFields);

// Record n (from 1) of a reply (U+0003 between records), whole: never cut, so
// that a table's own length rule sees the record as it came. Empty when the
// reply has fewer records.
std::wstring ServerReplyRecord(const std::wstring& strReply, int n);

// The statement that writes a keyed server record without an operation
// code: update when szTable holds a row with the key (szKeyCondition, a
// fixed template, with keyParams), else insert, also when the count fails
// (a unique key then refuses a second row).
const struSQLStatement& ChooseKeyedRowStatement(const wchar_t* szTable, const wchar_t* szKeyCondition,
                                                const SQLParams& keyParams, const struSQLStatement& updateRow,
                                                const struSQLStatement& insertRow);

// What a server operation code does to a row (or record) that exists or not:
// "0" and "1" insert or update, "2" deletes or does nothing.
enum ServerRecordOp {
    SERVER_OP_NONE,
    SERVER_OP_INSERT,
    SERVER_OP_UPDATE,
    SERVER_OP_DELETE,
    SERVER_OP_INVALID
};
ServerRecordOp ChooseServerRecordOp(const std::wstring& strOpCode, bool bExists);

// One server record of a table, ready to write: its row's key (a fixed
// condition template and its values), its operation code, the statements
// that insert, update or delete that row, and the operation list's update.
struct struServerRecord {
    const wchar_t* szTable = L"";
    const wchar_t* szKeyCondition = L"";
    SQLParams keyParams;
    std::wstring strOpCode;
    struSQLStatement insertRow;
    struSQLStatement updateRow;
    struSQLStatement deleteRow;
    struSQLStatement updateOpList;
};

// Writes a server record as one transaction under the write lock: the row
// statement its operation code chooses (ChooseServerRecordOp; none for a
// delete of a missing row or an unknown code) and the operation list's
// update, so the version moves past the record. Answers the transaction's
// result (>= 0) with bWritten true once committed, or the negative row
// count or transaction code after a logged error.
int WriteServerRecord(const struServerRecord& record, bool& bWritten);

// WriteServerRecord, then, once the record committed, raises the version to
// nRecNo and runs onWritten (the table's memory update). Answers
// WriteServerRecord's result.
int ApplyServerRecord(const struServerRecord& record, CServerTableVersion& version, int nRecNo,
                      const std::function<void()>& onWritten);
