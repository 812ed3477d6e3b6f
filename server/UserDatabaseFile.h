// CUserDatabaseFile: the user's database file as login prepares it. Login
// checks the file (PRAGMA quick_check and the tables the program needs);
// a damaged one is moved aside under a dated name beside it, never
// deleted, and a new one is made from the default database as on a first
// login. A new file is copied to a temporary name and renamed into place,
// so a kill during the copy never leaves a half-copied database under the
// real name.
//
// A sound database made by an earlier version lacks what later versions
// added to the default database. Login upgrades it before the loading: each
// table and index of the default database that the user's lacks is made
// from the default's own schema text (sqlite_master), a new table with the
// default's rows (the seeded lists), all in one transaction under the write
// lock. Nothing the user's database already has is touched; a failed
// upgrade rolls back whole and the file is then handled as a damaged one.
//
// The first-login work (the user's number stamped into the tables, the
// stored values asked of the server) is remembered in the user's database
// itself: the row "FirstLoginDone" of tConfig2 is written only once that
// work completed (the values' reply applied), so a start that finds the
// mark missing does the work again. The waiting user lives in memory
// between the request and its reply; it is atomic, read on the send-queue
// thread and set on the login thread.
#pragma once

#include <string>

class CUserDatabaseFile {
public:
    enum eCheck {
        DB_SOUND,      // passes the check
        DB_MISSING,    // no such file
        DB_DAMAGED,    // corrupt, not a database, or tables missing
        DB_UNREADABLE, // cannot be checked now (locked, no access): left alone
    };

    // Checks a database file; strReason receives what was found.
    static eCheck Check(const std::wstring& strPath, std::wstring& strReason);

    // Makes the user's database ready at strPath from the default database:
    // a missing file is created; with bCheck a damaged one is moved aside
    // first (strKeptAside receives its new name, else it is emptied). 0 when
    // the file is ready, -1 when it could not be made (logged).
    static int Prepare(const std::wstring& strDefaultDB, const std::wstring& strPath, bool bCheck,
                       std::wstring& strKeptAside);

    // Adds to the user's database at strPath what the default database has
    // and it lacks (see above): the number of tables and indexes made (0
    // when nothing lacked); -1 when the upgrade failed and was rolled back
    // (strReason says why; the file is as it was), -2 when it cannot run now
    // (busy, locked, the write lock not had: nothing was made).
    static int Upgrade(const std::wstring& strDefaultDB, const std::wstring& strPath, std::wstring& strReason);

    // Renames a file (and its journal) aside under a dated name in its own
    // folder; answers the new name, empty on failure (logged).
    static std::wstring MoveAside(const std::wstring& strPath);
    // Copies the default database to a temporary name beside strPath, then
    // renames it into place. false on failure (logged; nothing is left at
    // strPath).
    static bool CreateFromDefault(const std::wstring& strDefaultDB, const std::wstring& strPath);

    // The first-login mark of the user's database.
    static bool IsFirstLoginDone(const std::wstring& strPath);
    // The work of the user nUserNo waits for the values' reply of this run
    // (-1: nothing waits).
    static void SetFirstLoginPending(int nUserNo);
    // The values' reply was applied: writes the mark through the database
    // layer when work was waiting. 1 written, 0 nothing waiting, -1 failed.
    static int OnElementValuesApplied();

    // The message the user gets when the damaged database was replaced.
    static std::wstring ReplacedMessage(const std::wstring& strKeptAside);
};
