// The user database of a test: a fresh copy of the default database (the
// one the build puts beside the program) in the test's folder, named as the
// program's user database. UseDefaultDatabaseCopy does only the copy, for
// fixtures that keep one database layer for the whole run; CTestUserDatabase
// adds a layer of the test's own (a layer's SQL thread keeps the first user
// database it opened, so a fresh file wants a fresh layer) as g_pMyDatabase,
// and Close undoes all of it. Header only: the test executables link the
// database layer through the program's libraries.
#pragma once

#include "core/Config.h"
#include "core/MyDatabase.h"
#include "core/global.h"
#include "tests/common/TempFolder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

// Copies the default database to strFile and makes it the user database
// (g_Config.m_strUserDBName). Use as ASSERT_TRUE(UseDefaultDatabaseCopy(...)).
inline ::testing::AssertionResult UseDefaultDatabaseCopy(const std::wstring& strFile) {
    std::wstring strDefault = WindowsPathOf(HALVORA_DIST_DIR) + L"\\Nimbo10.db";
    if (!CopyFileW(strDefault.c_str(), strFile.c_str(), FALSE))
        return ::testing::AssertionFailure() << "default database missing";
    g_Config.m_strUserDBName = strFile;
    return ::testing::AssertionSuccess();
}

class CTestUserDatabase {
public:
    CTestUserDatabase() = default;
    CTestUserDatabase(const CTestUserDatabase&) = delete;
    CTestUserDatabase& operator=(const CTestUserDatabase&) = delete;
    ~CTestUserDatabase() { Close(); }

    // A fresh copy of the default database at strFile, opened by a layer of
    // its own as g_pMyDatabase. Use as ASSERT_TRUE(m_userDB.Open(...)).
    ::testing::AssertionResult Open(const std::wstring& strFile) {
        ::testing::AssertionResult copied = UseDefaultDatabaseCopy(strFile);
        if (!copied)
            return copied;
        m_strPath = strFile;
        m_pDatabase = std::make_unique<CMyDatabase>();
        g_pMyDatabase = m_pDatabase.get();
        if (m_pDatabase->Init() != 0)
            return ::testing::AssertionFailure() << "the database layer did not start";
        return ::testing::AssertionSuccess();
    }
    // Clears g_pMyDatabase and the user database's name and ends the layer;
    // nothing when it is not open.
    void Close() {
        if (!m_pDatabase)
            return;
        if (g_pMyDatabase == m_pDatabase.get())
            g_pMyDatabase = nullptr;
        m_pDatabase.reset();
        g_Config.m_strUserDBName.clear();
    }

    CMyDatabase* Get() const { return m_pDatabase.get(); }
    CMyDatabase* operator->() const { return m_pDatabase.get(); }
    const std::wstring& Path() const { return m_strPath; }

private:
    std::unique_ptr<CMyDatabase> m_pDatabase;
    std::wstring m_strPath;
};
