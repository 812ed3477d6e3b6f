// Health value recording benchmarks, on a fresh copy of the default database:
// - values recorded one by one through the store (serial number, then the
//   element's row and its history row in one transaction) against raw
//   sqlite3 running the same statements in the same transactions with the
//   same connection policy (a connection opened and closed per operation),
//   the same values bound as UTF-16 texts, the same synchronous setting
//   and the same folder; the store's loading and the raw side's reading of
//   the element are outside the timed part, and the two sides' last history
//   rows are compared after the rounds;
// - loading the elements and recording values with 1,000,000 history rows
//   present against an empty history: the cost must not grow with it;
// - a page's value batch (SetHealthElementValue_Batch): the history rows of
//   several elements in one batch, with the item pauses skipped (a clock
//   that does not sleep), so the figure is the store's own work per row.
// Each comparison alternates its two sides over several rounds
// (BenchRounds.h) and prints both medians with their spread and the ratio;
// the batch prints its median and spread.
// Prints "name: value" lines.
#include "bench/common/BenchRounds.h"
#include "core/Clock.h"
#include "core/Config.h"
#include "core/DateTimeHelper.h"
#include "core/MyDatabase.h"
#include "engine/ScriptValue.h"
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
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Single writes wait on disk syncs, which a shared machine makes uneven:
// many short rounds give a steadier median than a few long ones.
const int kWriteValues = 100;
const int kWriteRounds = 15;
const int kValues = 300;
const int kHistoryRows = 1000000;
const int kRounds = 5;
const int kBatchItems = 2000;
const int kBatchRounds = 9;
// The batch's elements: ids of the lengths the program's own have.
const wchar_t* const kBatchElements[] = {L"devTemperature", L"devHumidity", L"devCarbonDioxide",
                                         L"devFormaldehyde"};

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

// The batch's elements (devTemperature is there already), with its type and source.
void AddBatchElements(const std::wstring& strDB) {
    for (const wchar_t* szID : kBatchElements) {
        char szSql[512];
        snprintf(szSql, sizeof szSql,
                 "insert or ignore into tHealthElement (userNo,healthElementID,healthElementName,"
                 "healthElementType,valueNo,value,unitName,decLen,sourceNo,status,syncFlag,note) "
                 "values (7,'%ls','室内空气',30,-29999,'','%%',1,0,'1','0','');",
                 szID);
        Exec(strDB, szSql);
    }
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

// A round's rate; a failed round reads as 0 and is reported.
double Rate(double dSeconds, int nValues, bool& bFailed) {
    if (dSeconds <= 0) {
        bFailed = true;
        return 0;
    }
    return nValues / dSeconds;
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

// Pauses nothing: the batch's pause per item is the Part's timing, not the
// store's work.
class CNoPauseClock : public CClock {
public:
    void SleepMs(DWORD) override {}
};

// A page's batch: kBatchItems value items over the batch's elements, each
// with its own time and a history row.
CScriptValue MakeBatch(int nRound) {
    CScriptValue list = CScriptValue::MakeArray();
    const int nElements = static_cast<int>(sizeof kBatchElements / sizeof kBatchElements[0]);
    for (int i = 0; i < kBatchItems; ++i) {
        int nValueNo = 200 + (i + nRound) % 100;
        wchar_t szTime[32];
        swprintf(szTime, 32, L"2026-%02d-%02d %02d:%02d:%02d.000", 1 + nRound % 12, 1 + i / 1440 % 28,
                 i / 60 % 24, i % 60, nRound % 60);
        CScriptValue item = CScriptValue::MakeMap();
        item.SetItem(L"healthElementID", kBatchElements[i % nElements]);
        item.SetItem(L"valueNo", nValueNo);
        item.SetItem(L"value", std::to_wstring(nValueNo / 10) + L"." + std::to_wstring(nValueNo % 10));
        item.SetItem(L"valueGeneratedTime", szTime);
        list.Append(item);
    }
    return list;
}

// History rows per second of one batch through the store (loaded untimed).
double RecordBatch(const std::wstring& strDB, int nRound, bool& bFailed) {
    g_Config.m_strUserDBName = strDB;
    struEngine engine;
    engine.Load();
    CScriptValue list = MakeBatch(nRound);
    CNoPauseClock clock;
    SetClock(&clock);
    double t0 = Now();
    int nResult = engine.health.SetHealthElementValue_Batch(list);
    double dSeconds = Now() - t0;
    SetClock(nullptr);
    return nResult == 0 ? Rate(dSeconds, kBatchItems, bFailed) : Rate(0, kBatchItems, bFailed);
}

// The statements the store runs for one value, on raw sqlite3, with the
// store's binding: UTF-16 texts prepared and bound as the wrapper does.
bool RawStep(sqlite3* db, const wchar_t* szSql) {
    sqlite3_stmt* st = nullptr;
    bool bOk =
        sqlite3_prepare16_v2(db, szSql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    return bOk;
}

void BindText(sqlite3_stmt* st, int i, const wchar_t* sz) {
    sqlite3_bind_text16(st, i, sz, -1, SQLITE_TRANSIENT);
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

// The element as the store holds it after its loading (read before the
// timed part, as the store's loading is); its value follows the recordings.
struct struRawElement {
    std::wstring name, unitName, typeName, sourceName, status, note;
    int valueNo = -29999;
    std::wstring value;
};

std::wstring RawFirstText(sqlite3* db, const wchar_t* szSql) {
    sqlite3_stmt* st = nullptr;
    std::wstring str;
    if (sqlite3_prepare16_v2(db, szSql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
        sqlite3_column_text16(st, 0))
        str = static_cast<const wchar_t*>(sqlite3_column_text16(st, 0));
    sqlite3_finalize(st);
    return str;
}

struRawElement RawReadElement(const std::wstring& strDB) {
    sqlite3* db = nullptr;
    struRawElement e;
    if (sqlite3_open16(strDB.c_str(), &db) == SQLITE_OK) {
        const wchar_t kWhere[] = L" from tHealthElement where healthElementID='devTemperature';";
        e.name = RawFirstText(db, (std::wstring(L"select healthElementName") + kWhere).c_str());
        e.unitName = RawFirstText(db, (std::wstring(L"select unitName") + kWhere).c_str());
        e.status = RawFirstText(db, (std::wstring(L"select status") + kWhere).c_str());
        e.note = RawFirstText(db, (std::wstring(L"select note") + kWhere).c_str());
        e.value = RawFirstText(db, (std::wstring(L"select value") + kWhere).c_str());
        e.valueNo = static_cast<int>(std::wcstol(
            RawFirstText(db, (std::wstring(L"select valueNo") + kWhere).c_str()).c_str(), nullptr, 10));
        e.typeName = RawFirstText(
            db, L"select healthElementTypeName from tHealthElementType where healthElementType=30;");
        e.sourceName = RawFirstText(db, L"select sourceName from tHealthElementSourceType where sourceNo=0;");
    }
    sqlite3_close(db);
    return e;
}

bool RawRecordOne(const std::string& strDB, struRawElement& e, int nValueNo) {
    // The serial number: its own connection and transaction.
    sqlite3* db = RawOpen(strDB);
    if (!db)
        return false;
    sqlite3_stmt* st = nullptr;
    int nRecNo = 1;
    bool bOk = RawStep(db, L"begin immediate transaction;") &&
               sqlite3_prepare16_v2(db, L"select serialNo from tSerialNo where serialCode=?;", -1, &st,
                                    nullptr) == SQLITE_OK;
    if (bOk) {
        sqlite3_bind_int(st, 1, 5010);
        if (sqlite3_step(st) == SQLITE_ROW)
            nRecNo = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        bOk = sqlite3_prepare16_v2(db,
                                   L"update tSerialNo set serialNo=?,modifyTime=datetime('now','localtime') "
                                   L"where serialCode=?;",
                                   -1, &st, nullptr) == SQLITE_OK;
    }
    if (bOk) {
        sqlite3_bind_int(st, 1, nRecNo + 1);
        sqlite3_bind_int(st, 2, 5010);
        bOk = sqlite3_step(st) == SQLITE_DONE && sqlite3_changes(db) == 1;
        sqlite3_finalize(st);
    }
    bOk = bOk && RawStep(db, L"commit transaction;");
    sqlite3_close(db);
    if (!bOk)
        return false;

    // The element's row and the history row in one transaction.
    db = RawOpen(strDB);
    if (!db)
        return false;
    wchar_t szValue[32];
    swprintf(szValue, 32, L"%.1f", nValueNo / 10.0);
    const std::wstring strTime = GetCurTimeStr();
    bOk = RawStep(db, L"begin immediate transaction;") &&
          sqlite3_prepare16_v2(
              db,
              L"update tHealthElement set valueNo=?,value=?,sourceNo=?,valueGeneratedTime=?,syncNo=?,"
              L"modifyTime=datetime('now','localtime') where healthElementID=?;",
              -1, &st, nullptr) == SQLITE_OK;
    if (bOk) {
        sqlite3_bind_int(st, 1, nValueNo);
        BindText(st, 2, szValue);
        sqlite3_bind_int(st, 3, 0);
        BindText(st, 4, strTime.c_str());
        sqlite3_bind_int(st, 5, 0);
        BindText(st, 6, L"devTemperature");
        bOk = sqlite3_step(st) == SQLITE_DONE && sqlite3_changes(db) == 1;
        sqlite3_finalize(st);
    }
    if (bOk)
        bOk = sqlite3_prepare16_v2(
                  db,
                  L"insert into tHealthElementDataList "
                  L"(userNo,recNo,recDate,valueNo,lastValueNo,value,lastValue,"
                  L"unitName,healthElementID,healthElementName,healthElementType,healthElementTypeName,"
                  L"sourceNo,"
                  L"sourceName,valueGeneratedTime,lastRecNo,lastOpCode,status,note,modifyTime) "
                  L"values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,-1,'0',?,?,datetime('now','localtime'));",
                  -1, &st, nullptr) == SQLITE_OK;
    if (bOk) {
        int i = 1;
        sqlite3_bind_int(st, i++, 7);
        sqlite3_bind_int(st, i++, nRecNo);
        sqlite3_bind_int(st, i++, GetCurDateInt());
        sqlite3_bind_int(st, i++, nValueNo);
        sqlite3_bind_int(st, i++, e.valueNo);
        BindText(st, i++, szValue);
        BindText(st, i++, e.value.c_str());
        BindText(st, i++, e.unitName.c_str());
        BindText(st, i++, L"devTemperature");
        BindText(st, i++, e.name.c_str());
        sqlite3_bind_int(st, i++, 30);
        BindText(st, i++, e.typeName.c_str());
        sqlite3_bind_int(st, i++, 0);
        BindText(st, i++, e.sourceName.c_str());
        BindText(st, i++, strTime.c_str());
        BindText(st, i++, e.status.c_str());
        BindText(st, i++, e.note.c_str());
        bOk = sqlite3_step(st) == SQLITE_DONE && sqlite3_changes(db) == 1;
        sqlite3_finalize(st);
    }
    bOk = bOk && RawStep(db, L"commit transaction;");
    if (!bOk)
        RawStep(db, L"rollback transaction;");
    sqlite3_close(db);
    if (bOk) {
        e.valueNo = nValueNo;
        e.value = szValue;
    }
    return bOk;
}

double RecordRaw(const std::wstring& strDB, int nValues) {
    char szPath[MAX_PATH * 3];
    WideCharToMultiByte(CP_UTF8, 0, strDB.c_str(), -1, szPath, sizeof szPath, nullptr, nullptr);
    struRawElement element = RawReadElement(strDB);
    double t0 = Now();
    for (int i = 0; i < nValues; ++i)
        if (!RawRecordOne(szPath, element, 200 + i % 100))
            return -1;
    return Now() - t0;
}

// The last history row without its times and number: the raw side must
// have written what the store wrote.
std::wstring LastHistoryRow(const std::wstring& strDB) {
    sqlite3* db = nullptr;
    std::wstring str;
    if (sqlite3_open16(strDB.c_str(), &db) == SQLITE_OK)
        str = RawFirstText(db,
                           L"select userNo||'|'||recDate||'|'||valueNo||'|'||lastValueNo||'|'||value||'|'||"
                           L"lastValue||'|'||unitName||'|'||healthElementID||'|'||healthElementName||'|'||"
                           L"healthElementType||'|'||healthElementTypeName||'|'||sourceNo||'|'||sourceName||"
                           L"'|'||lastRecNo||'|'||lastOpCode||'|'||status||'|'||note "
                           L"from tHealthElementDataList order by recNo desc limit 1;");
    sqlite3_close(db);
    return str;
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
    writes.Run(
        kWriteRounds, [&] { return Rate(RecordRaw(strRawDB, kWriteValues), kWriteValues, bFailed); },
        [&] { return Rate(RecordThroughStore(strStoreDB, kWriteValues, false), kWriteValues, bFailed); });
    writes.Print("single writes", "raw", "store", "values/s");
    bool bAlike = LastHistoryRow(strRawDB) == LastHistoryRow(strStoreDB) && !LastHistoryRow(strRawDB).empty();
    printf("single writes raw and store rows alike: %s\n", bAlike ? "yes" : "no");
    if (!bAlike)
        bFailed = true;

    std::wstring strEmpty = MakeDatabase(strFolder, L"empty.db");
    std::wstring strFull = MakeDatabase(strFolder, L"full.db");
    AddHistory(strFull, kHistoryRows);
    CBenchRounds history;
    history.Run(
        kRounds, [&] { return Rate(RecordThroughStore(strEmpty, kValues, true), kValues, bFailed); },
        [&] { return Rate(RecordThroughStore(strFull, kValues, true), kValues, bFailed); });
    std::string strFullName = std::to_string(kHistoryRows) + "-rows";
    history.Print("load and record", "empty", strFullName.c_str(), "values/s");

    std::wstring strBatchDB = MakeDatabase(strFolder, L"batch.db");
    AddBatchElements(strBatchDB);
    std::vector<double> batchRates;
    for (int i = 0; i < kBatchRounds; ++i)
        batchRates.push_back(RecordBatch(strBatchDB, i, bFailed));
    printf("history batch rows/s store: %.0f (spread %.0f-%.0f, %d rounds of %d items)\n",
           CBenchRounds::Median(batchRates), *std::min_element(batchRates.begin(), batchRates.end()),
           *std::max_element(batchRates.begin(), batchRates.end()), kBatchRounds, kBatchItems);
    if (bFailed) {
        printf("error: recording failed\n");
        return 1;
    }
    return 0;
}
