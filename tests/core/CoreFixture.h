// Fixtures of the core tests: a temporary folder holding a fresh copy of the
// default database, made the user database of g_Config, with a test table
// tTest(id, v) beside the schema's own tables.
#pragma once

#include "core/Config.h"
#include "core/CppSQLite3DB.h"
#include "tests/common/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

// The installed default database of the build.
std::wstring DefaultDatabasePath();

class CFreshDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A text column of the test table, in id order.
    std::wstring Values();
    int RowCount(const std::wstring& strTable);

    CTempFolder m_folder;
    std::wstring m_strDB;
    std::wstring m_strSavedUserDB;
};
