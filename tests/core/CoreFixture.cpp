// The core tests' fixtures; see CoreFixture.h.
#include "tests/core/CoreFixture.h"

std::wstring DefaultDatabasePath() {
    return WindowsPathOf(HALVORA_DIST_DIR) + L"\\Nimbo10.db";
}

void CFreshDatabaseTest::SetUp() {
    m_strDB = m_folder.File(L"Nimbo10_test.db");
    ASSERT_TRUE(CopyFileW(DefaultDatabasePath().c_str(), m_strDB.c_str(), FALSE))
        << "default database built?";
    CppSQLite3DB db;
    db.Open(m_strDB);
    db.RunStatement(L"create table tTest(id integer primary key autoincrement, v text);");
    db.Close();
    m_strSavedUserDB = g_Config.m_strUserDBName;
    g_Config.m_strUserDBName = m_strDB;
}

void CFreshDatabaseTest::TearDown() {
    g_Config.m_strUserDBName = m_strSavedUserDB;
}

std::wstring CFreshDatabaseTest::Values() {
    CppSQLite3DB db;
    db.Open(m_strDB);
    CppSQLite3Query q = db.RunQuery(L"select v from tTest order by id;");
    std::wstring strAll;
    while (!q.IsEof()) {
        if (!strAll.empty())
            strAll += L",";
        strAll += q.GetFieldText(0);
        q.MoveNext();
    }
    return strAll;
}

int CFreshDatabaseTest::RowCount(const std::wstring& strTable) {
    CppSQLite3DB db;
    db.Open(m_strDB);
    CppSQLite3Query q = db.RunQuery(L"select count(*) from " + strTable + L";");
    return _wtoi(q.GetFieldText(0));
}
