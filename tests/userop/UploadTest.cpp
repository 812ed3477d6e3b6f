// The day's upload (4241) through the real server link to the test server,
// and the server's reply applied back: the record period and the
// classification of an uploaded program. The test server refuses what a
// real server would (an unknown user, a wrong field count).
#include "tests/userop/UserOpFixture.h"

#include "reminders/UserOpDataColumns.h"
#include "server/CommProtocol.h"
#include "server/Communication.h"
#include "tests/common/WaitFor.h"
#include "tools/testserver/TestServer.h"

namespace {

const int kUserNo = 10001;

class UploadTest : public UserOpTest {
protected:
    void SetUp() override {
        UserOpTest::SetUp();
        std::wstring strFixture = WindowsPathOf(HALVORA_SOURCE_DIR) + L"\\tools\\testserver\\fixture.sql";
        ASSERT_TRUE(m_data.Open(L":memory:", strFixture)) << m_data.LastError();
        ASSERT_TRUE(m_server.Start(0));
        m_pComm = std::make_unique<CCommunication>();
        ASSERT_EQ(m_pComm->CreateSocketThread(), 0);
        m_pComm->SetServerAddr(L"127.0.0.1", m_server.PortText(), 1, 3000);
        m_pComm->m_nLoginRetUserNo = kUserNo;
        g_pCommunication = m_pComm.get();
        SetUserOpLink(nullptr); // the program's own link: the real upload
        NewMonitor();
    }
    void TearDown() override {
        m_pComm->StopSocketThreads(2000);
        g_pCommunication = nullptr;
        m_server.Stop();
        UserOpTest::TearDown();
        m_pComm.reset();
    }

    CTestServerData m_data;
    CTestServer m_server{&m_data};
    std::unique_ptr<CCommunication> m_pComm;
};

TEST_F(UploadTest, TheDayReachesTheServerAndItsReplyClassifies) {
    ASSERT_TRUE(m_data.Exec("insert into tAppCatalogue values ('C:\\Web\\Web.exe',4,'浏览器',1);"
                            "update tUserOpSetting set recordSeconds=60;"));
    ASSERT_EQ(m_pMonitor->GetUserOpData().userNo, kUserNo);
    SwitchTo(L"C:\\Web\\web.exe");
    Work(L"C:\\Web\\web.exe", 3000);
    ASSERT_EQ(m_pMonitor->RecordUserOpertion(), 1);

    ASSERT_TRUE(WaitFor([&] { return m_data.CountUploads(COMMAND_USEROP_DATA) == 1; }));
    std::string strFields = m_data.QueryText("select fields from tUpload where command=4241;");
    EXPECT_EQ(strFields.rfind("10001\x02"
                              "20120305\x02"
                              "24\x02"
                              "3\x02"
                              "0\x02"
                              "c:\\web\\web.exe\x02"
                              "3\x02"
                              "100\x02"
                              "0\x02",
                              0),
              0u)
        << strFields;
    ASSERT_TRUE(WaitFor([&] { return m_pMonitor->GetRecordPeriod() == 60000; })) << "the reply's period";
    ASSERT_TRUE(WaitFor([&] {
        auto programs = m_pMonitor->GetProcessInfo();
        return !programs.empty() && programs[0].appType == 4;
    }));
    EXPECT_TRUE(WaitFor([&] {
        return QueryText(L"select appType||appName from tApplication where appFile='web.exe';") ==
               L"4c:\\web\\web.exe";
    }));
    EXPECT_EQ(m_pMonitor->GetAppTypeName(4), L"浏览器");
}

TEST_F(UploadTest, TheServerRefusesAnUnknownUserAndTheReplyChangesNothing) {
    SwitchTo(L"C:\\a.exe");
    Work(L"C:\\a.exe", 1000);
    struUserOpData data = m_pMonitor->GetUserOpData();
    data.userNo = 4242;
    size_t nBefore = m_server.RequestCount();
    ASSERT_EQ(m_pComm->UserOpDataUpLoad_asyn(UserOpUploadFields(data)), 0);
    ASSERT_TRUE(m_server.WaitForRequests(nBefore + 1, 5000));
    EXPECT_EQ(m_data.CountUploads(COMMAND_USEROP_DATA), 0);
    EXPECT_EQ(m_pMonitor->GetRecordPeriod(), CUserOperation::kDefaultRecordPeriodMs);
}

TEST_F(UploadTest, TheBuilderNeedsALoginAndAllFields) {
    struUserOpData data = m_pMonitor->GetUserOpData();
    std::vector<std::wstring> fields = UserOpUploadFields(data);
    ASSERT_EQ(fields.size(), 32u);
    fields.pop_back();
    EXPECT_EQ(m_pComm->UserOpDataUpLoad_asyn(fields), -1);
    m_pComm->m_nLoginRetUserNo = -1;
    EXPECT_EQ(m_pComm->UserOpDataUpLoad_asyn(UserOpUploadFields(data)), -1);
}

} // namespace
