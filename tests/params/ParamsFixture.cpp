// The parameter and upload tests' fixture; see ParamsFixture.h.
#include "tests/params/ParamsFixture.h"

#include "core/Config.h"
#include "core/global.h"
#include "server/SocketThread.h"
#include "tests/common/WaitFor.h"

void ParamsTest::SetUp() {
    ASSERT_TRUE(m_userDB.Open(m_folder.File(L"user.db")));
    ASSERT_TRUE(
        Exec(L"update tUser set userNo=?,userID='demo',syncNo=1,userGroupNo=1,userMessNo=0;", {kUserNo}));
    m_pUser.reset(new CUserInfo());
    g_pUserInfo = m_pUser.get();
    ASSERT_EQ(1, m_pUser->ReadUserFromDB());
    m_pParameter.reset(new CParameter());
    g_pParameter = m_pParameter.get();
    m_pFuncOp.reset(new CFuncOp());
    g_pFuncOp = m_pFuncOp.get();
    m_pUserAction.reset(new CUserAction());
    g_pUserAction = m_pUserAction.get();
    m_pHealthNote.reset(new CHealthNote());
    g_pHealthNote = m_pHealthNote.get();

    std::string strFixture = HALVORA_TESTSERVER_FIXTURE;
    ASSERT_TRUE(m_data.Open(L":memory:", L"Z:" + std::wstring(strFixture.begin(), strFixture.end())))
        << m_data.LastError();
    ASSERT_TRUE(m_primary.Start(0));
    ASSERT_TRUE(m_backup.Start(0));
    m_pComm.reset(new CCommunication());
    m_pComm->SetHost(&m_host);
    ASSERT_EQ(0, m_pComm->CreateSocketThread(1));
    m_pComm->SetServerAddr(L"127.0.0.1", m_primary.PortText(), 1, 1500);
    m_pComm->SetServerAddrBak(L"127.0.0.1", m_backup.PortText(), 1, 1500);
    m_pComm->m_nLoginRetUserNo = kUserNo;
    m_pComm->m_nLoginRetAreaCodeNo = 101010100;
    g_pCommunication = m_pComm.get();
}

void ParamsTest::TearDown() {
    if (m_pComm)
        m_pComm->StopSocketThreads(5000);
    g_pCommunication = nullptr;
    m_pComm.reset();
    m_primary.Stop();
    m_backup.Stop();
    g_pHealthNote = nullptr;
    g_pUserAction = nullptr;
    g_pFuncOp = nullptr;
    g_pParameter = nullptr;
    g_pUserInfo = nullptr;
    m_userDB.Close();
}

bool ParamsTest::WaitIdle(DWORD nLimitMs) {
    CSocketThread* pThread = m_pComm->GetThread(0);
    return WaitFor([&] { return pThread->IsIdle(); }, nLimitMs);
}

std::wstring ParamsTest::Query(const std::wstring& strSql, const SQLParams& params) {
    SQLResultTable table;
    if (m_userDB->SelectTableWithReturn(strSql, table, params) != 0 || table.empty() || table[0].empty())
        return L"<none>";
    return table[0][0];
}

int ParamsTest::QueryInt(const std::wstring& strSql, const SQLParams& params) {
    return TextToInt(Query(strSql, params));
}

bool ParamsTest::Exec(const std::wstring& strSql, const SQLParams& params) {
    return m_userDB->ExecuteSQLCommandWithReturn(strSql, params) >= 0;
}

void ParamsTest::AddNote(int noteNo, const std::wstring& strContent) {
    ASSERT_TRUE(
        Exec(L"insert into tHealthNote values(?,?,20120304,'标题',?,'1','2012-03-04 09:00:00','1','0','0',"
             L"'0',0,'1','',datetime('now','localtime'));",
             {kUserNo, noteNo, strContent}));
}

void ParamsTest::AddAction(int recNo) {
    ASSERT_TRUE(Exec(L"insert into tUserActionDataList values(?,?,20120304,7,'1','2','0','0',0,'1','',"
                     L"datetime('now','localtime'));",
                     {kUserNo, recNo}));
}

std::vector<int> ParamsTest::SentNumbers(int nCommand) {
    std::vector<int> numbers;
    for (const struServerRequest& r : m_primary.Requests())
        if (r.nCommand == nCommand && r.vecFields.size() >= 2)
            numbers.push_back(atoi(r.vecFields[1].c_str()));
    return numbers;
}

std::wstring Reply(const std::vector<std::wstring>& vecFields) {
    std::wstring out;
    for (const std::wstring& s : vecFields)
        out += s + L'\x02';
    return out;
}
