// core_bench: the database layer against raw SQLite on the same schema,
// journal and synchronous settings and the same folder (one file system),
// each side on its own fresh copy of the default database.
//   (a) 100,000 history-like rows in one transaction: ExecSQLSet against one
//       raw prepared insert stepped in one transaction;
//   (b) the same number of rows as a set whose statements alternate between
//       two tables: ExecSQLSet against two raw prepared inserts stepped in
//       turn in one transaction;
//   (c) single-row writes, 500 a round: ExecuteSQLCommandWithReturn against
//       raw open, one-row transaction, changed-row count, close (the
//       layer's connection policy).
// The raw side binds as the layer does (UTF-16 texts of known length,
// transient copies, the parameter count and every result checked) and
// installs the same busy handling; the layer's side counts the building of
// its statement list, which is what a caller of a set pays.
// The sides alternate over several rounds (see BenchRounds.h); prints each
// side's median rate with its spread, and layer/raw ratios.
#include "bench/common/BenchRounds.h"
#include "core/Config.h"
#include "core/CppSQLite3DB.h"
#include "core/MyDatabase.h"
#include "core/global.h"

#include <windows.h>

#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace {

const int kHistoryRows = 100000;
// Single writes wait on disk syncs, which a shared machine makes uneven:
// many short rounds give a steadier median than a few long ones.
const int kSingleWrites = 500;
const wchar_t kCreate[] = L"create table tBench(recNo integer primary key, elementID text, valueNo integer, "
                          L"value text, recTime text);";
const wchar_t kCreateOther[] = L"create table tBenchOther(recNo integer primary key, elementID text, "
                               L"valueNo integer, value text, recTime text);";
const wchar_t kInsert[] = L"insert into tBench(recNo,elementID,valueNo,value,recTime) values(?,?,?,?,?);";
const wchar_t kInsertOther[] =
    L"insert into tBenchOther(recNo,elementID,valueNo,value,recTime) values(?,?,?,?,?);";
const wchar_t kElementID[] = L"devTemperature";
const wchar_t kRecTime[] = L"2026-12-19 08:00:00.000";
// A history round is short and a shared machine's load moves it by a fifth:
// many rounds make the median hold still.
const int kHistoryRounds = 21;
const int kSingleRounds = 15;

std::wstring g_strFolder;

std::wstring FreshCopy(const wchar_t* szName) {
    std::wstring strDist = L"Z:";
    for (const char* p = HALVORA_DIST_DIR; *p; ++p)
        strDist += *p == '/' ? L'\\' : static_cast<wchar_t>(*p);
    std::wstring strPath = g_strFolder + L"\\" + szName;
    CopyFileW((strDist + L"\\Nimbo10.db").c_str(), strPath.c_str(), FALSE);
    CppSQLite3DB db;
    db.Open(strPath);
    db.RunStatement(kCreate);
    db.RunStatement(kCreateOther);
    return strPath;
}

std::wstring ElementValue(int i) {
    return std::to_wstring(i % 1000) + L"." + std::to_wstring(i % 10);
}

// The statement text of row i: always the one table, or the two in turn.
const wchar_t* RowInsert(int i, bool bAlternate) {
    return bAlternate && i % 2 ? kInsertOther : kInsert;
}

// The raw side opens its file the way the layer does, busy handling included.
sqlite3* RawOpen(const std::wstring& strPath) {
    sqlite3* pDB = nullptr;
    sqlite3_open_v2(WideToCodePage(strPath, CP_UTF8).c_str(), &pDB,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    sqlite3_busy_timeout(pDB, 60000);
    sqlite3_busy_handler(pDB, &CppSQLite3DB::BusyHandler, nullptr);
    return pDB;
}

double LayerHistory(bool bAlternate) {
    g_Config.m_strUserDBName = FreshCopy(L"layer_history.db");
    CMyDatabase db;
    db.Init();
    LARGE_INTEGER t0 = BenchNow();
    // Built the way a caller of a large set does: values moved, not copied,
    // and the texts every row binds shared.
    const CSQLText sqlInsert = kInsert, sqlOther = kInsertOther;
    const CSQLText strElement = kElementID, strTime = kRecTime;
    SQLStatementList list;
    list.reserve(kHistoryRows);
    for (int i = 0; i < kHistoryRows; ++i) {
        struSQLStatement& stmt = list.emplace_back(bAlternate && i % 2 ? sqlOther : sqlInsert);
        stmt.params.reserve(5);
        stmt.params.emplace_back(i + 1);
        stmt.params.emplace_back(strElement);
        stmt.params.emplace_back(i % 1000);
        stmt.params.emplace_back(ElementValue(i));
        stmt.params.emplace_back(strTime);
    }
    if (db.ExecSQLSet(list) != 0)
        std::fprintf(stderr, "ExecSQLSet failed\n");
    return kHistoryRows / BenchSeconds(t0, BenchNow());
}

// Binds row i as the layer does: the parameter count checked, each text
// with its known length as a transient copy, each result checked.
bool RawBindRow(sqlite3_stmt* pVM, int i, int nValueNo, const std::wstring& strValue) {
    const int kCharBytes = sizeof(wchar_t);
    return sqlite3_bind_parameter_count(pVM) == 5 && sqlite3_bind_int64(pVM, 1, i + 1) == SQLITE_OK &&
           sqlite3_bind_text16(pVM, 2, kElementID, sizeof kElementID - kCharBytes, SQLITE_TRANSIENT) ==
               SQLITE_OK &&
           sqlite3_bind_int64(pVM, 3, nValueNo) == SQLITE_OK &&
           sqlite3_bind_text16(pVM, 4, strValue.data(), static_cast<int>(strValue.size()) * kCharBytes,
                               SQLITE_TRANSIENT) == SQLITE_OK &&
           sqlite3_bind_text16(pVM, 5, kRecTime, sizeof kRecTime - kCharBytes, SQLITE_TRANSIENT) == SQLITE_OK;
}

double RawHistory(bool bAlternate) {
    std::wstring strPath = FreshCopy(L"raw_history.db");
    LARGE_INTEGER t0 = BenchNow();
    sqlite3* pDB = RawOpen(strPath);
    sqlite3_stmt* pVMs[2] = {nullptr, nullptr};
    bool bOk = sqlite3_exec(pDB, "begin immediate transaction;", nullptr, nullptr, nullptr) == SQLITE_OK &&
               sqlite3_prepare16_v2(pDB, kInsert, -1, &pVMs[0], nullptr) == SQLITE_OK &&
               sqlite3_prepare16_v2(pDB, kInsertOther, -1, &pVMs[1], nullptr) == SQLITE_OK;
    for (int i = 0; bOk && i < kHistoryRows; ++i) {
        std::wstring strValue = ElementValue(i);
        sqlite3_stmt* pVM = pVMs[RowInsert(i, bAlternate) == kInsertOther];
        sqlite3_reset(pVM);
        bOk = RawBindRow(pVM, i, i % 1000, strValue) && sqlite3_step(pVM) == SQLITE_DONE;
    }
    sqlite3_finalize(pVMs[0]);
    sqlite3_finalize(pVMs[1]);
    bOk = bOk && sqlite3_exec(pDB, "commit transaction;", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!bOk)
        std::fprintf(stderr, "raw history failed\n");
    sqlite3_close(pDB);
    return kHistoryRows / BenchSeconds(t0, BenchNow());
}

double LayerSingles() {
    g_Config.m_strUserDBName = FreshCopy(L"layer_single.db");
    CMyDatabase db;
    db.Init();
    LARGE_INTEGER t0 = BenchNow();
    for (int i = 0; i < kSingleWrites; ++i)
        if (db.ExecuteSQLCommandWithReturn(kInsert, {i + 1, kElementID, i, ElementValue(i), kRecTime}) != 1)
            std::fprintf(stderr, "single write failed\n");
    return kSingleWrites / BenchSeconds(t0, BenchNow());
}

double RawSingles() {
    std::wstring strPath = FreshCopy(L"raw_single.db");
    LARGE_INTEGER t0 = BenchNow();
    for (int i = 0; i < kSingleWrites; ++i) {
        sqlite3* pDB = RawOpen(strPath);
        sqlite3_stmt* pVM = nullptr;
        std::wstring strValue = ElementValue(i);
        // The layer answers the changed rows; so does the raw side.
        if (sqlite3_prepare16_v2(pDB, kInsert, -1, &pVM, nullptr) != SQLITE_OK ||
            !RawBindRow(pVM, i, i, strValue) || sqlite3_step(pVM) != SQLITE_DONE || sqlite3_changes(pDB) != 1)
            std::fprintf(stderr, "raw single failed\n");
        sqlite3_finalize(pVM);
        sqlite3_close(pDB);
    }
    return kSingleWrites / BenchSeconds(t0, BenchNow());
}

// What a file's two tables hold, in one text: the two sides of a comparison
// must have written the same rows.
std::wstring TablesDigest(const wchar_t* szName) {
    CppSQLite3DB db;
    db.Open(g_strFolder + L"\\" + szName);
    std::wstring strDigest;
    for (const wchar_t* szTable : {L"tBench", L"tBenchOther"}) {
        CppSQLite3Query q =
            db.RunQuery(std::wstring(L"select count(*)||'|'||total(recNo)||'|'||total(valueNo)||'|'||"
                                     L"group_concat(elementID||value||recTime,'') from ") +
                        szTable + L";");
        strDigest += std::wstring(q.IsEof() ? L"" : q.GetFieldText(0)) + L";";
    }
    return strDigest;
}

void PrintAlike(const char* szName, const wchar_t* szRaw, const wchar_t* szLayer) {
    std::printf("%s raw and layer rows alike: %s\n", szName,
                TablesDigest(szRaw) == TablesDigest(szLayer) ? "yes" : "no");
}

} // namespace

int main() {
    wchar_t szTemp[MAX_PATH];
    GetTempPathW(MAX_PATH, szTemp);
    g_strFolder = std::wstring(szTemp) + L"halvora-core-bench-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(g_strFolder.c_str(), nullptr);
    CBenchRounds history;
    history.Run(
        kHistoryRounds, [] { return RawHistory(false); }, [] { return LayerHistory(false); });
    history.Print("history", "raw", "layer", "rows per s");
    PrintAlike("history", L"raw_history.db", L"layer_history.db");
    CBenchRounds alternating;
    alternating.Run(
        kHistoryRounds, [] { return RawHistory(true); }, [] { return LayerHistory(true); });
    alternating.Print("alternating set", "raw", "layer", "rows per s");
    PrintAlike("alternating set", L"raw_history.db", L"layer_history.db");
    CBenchRounds singles;
    singles.Run(kSingleRounds, RawSingles, LayerSingles);
    singles.Print("single writes", "raw", "layer", "writes per s");
    PrintAlike("single writes", L"raw_single.db", L"layer_single.db");
    for (const wchar_t* szName :
         {L"raw_history.db", L"layer_history.db", L"raw_single.db", L"layer_single.db"})
        DeleteFileW((g_strFolder + L"\\" + szName).c_str());
    RemoveDirectoryW(g_strFolder.c_str());
    return 0;
}
