// Health value recording benchmarks, on a fresh copy of the default database:
// - values recorded one by one through the store (serial number, then the
//   element's row and its history row in one transaction) against raw
//   sqlite3 running the same statements in the same transactions with the
//   same connection policy (a connection opened and closed per operation),
//   the same synchronous setting and the same folder; the store's loading
//   is outside the timed part, as the raw side loads nothing;
// - loading the elements and recording values with 1,000,000 history rows
//   present against an empty history: the cost must not grow with it.
// Each comparison alternates its two sides over several rounds
// (BenchRounds.h) and prints both medians with their spread and the ratio.
// Prints "name: value" lines.
#include "bench/common/BenchRounds.h"
#include "core/Config.h"
#include "core/MyDatabase.h"
#include "health/HealthElementSource.h"
#include "health/HealthElementSourceType.h"
#include "health/HealthElementType.h"
#include "health/HealthLink.h"
#include "health/HealthResources.h"
#include "tests/common/TempFolder.h"

#include <sqlite3.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

const int kValues = 300;
const int kHistoryRows = 1000000;
const int kRounds = 5;

double Now() {
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) / double(f.QuadPart);
}

class CQuietLink : public CHealthLink {
public:
    int GetLoginUserNo() override { return 7; }
    int UploadElementValue(const struHealthElementW&) override { return 0; }
    bool PostElementListData() override { return true; }
};

bool Exec(const std::wstring& strDB, const char* szSql) {
    sqlite3* db = nullptr;
    bool bOk = sqlite3_open16(strDB.c_str(), &db) == SQLITE_OK &&
               sqlite3_exec(db, szSql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return bOk;
}

// A fresh user database with the program source (the default database may
// hold it already) and one element.
std::wstring MakeDatabase(const std::wstring& strFolder, const wchar_t* szName) {
    std::wstring strDefault = WindowsPathOf(HALVORA_DIST_DIR) + L"\\Nimbo10.db";
    std::wstring strDB = strFolder + L"\\" + szName;
    CopyFileW(strDefault.c_str(), strDB.c_str(), FALSE);
    Exec(strDB,
         "insert or ignore into tHealthElementSourceType (sourceNo,sourceName,sourceType,status) "
         "values (0,'本机程序','1','1');"
         "insert into tHealthElement (userNo,healthElementID,healthElementName,healthElementType,valueNo,"
         "value,unitName,decLen,sourceNo,status,syncFlag,note) "
         "values (7,'devTemperature','室内温度',30,-29999,'','℃',1,0,'1','0','');");
    return strDB;
}

void AddHistory(const std::wstring& strDB, int nRows) {
    char szSql[1024];
    snprintf(
        szSql, sizeof szSql,
        "with recursive c(x) as (select 1 union all select x + 1 from c where x < %d) "
        "insert into tHealthElementDataList (userNo,recNo,recDate,valueNo,lastValueNo,value,lastValue,"
        "unitName,healthElementID,healthElementName,healthElementType,healthElementTypeName,sourceNo,"
        "sourceName,valueGeneratedTime,lastRecNo,lastOpCode,status,note,modifyTime) "
        "select 7, x, 20120101, x %% 400, 0, '25.3', '', '℃', "
        "case x %% 15 when 0 then 'devTemperature' else 'element' || (x %% 15) end, 'n', 30, 't', 0, 's', "
        "printf('2011-%%02d-%%02d %%02d:%%02d:00.000', 1 + x %% 12, 1 + x %% 28, x %% 24, x %% 60), "
        "-1, '0', '1', '', '2012-01-01 00:00:00' from c;",
        nRows);
    Exec(strDB, szSql);
}

// The catalogues and the store as the login loads them.
struct struEngine {
    CHealthElementSourceType sourceTypes;
    CHealthElementSource sources;
    CHealthElementType types;
    CHealthResources health;
    struEngine() {
        g_pHealthElementSourceType = &sourceTypes;
        g_pHealthElementSource = &sources;
        g_pHealthElementType = &types;
        g_pHealthResources = &health;
    }
    ~struEngine() {
        g_pHealthElementSourceType = nullptr;
        g_pHealthElementSource = nullptr;
        g_pHealthElementType = nullptr;
        g_pHealthResources = nullptr;
    }
    void Load() {
        sourceTypes.LoadFromDB();
        sources.LoadFromDB();
        types.LoadFromDB();
        health.ReadHealthElementFromDB();
    }
};

// Seconds for nValues recordings through the store, with the login's loading
// of the catalogues and the elements timed as well or not.
double RecordThroughStore(const std::wstring& strDB, int nValues, bool bTimeLoad) {
    g_Config.m_strUserDBName = strDB;
    struEngine engine;
    double t0 = Now();
    engine.Load();
    if (!bTimeLoad)
        t0 = Now();
    for (int i = 0; i < nValues; ++i)
        if (engine.health.SetHealthElementValueNo(L"devTemperature", 200 + i % 100, true, false) != 0)
            return -1;
    return Now() - t0;
}

// The statements the store runs for one value, on raw sqlite3.
bool RawStep(sqlite3* db, const char* szSql) {
    return sqlite3_exec(db, szSql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

int BusyRetry(void*, int nCount) {
    if (nCount >= 1000)
        return 0;
    Sleep(10);
    return 1;
}

sqlite3* RawOpen(const std::string& strDB) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(strDB.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
        SQLITE_OK)
        return nullptr;
    sqlite3_busy_timeout(db, 60000);
    sqlite3_busy_handler(db, BusyRetry, nullptr);
    return db;
}

bool RawRecordOne(const std::string& strDB, int nValueNo, int& nLastValueNo) {
    // The serial number: its own connection and transaction.
    sqlite3* db = RawOpen(strDB);
    if (!db)
        return false;
    sqlite3_stmt* st = nullptr;
    int nRecNo = 1;
    bool bOk = RawStep(db, "begin immediate transaction;") &&
               sqlite3_prepare_v2(db, "select serialNo from tSerialNo where serialCode=?;", -1, &st,
                                  nullptr) == SQLITE_OK;
    if (bOk) {
        sqlite3_bind_int(st, 1, 5010);
        if (sqlite3_step(st) == SQLITE_ROW)
            nRecNo = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        bOk = sqlite3_prepare_v2(db,
                                 "update tSerialNo set serialNo=?,modifyTime=datetime('now','localtime') "
                                 "where serialCode=?;",
                                 -1, &st, nullptr) == SQLITE_OK;
    }
    if (bOk) {
        sqlite3_bind_int(st, 1, nRecNo + 1);
        sqlite3_bind_int(st, 2, 5010);
        bOk = sqlite3_step(st) == SQLITE_DONE && sqlite3_changes(db) == 1;
        sqlite3_finalize(st);
    }
    bOk = bOk && RawStep(db, "commit transaction;");
    sqlite3_close(db);
    if (!bOk)
        return false;

    // The element's row and the history row in one transaction.
    db = RawOpen(strDB);
    if (!db)
        return false;
    char szValue[32];
    snprintf(szValue, sizeof szValue, "%.1f", nValueNo / 10.0);
    bOk = RawStep(db, "begin immediate transaction;") &&
          sqlite3_prepare_v2(
              db,
              "update tHealthElement set valueNo=?,value=?,sourceNo=?,valueGeneratedTime=?,syncNo=?,"
              "modifyTime=datetime('now','localtime') where healthElementID=?;",
              -1, &st, nullptr) == SQLITE_OK;
    if (bOk) {
        sqlite3_bind_int(st, 1, nValueNo);
        sqlite3_bind_text(st, 2, szValue, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 3, 0);
        sqlite3_bind_text(st, 4, "2012-03-05 09:30:00.000", -1, SQLITE_STATIC);
        sqlite3_bind_int(st, 5, 0);
        sqlite3_bind_text(st, 6, "devTemperature", -1, SQLITE_STATIC);
        bOk = sqlite3_step(st) == SQLITE_DONE && sqlite3_changes(db) == 1;
        sqlite3_finalize(st);
    }
    if (bOk)
        bOk =
            sqlite3_prepare_v2(
                db,
                "insert into tHealthElementDataList "
                "(userNo,recNo,recDate,valueNo,lastValueNo,value,lastValue,"
                "unitName,healthElementID,healthElementName,healthElementType,healthElementTypeName,sourceNo,"
                "sourceName,valueGeneratedTime,lastRecNo,lastOpCode,status,note,modifyTime) "
                "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,-1,'0',?,?,datetime('now','localtime'));",
                -1, &st, nullptr) == SQLITE_OK;
    if (bOk) {
        int i = 1;
        sqlite3_bind_int(st, i++, 7);
        sqlite3_bind_int(st, i++, nRecNo);
        sqlite3_bind_int(st, i++, 20120305);
        sqlite3_bind_int(st, i++, nValueNo);
        sqlite3_bind_int(st, i++, nLastValueNo);
        sqlite3_bind_text(st, i++, szValue, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, i++, "", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, i++, "\xE2\x84\x83", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, i++, "devTemperature", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, i++, "n", -1, SQLITE_STATIC);
        sqlite3_bind_int(st, i++, 30);
        sqlite3_bind_text(st, i++, "t", -1, SQLITE_STATIC);
        sqlite3_bind_int(st, i++, 0);
        sqlite3_bind_text(st, i++, "s", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, i++, "2012-03-05 09:30:00.000", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, i++, "1", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, i++, "", -1, SQLITE_STATIC);
        bOk = sqlite3_step(st) == SQLITE_DONE && sqlite3_changes(db) == 1;
        sqlite3_finalize(st);
    }
    bOk = bOk && RawStep(db, "commit transaction;");
    if (!bOk)
        RawStep(db, "rollback transaction;");
    sqlite3_close(db);
    nLastValueNo = nValueNo;
    return bOk;
}

double RecordRaw(const std::wstring& strDB, int nValues) {
    char szPath[MAX_PATH * 3];
    WideCharToMultiByte(CP_UTF8, 0, strDB.c_str(), -1, szPath, sizeof szPath, nullptr, nullptr);
    int nLast = -29999;
    double t0 = Now();
    for (int i = 0; i < nValues; ++i)
        if (!RawRecordOne(szPath, 200 + i % 100, nLast))
            return -1;
    return Now() - t0;
}

// A round's rate; a failed round reads as 0 and is reported.
double Rate(double dSeconds, int nValues, bool& bFailed) {
    if (dSeconds <= 0) {
        bFailed = true;
        return 0;
    }
    return nValues / dSeconds;
}

} // namespace

int main() {
    CTempFolder folder;
    const std::wstring& strFolder = folder.Path();
    CQuietLink link;
    SetHealthLink(&link);
    g_pMyDatabase = new CMyDatabase();
    g_pMyDatabase->Init();

    std::wstring strStoreDB = MakeDatabase(strFolder, L"store.db");
    std::wstring strRawDB = MakeDatabase(strFolder, L"raw.db");
    bool bFailed = false;
    CBenchRounds writes;
    writes.Run(kRounds, [&] { return Rate(RecordRaw(strRawDB, kValues), kValues, bFailed); },
               [&] { return Rate(RecordThroughStore(strStoreDB, kValues, false), kValues, bFailed); });
    writes.Print("single writes", "raw", "store", "values/s");

    std::wstring strEmpty = MakeDatabase(strFolder, L"empty.db");
    std::wstring strFull = MakeDatabase(strFolder, L"full.db");
    AddHistory(strFull, kHistoryRows);
    CBenchRounds history;
    history.Run(kRounds, [&] { return Rate(RecordThroughStore(strEmpty, kValues, true), kValues, bFailed); },
                [&] { return Rate(RecordThroughStore(strFull, kValues, true), kValues, bFailed); });
    std::string strFullName = std::to_string(kHistoryRows) + "-rows";
    history.Print("load and record", "empty", strFullName.c_str(), "values/s");
    if (bFailed) {
        printf("error: recording failed\n");
        return 1;
    }
    return 0;
}
