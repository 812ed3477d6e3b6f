// CUserDatabaseFile; see UserDatabaseFile.h.
#include "server/UserDatabaseFile.h"

#include "core/CppSQLite3DB.h"
#include "core/CxLog.h"
#include "core/MyDatabase.h"
#include "core/TextToInt.h"

#include <sqlite3.h>
#include <windows.h>

#include <atomic>
#include <cwchar>
#include <vector>

namespace {

// The tables the program reads and writes in a user's database.
const wchar_t* const kNeededTables[] = {
    L"tConfig2",
    L"tSerialNo",
    L"tUser",
    L"tUserExp",
    L"tHealthElement",
    L"tHealthElementDataList",
    L"tDictHealthElementOpList",
    L"tHealthElementType",
    L"tHealthElementSourceType",
    L"tHealthElementSourceTypeOpList",
    L"tHealthElementSource",
    L"tHealthElementSourceOpList",
};

const wchar_t kFirstLoginMark[] = L"FirstLoginDone";

std::atomic<int> g_nFirstLoginPendingUserNo{-1};

bool FileExists(const std::wstring& strPath) {
    DWORD dwAttr = GetFileAttributesW(strPath.c_str());
    return dwAttr != INVALID_FILE_ATTRIBUTES && !(dwAttr & FILE_ATTRIBUTE_DIRECTORY);
}

// SQLite's answers that say the file itself is bad, not that it is busy.
bool IsDamageCode(int nCode) {
    int nPrimary = nCode & 0xFF;
    return nPrimary == SQLITE_CORRUPT || nPrimary == SQLITE_NOTADB;
}

// The first table of kNeededTables that the database lacks, or empty.
std::wstring MissingTable(CppSQLite3DB& db) {
    for (const wchar_t* szTable : kNeededTables) {
        CppSQLite3Query q = db.RunQuery(L"select count(*) from sqlite_master where type='table' and name=?;",
                                        {std::wstring(szTable)});
        bool bFound = !q.IsEof() && TextToInt(q.GetFieldText(0)) > 0;
        q.Finalize();
        if (!bFound)
            return szTable;
    }
    return std::wstring();
}

std::wstring DatedStamp() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    wchar_t sz[32];
    swprintf(sz, 32, L"%04u%02u%02u-%02u%02u%02u", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
             st.wSecond);
    return sz;
}

// "x/Nimbo10_u.db" -> "x/Nimbo10_u.damaged-<stamp>[-n].db".
std::wstring AsideName(const std::wstring& strPath, int nAttempt) {
    size_t nSlash = strPath.find_last_of(L"\\/");
    size_t nDot = strPath.rfind(L'.');
    bool bHasExt = nDot != std::wstring::npos && (nSlash == std::wstring::npos || nDot > nSlash);
    std::wstring strBase = bHasExt ? strPath.substr(0, nDot) : strPath;
    std::wstring strExt = bHasExt ? strPath.substr(nDot) : std::wstring();
    std::wstring strName = strBase + L".damaged-" + DatedStamp();
    if (nAttempt > 0)
        strName += L"-" + std::to_wstring(nAttempt);
    return strName + strExt;
}

// The schema name the default database is attached under during an upgrade.
const wchar_t kDefaultSchema[] = L"halvDefault";

// A table or index of the default database that the user's lacks.
struct struMissingObject {
    std::wstring strType; // "table" or "index"
    std::wstring strName;
    std::wstring strSQL;  // the default's own "create" text
};

// "name" as an SQL identifier (names come from the default database).
std::wstring QuotedName(const std::wstring& strName) {
    std::wstring strQuoted = L"\"";
    for (wchar_t c : strName)
        strQuoted += c == L'"' ? std::wstring(L"\"\"") : std::wstring(1, c);
    return strQuoted + L"\"";
}

// The default's tables, then its indexes, that the user's database lacks
// under any kind. SQLite's own objects and the automatic indexes of
// constraints (no text) come with their tables.
std::vector<struMissingObject> MissingObjects(CppSQLite3DB& db) {
    std::vector<struMissingObject> objects;
    CppSQLite3Query q = db.RunQuery(std::wstring(L"select type,name,sql from ") + kDefaultSchema +
                                    L".sqlite_master where type in ('table','index') and sql is not null "
                                    L"and name not like 'sqlite\\_%' escape '\\' "
                                    L"and name not in (select name from main.sqlite_master) "
                                    L"order by type='index', rowid;");
    while (!q.IsEof()) {
        objects.push_back({q.GetFieldText(0), q.GetFieldText(1), q.GetFieldText(2)});
        q.MoveNext();
    }
    q.Finalize();
    return objects;
}

// The statements that make the objects: a table's text, then its rows
// copied from the default (exactly as many as the default holds).
SQLStatementList UpgradeStatements(CppSQLite3DB& db, const std::vector<struMissingObject>& objects) {
    SQLStatementList list;
    for (const struMissingObject& obj : objects) {
        list.emplace_back(obj.strSQL);
        if (obj.strType != L"table")
            continue;
        std::wstring strSource = std::wstring(kDefaultSchema) + L"." + QuotedName(obj.strName);
        CppSQLite3Query q = db.RunQuery(L"select count(*) from " + strSource + L";");
        int nRows = q.IsEof() ? 0 : TextToInt(q.GetFieldText(0));
        q.Finalize();
        struSQLStatement copy;
        copy.strSQL = L"insert into main." + QuotedName(obj.strName) + L" select * from " + strSource + L";";
        copy.nExpectChanges = nRows;
        list.push_back(std::move(copy));
    }
    return list;
}

// The database layer's write lock while the layer is in use (before this
// run's loading nothing writes and the lock is not yet given out).
bool TakeWriteLock(bool& bTaken) {
    bTaken = false;
    if (!g_pMyDatabase || !g_pMyDatabase->IsInited())
        return true;
    bTaken = g_pMyDatabase->LockSqliteTable(L"UserDatabaseUpgrade", -1) == 0;
    return bTaken;
}

int RunUpgrade(CppSQLite3DB& db, const std::wstring& strPath, std::wstring& strReason) {
    std::vector<struMissingObject> objects = MissingObjects(db);
    if (objects.empty())
        return 0;
    SQLStatementList list = UpgradeStatements(db, objects);
    bool bLocked = false;
    if (!TakeWriteLock(bLocked)) {
        strReason = L"write lock not taken";
        return -2;
    }
    int nResult = -1;
    try {
        nResult = db.RunTransaction(list, &strReason);
    } catch (const CppSQLite3Exception& e) {
        strReason = L"rollback: " + std::wstring(e.ErrorMessage());
    }
    if (bLocked)
        g_pMyDatabase->UnLockSqliteTable(L"UserDatabaseUpgrade");
    if (nResult != 0)
        return -1;
    for (const struMissingObject& obj : objects)
        HLOG(LOG_LEVEL_MESSAGE, L"user database[%ls] upgraded: %ls %ls added", strPath.c_str(),
             obj.strType.c_str(), obj.strName.c_str());
    return static_cast<int>(objects.size());
}

} // namespace

CUserDatabaseFile::eCheck CUserDatabaseFile::Check(const std::wstring& strPath, std::wstring& strReason) {
    strReason.clear();
    if (!FileExists(strPath)) {
        strReason = L"missing";
        return DB_MISSING;
    }
    CppSQLite3DB db;
    try {
        db.Open(strPath);
        CppSQLite3Query q = db.RunQuery(L"PRAGMA quick_check;");
        std::wstring strCheck = q.IsEof() ? L"" : q.GetFieldText(0);
        q.Finalize();
        if (strCheck != L"ok") {
            strReason = L"quick_check: " + strCheck;
            return DB_DAMAGED;
        }
        std::wstring strMissing = MissingTable(db);
        if (!strMissing.empty()) {
            strReason = L"table " + strMissing + L" missing";
            return DB_DAMAGED;
        }
        db.Close();
    } catch (const CppSQLite3Exception& e) {
        strReason = e.ErrorMessage();
        return IsDamageCode(e.ErrorCode()) ? DB_DAMAGED : DB_UNREADABLE;
    }
    return DB_SOUND;
}

std::wstring CUserDatabaseFile::MoveAside(const std::wstring& strPath) {
    for (int nAttempt = 0; nAttempt < 100; ++nAttempt) {
        std::wstring strAside = AsideName(strPath, nAttempt);
        if (FileExists(strAside))
            continue;
        if (!MoveFileExW(strPath.c_str(), strAside.c_str(), MOVEFILE_WRITE_THROUGH)) {
            HLOG(LOG_LEVEL_ERROR, L"MoveFileEx[%ls]to[%ls] err[%lu]!!!", strPath.c_str(), strAside.c_str(),
                 GetLastError());
            return std::wstring();
        }
        // A journal left beside the name would be played into the new file.
        std::wstring strJournal = strPath + L"-journal";
        if (FileExists(strJournal))
            MoveFileExW(strJournal.c_str(), (strAside + L"-journal").c_str(), MOVEFILE_WRITE_THROUGH);
        return strAside;
    }
    HLOG(LOG_LEVEL_ERROR, L"no free name to keep [%ls] aside", strPath.c_str());
    return std::wstring();
}

bool CUserDatabaseFile::CreateFromDefault(const std::wstring& strDefaultDB, const std::wstring& strPath) {
    std::wstring strTemp = strPath + L".tmp";
    // A copy a kill interrupted earlier is never used.
    DeleteFileW(strTemp.c_str());
    BOOL bCancel = FALSE;
    if (!CopyFileExW(strDefaultDB.c_str(), strTemp.c_str(), nullptr, nullptr, &bCancel, 0)) {
        HLOG(LOG_LEVEL_ERROR, L"CopyFileEx[%ls]to[%ls] err!!!", strDefaultDB.c_str(), strTemp.c_str());
        DeleteFileW(strTemp.c_str());
        return false;
    }
    HANDLE hFile = CreateFileW(strTemp.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (hFile != INVALID_HANDLE_VALUE) {
        FlushFileBuffers(hFile);
        CloseHandle(hFile);
    }
    if (!MoveFileExW(strTemp.c_str(), strPath.c_str(), MOVEFILE_WRITE_THROUGH)) {
        HLOG(LOG_LEVEL_ERROR, L"MoveFileEx[%ls]to[%ls] err[%lu]!!!", strTemp.c_str(), strPath.c_str(),
             GetLastError());
        DeleteFileW(strTemp.c_str());
        return false;
    }
    return true;
}

int CUserDatabaseFile::Upgrade(const std::wstring& strDefaultDB, const std::wstring& strPath,
                               std::wstring& strReason) {
    strReason.clear();
    CppSQLite3DB db;
    int nMade = -1;
    try {
        db.Open(strPath);
        db.RunStatement(std::wstring(L"attach database ? as ") + kDefaultSchema + L";", {strDefaultDB});
        nMade = RunUpgrade(db, strPath, strReason);
        db.RunStatement(std::wstring(L"detach database ") + kDefaultSchema + L";");
        db.Close();
    } catch (const CppSQLite3Exception& e) {
        // Outside the transaction: nothing was made. Only a file that SQLite
        // calls bad is the user's database's fault.
        if (strReason.empty())
            strReason = e.ErrorMessage();
        nMade = IsDamageCode(e.ErrorCode()) ? -1 : -2;
    }
    if (nMade == -2)
        HLOG(LOG_LEVEL_WARNING, L"user database[%ls] not upgraded now: %ls", strPath.c_str(), strReason.c_str());
    else if (nMade < 0)
        HLOG(LOG_LEVEL_ERROR, L"user database[%ls] not upgraded: %ls", strPath.c_str(), strReason.c_str());
    return nMade;
}

int CUserDatabaseFile::Prepare(const std::wstring& strDefaultDB, const std::wstring& strPath, bool bCheck,
                               std::wstring& strKeptAside) {
    strKeptAside.clear();
    std::wstring strReason;
    eCheck eState = bCheck ? Check(strPath, strReason) : (FileExists(strPath) ? DB_SOUND : DB_MISSING);
    // A database that cannot take what this version adds is no more usable
    // than a damaged one.
    if (bCheck && eState == DB_SOUND) {
        int nUpgrade = Upgrade(strDefaultDB, strPath, strReason);
        if (nUpgrade == -1) {
            strReason = L"upgrade failed: " + strReason;
            eState = DB_DAMAGED;
        } else if (nUpgrade == -2) {
            eState = DB_UNREADABLE;
        }
    }
    if (eState == DB_SOUND)
        return 0;
    if (eState == DB_UNREADABLE) {
        // Busy or locked is no damage: the file stays, the loading will tell.
        HLOG(LOG_LEVEL_WARNING, L"user database[%ls] not checked: %ls", strPath.c_str(), strReason.c_str());
        return 0;
    }
    if (eState == DB_DAMAGED) {
        strKeptAside = MoveAside(strPath);
        if (strKeptAside.empty())
            return -1;
        HLOG(LOG_LEVEL_ERROR, L"user database[%ls] damaged (%ls); kept as [%ls], a new one is made",
             strPath.c_str(), strReason.c_str(), strKeptAside.c_str());
    }
    return CreateFromDefault(strDefaultDB, strPath) ? 0 : -1;
}

bool CUserDatabaseFile::IsFirstLoginDone(const std::wstring& strPath) {
    CppSQLite3DB db;
    try {
        db.Open(strPath);
        CppSQLite3Query q =
            db.RunQuery(L"select count(*) from tConfig2 where ID=?;", {std::wstring(kFirstLoginMark)});
        bool bDone = !q.IsEof() && TextToInt(q.GetFieldText(0)) > 0;
        q.Finalize();
        db.Close();
        return bDone;
    } catch (const CppSQLite3Exception& e) {
        HLOG_SQLITE_EXCEPTION(L"IsFirstLoginDone", e);
        return false;
    }
}

void CUserDatabaseFile::SetFirstLoginPending(int nUserNo) {
    g_nFirstLoginPendingUserNo = nUserNo;
}

int CUserDatabaseFile::OnElementValuesApplied() {
    int nUserNo = g_nFirstLoginPendingUserNo.exchange(-1);
    if (nUserNo == -1)
        return 0;
    int nChanged = g_pMyDatabase ? g_pMyDatabase->ExecuteSQLCommandWithReturn(
                                       L"insert or replace into tConfig2 (ID,value,status,modifyTime) "
                                       L"values (?,?,'1',datetime('now','localtime'));",
                                       {std::wstring(kFirstLoginMark), std::to_wstring(nUserNo)})
                                 : -1;
    if (nChanged != 1) {
        HLOG(LOG_LEVEL_ERROR, L"first-login mark not written [%d]", nChanged);
        g_nFirstLoginPendingUserNo = nUserNo;
        return -1;
    }
    return 1;
}

std::wstring CUserDatabaseFile::ReplacedMessage(const std::wstring& strKeptAside) {
    return L"您的本地数据文件已损坏，已另存为：\n" + strKeptAside +
           L"\n并重新建立了新的数据文件，服务器上的数据将重新下载。";
}
