// A finished assessment reaches the test server: the page hands it over,
// the heartbeat reports a server mark below the new report's, and the link
// uploads the report (4245) with the program's own server tables.
#include "core/Config.h"
#include "core/MyDatabase.h"
#include "reminders/assessInfo.h"
#include "tests/common/WaitFor.h"
#include "tests/reminders/RemindersFixture.h"
#include "tests/server/ServerLinkFixture.h"

namespace {

class AssessUploadTest : public ServerLinkTest {
protected:
    void SetUp() override {
        ServerLinkTest::SetUp();
        UseFreshUserDatabase(m_folder);
        SetReminderLink(&m_link);
        g_pAssessInfo = &m_assess;
        m_pComm->SetSyncTables(&m_programTables);
    }
    void TearDown() override {
        ServerLinkTest::TearDown();
        g_pAssessInfo = nullptr;
        SetReminderLink(nullptr);
        g_Config.m_strUserDBName.clear();
    }
    int Heartbeat() {
        int nResult = m_pComm->PluseCheck_asyn(-1);
        WaitIdle();
        return nResult;
    }

    CTempFolder m_folder;
    CRecordingReminderLink m_link;
    CAssessInfo m_assess;
    CSyncTables m_programTables;
};

TEST_F(AssessUploadTest, TheNewReportIsUploadedWhenTheServersMarkIsOlder) {
    ASSERT_EQ(m_assess.LoadFromDB(), 1);
    // No report yet: the mark is -1 and nothing is uploaded.
    EXPECT_EQ(m_programTables.GetAssessMark(), -1);
    EXPECT_EQ(m_pComm->UserAssessReportUpLoad_asyn(), -1);

    ASSERT_EQ(
        g_pMyDatabase->ExecuteSQLCommandWithReturn(
            L"insert into tUserAssessReport values (10001, 20120305, 80, 12, '总评', 81, 11, 82, 12, 83, 13, "
            L"84, 14, 85, 15, 86, 16, 87, 17, 88, 18, 89, 19, 90, 20, 3, '1', '备注', '');"),
        1);
    CScriptValue m = CScriptValue::MakeMap();
    m.SetItem(L"assessDate", 20120305);
    m.SetItem(L"assessPoint_all", 80);
    m.SetItem(L"assessRank_all", 12);
    EXPECT_EQ(m_assess.AssessAfterProc(m), 0);
    EXPECT_EQ(m_programTables.GetAssessMark(), 2012030503);
    EXPECT_EQ(m_programTables.GetAssessSyncNo(), 3);

    // The server knows no report of this user (-1): the heartbeat uploads nothing.
    ASSERT_EQ(Heartbeat(), 0);
    EXPECT_EQ(m_data.CountUploads(4245), 0);
    // The server's mark is older: the heartbeat uploads the report once.
    ASSERT_TRUE(m_data.Exec("update tTableVersion set version=0 where field=16;"));
    ASSERT_EQ(Heartbeat(), 0);
    ASSERT_TRUE(WaitFor([&] { return m_data.CountUploads(4245) == 1; }));
    std::string strFields = m_data.QueryText("select fields from tUpload where command=4245;");
    EXPECT_EQ(strFields.substr(0, strFields.find('\x02', strFields.find("20120305"))), "10001\x02"
                                                                                       "20120305");
    EXPECT_NE(strFields.find("\x02"
                             "90\x02"
                             "20\x02"
                             "3\x02"
                             "1\x02"),
              std::string::npos)
        << strFields;
    EXPECT_EQ(m_data.QueryText("select assessDate*100+syncNo from tAssessReport;"), "2012030503");
    // The server now holds it: the next heartbeat uploads nothing more.
    ASSERT_EQ(Heartbeat(), 0);
    EXPECT_EQ(m_data.CountUploads(4245), 1);
    // A server mark above the local one (a report made elsewhere) takes nothing either.
    ASSERT_TRUE(m_data.Exec("update tTableVersion set version=2099010101 where field=16;"));
    ASSERT_EQ(Heartbeat(), 0);
    EXPECT_EQ(m_data.CountUploads(4245), 1);
}

} // namespace
