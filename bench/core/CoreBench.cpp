// core_bench: the database layer against raw SQLite on the same schema and
// journal settings, each side on its own fresh copy of the default database.
//   (a) 100,000 history-like rows in one transaction: ExecSQLSet against one
//       raw prepared insert stepped in one transaction;
//   (b) 2,000 single-row writes: ExecuteSQLCommandWithReturn against raw
//       open, one-row transaction, close (the layer's connection policy).
// Prints one "name: value" line per figure; ratios are layer/raw rates. The
// sides run alternately a few times and the best rate of each counts, so a
// busy machine disturbs both alike.
#include "core/Config.h"
#include "core/CppSQLite3DB.h"
#include "core/MyDatabase.h"

#include <windows.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

const int kHistoryRows = 100000;
const int kSingleWrites = 2000;
const wchar_t kCreate[] = L"create table tBench(recNo integer primary key, elementID text, valueNo integer, "
                          L"value text, recTime text);";
const wchar_t kInsert[] = L"insert into tBench(recNo,elementID,valueNo,value,recTime) values(?,?,?,?,?);";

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
    return strPath;
}

double Seconds(LARGE_INTEGER a, LARGE_INTEGER b) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
}

LARGE_INTEGER Now() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t;
}

std::wstring ElementValue(int i) {
    return std::to_wstring(i % 1000) + L"." + std::to_wstring(i % 10);
}

double LayerHistory() {
    g_Config.m_strUserDBName = FreshCopy(L"layer_history.db");
    CMyDatabase db;
    db.Init();
    LARGE_INTEGER t0 = Now();
    // Built the way a caller of a large set does: values moved, not copied.
    const std::wstring strSQL = kInsert, strElement = L"devTemperature", strTime = L"2026-12-19 08:00:00.000";
    SQLStatementList list;
    list.reserve(kHistoryRows);
    for (int i = 0; i < kHistoryRows; ++i) {
        struSQLStatement& stmt = list.emplace_back(strSQL);
        stmt.params.reserve(5);
        stmt.params.emplace_back(i + 1);
        stmt.params.emplace_back(strElement);
        stmt.params.emplace_back(i % 1000);
        stmt.params.emplace_back(ElementValue(i));
        stmt.params.emplace_back(strTime);
    }
    if (db.ExecSQLSet(list) != 0)
        std::fprintf(stderr, "ExecSQLSet failed\n");
    return kHistoryRows / Seconds(t0, Now());
}

double RawHistory() {
    std::wstring strPath = FreshCopy(L"raw_history.db");
    LARGE_INTEGER t0 = Now();
    sqlite3* pDB = nullptr;
    sqlite3_open16(strPath.c_str(), &pDB);
    sqlite3_exec(pDB, "begin immediate transaction;", nullptr, nullptr, nullptr);
    sqlite3_stmt* pVM = nullptr;
    sqlite3_prepare16_v2(pDB, kInsert, -1, &pVM, nullptr);
    for (int i = 0; i < kHistoryRows; ++i) {
        std::wstring strValue = ElementValue(i);
        sqlite3_reset(pVM);
        sqlite3_bind_int64(pVM, 1, i + 1);
        sqlite3_bind_text16(pVM, 2, L"devTemperature", -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(pVM, 3, i % 1000);
        sqlite3_bind_text16(pVM, 4, strValue.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text16(pVM, 5, L"2026-12-19 08:00:00.000", -1, SQLITE_TRANSIENT);
        if (sqlite3_step(pVM) != SQLITE_DONE)
            std::fprintf(stderr, "raw insert failed\n");
    }
    sqlite3_finalize(pVM);
    sqlite3_exec(pDB, "commit transaction;", nullptr, nullptr, nullptr);
    sqlite3_close(pDB);
    return kHistoryRows / Seconds(t0, Now());
}

double LayerSingles() {
    g_Config.m_strUserDBName = FreshCopy(L"layer_single.db");
    CMyDatabase db;
    db.Init();
    LARGE_INTEGER t0 = Now();
    for (int i = 0; i < kSingleWrites; ++i)
        if (db.ExecuteSQLCommandWithReturn(
                kInsert, {i + 1, L"devTemperature", i, ElementValue(i), L"2026-12-19 08:00:00.000"}) != 1)
            std::fprintf(stderr, "single write failed\n");
    return kSingleWrites / Seconds(t0, Now());
}

double RawSingles() {
    std::wstring strPath = FreshCopy(L"raw_single.db");
    LARGE_INTEGER t0 = Now();
    for (int i = 0; i < kSingleWrites; ++i) {
        sqlite3* pDB = nullptr;
        sqlite3_open16(strPath.c_str(), &pDB);
        sqlite3_stmt* pVM = nullptr;
        std::wstring strValue = ElementValue(i);
        sqlite3_prepare16_v2(pDB, kInsert, -1, &pVM, nullptr);
        sqlite3_bind_int64(pVM, 1, i + 1);
        sqlite3_bind_text16(pVM, 2, L"devTemperature", -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(pVM, 3, i);
        sqlite3_bind_text16(pVM, 4, strValue.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text16(pVM, 5, L"2026-12-19 08:00:00.000", -1, SQLITE_TRANSIENT);
        if (sqlite3_step(pVM) != SQLITE_DONE)
            std::fprintf(stderr, "raw single failed\n");
        sqlite3_finalize(pVM);
        sqlite3_close(pDB);
    }
    return kSingleWrites / Seconds(t0, Now());
}

} // namespace

int main() {
    wchar_t szTemp[MAX_PATH];
    GetTempPathW(MAX_PATH, szTemp);
    g_strFolder = std::wstring(szTemp) + L"halvora-core-bench-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(g_strFolder.c_str(), nullptr);
    double dRawHistory = 0, dLayerHistory = 0, dRawSingles = 0, dLayerSingles = 0;
    for (int nRound = 0; nRound < 3; ++nRound) {
        dRawHistory = std::max(dRawHistory, RawHistory());
        dLayerHistory = std::max(dLayerHistory, LayerHistory());
    }
    std::printf("history rows per s raw: %.0f\n", dRawHistory);
    std::printf("history rows per s layer: %.0f\n", dLayerHistory);
    std::printf("ratio history layer/raw: %.2f\n", dLayerHistory / dRawHistory);
    for (int nRound = 0; nRound < 2; ++nRound) {
        dRawSingles = std::max(dRawSingles, RawSingles());
        dLayerSingles = std::max(dLayerSingles, LayerSingles());
    }
    std::printf("single writes per s raw: %.0f\n", dRawSingles);
    std::printf("single writes per s layer: %.0f\n", dLayerSingles);
    std::printf("ratio single writes layer/raw: %.2f\n", dLayerSingles / dRawSingles);
    for (const wchar_t* szName :
         {L"raw_history.db", L"layer_history.db", L"raw_single.db", L"layer_single.db"})
        DeleteFileW((g_strFolder + L"\\" + szName).c_str());
    RemoveDirectoryW(g_strFolder.c_str());
    return 0;
}
