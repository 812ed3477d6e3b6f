// The computer-use tests' fixture; see UserOpFixture.h.
#include "tests/userop/UserOpFixture.h"

#include "core/MyDatabase.h"
#include "core/global.h"

#include "tests/common/DirectDatabase.h"
#include "tests/common/TestUserDatabase.h"

#include <algorithm>

bool CScriptedProbe::GetLastInputTick(uint64_t& nTick) {
    ++m_nInputReads;
    std::lock_guard<std::mutex> lock(m_cs);
    nTick = m_nInputTick;
    return m_bHasInput;
}

eForegroundProgram CScriptedProbe::GetForegroundProgram(std::wstring& strPath) {
    std::lock_guard<std::mutex> lock(m_cs);
    if (m_eFound == FOREGROUND_OK)
        strPath = m_strPath;
    return m_eFound;
}

void CScriptedProbe::SetInput(uint64_t nTick) {
    std::lock_guard<std::mutex> lock(m_cs);
    m_bHasInput = true;
    m_nInputTick = nTick;
}

void CScriptedProbe::SetProgram(const std::wstring& strPath, eForegroundProgram eFound) {
    std::lock_guard<std::mutex> lock(m_cs);
    m_strPath = strPath;
    m_eFound = eFound;
}

std::wstring CRecordingUserOpLink::FormatElementValue(const std::wstring& strID, int nValueNo) {
    return strID + L"=" + std::to_wstring(nValueNo);
}

int CRecordingUserOpLink::RecordElementValues(const CScriptValue& list) {
    std::lock_guard<std::mutex> lock(m_cs);
    m_vecElementLists.push_back(list);
    m_vecCalls.push_back(L"RecordElementValues");
    return 0;
}

int CRecordingUserOpLink::UploadUserOpData(const struUserOpData& data) {
    std::lock_guard<std::mutex> lock(m_cs);
    m_vecUploads.push_back(data);
    m_vecCalls.push_back(L"UploadUserOpData");
    return 0;
}

bool CRecordingUserOpLink::BuildUserOpGraphXML(const std::vector<std::vector<std::wstring>>& rows,
                                               std::wstring& strXML) {
    strXML.clear();
    for (const auto& row : rows) {
        for (const auto& field : row)
            strXML += field + L",";
        strXML += L";";
    }
    Note(L"BuildUserOpGraphXML");
    return true;
}

void CRecordingUserOpLink::Note(const std::wstring& strCall) {
    std::lock_guard<std::mutex> lock(m_cs);
    m_vecCalls.push_back(strCall);
}

std::vector<std::wstring> CRecordingUserOpLink::Calls() {
    std::lock_guard<std::mutex> lock(m_cs);
    return m_vecCalls;
}

std::vector<struUserOpData> CRecordingUserOpLink::Uploads() {
    std::lock_guard<std::mutex> lock(m_cs);
    return m_vecUploads;
}

std::vector<CScriptValue> CRecordingUserOpLink::ElementLists() {
    std::lock_guard<std::mutex> lock(m_cs);
    return m_vecElementLists;
}

int CRecordingUserOpLink::CountCalls(const std::wstring& strCall) {
    std::lock_guard<std::mutex> lock(m_cs);
    return static_cast<int>(std::count(m_vecCalls.begin(), m_vecCalls.end(), strCall));
}

SYSTEMTIME TestTime(int nHour, int nMinute, int nSecond, int nDay) {
    return LocalTimeOf(2012, 3, nDay, nHour, nMinute, nSecond);
}

void UserOpTest::SetUp() {
    m_clock->SetLocalTime(TestTime(9, 30, 0));
    // One path for the whole run: the SQL thread keeps the path of its first write.
    wchar_t szFolder[MAX_PATH] = {0};
    GetCurrentDirectoryW(MAX_PATH, szFolder);
    m_strDB = std::wstring(szFolder) + L"\\Nimbo10_userop.db";
    ASSERT_TRUE(UseDefaultDatabaseCopy(m_strDB));
    static CMyDatabase* s_pDatabase = [] {
        auto* p = new CMyDatabase();
        p->Init();
        return p;
    }();
    g_pMyDatabase = s_pDatabase;
    // The desktop's last input lies long before the test's first one.
    m_probe.SetInput(1);
    SetUserInputProbe(&m_probe);
    SetUserOpLink(&m_link);
    NewMonitor();
}

void UserOpTest::TearDown() {
    g_pUserOperation = nullptr;
    m_pMonitor.reset();
    SetUserOpLink(nullptr);
    SetUserInputProbe(nullptr);
}

void UserOpTest::NewMonitor() {
    g_pUserOperation = nullptr;
    m_pMonitor = std::make_unique<CUserOperation>();
    m_pMonitor->ReadAppTypeFromDB();
    m_pMonitor->ResetUserOp();
    m_pMonitor->ReadLastUserOperation();
    g_pUserOperation = m_pMonitor.get();
}

void UserOpTest::Exec(const std::wstring& strSql) {
    std::string strError;
    EXPECT_TRUE(CDirectDatabase::Exec(m_strDB, strSql, &strError))
        << strError << " in " << WideToCodePage(strSql, CP_UTF8);
}

std::wstring UserOpTest::QueryText(const std::wstring& strSql) {
    SQLResultTable table;
    g_pMyDatabase->SelectTableWithReturn(strSql, table);
    return table.empty() || table[0].empty() ? L"" : table[0][0];
}

int UserOpTest::QueryInt(const std::wstring& strSql) {
    return _wtoi(QueryText(strSql).c_str());
}

void UserOpTest::InputAt(const std::wstring& strPath) {
    m_probe.SetProgram(strPath);
    m_probe.SetInput(m_clock->Tick64());
    m_pMonitor->WorkOnce();
}

void UserOpTest::SwitchTo(const std::wstring& strPath) {
    Idle(CUserOperation::kMaxIdleTimeMs + 1000);
    InputAt(strPath);
}

void UserOpTest::Work(const std::wstring& strPath, uint64_t nMs) {
    while (nMs > 0) {
        uint64_t nStep = std::min<uint64_t>(nMs, 1000);
        m_clock->Advance(nStep);
        nMs -= nStep;
        InputAt(strPath);
    }
}

void UserOpTest::Idle(uint64_t nMs) {
    while (nMs > 0) {
        uint64_t nStep = std::min<uint64_t>(nMs, 1000);
        m_clock->Advance(nStep);
        nMs -= nStep;
        m_pMonitor->WorkOnce();
    }
}

void UserOpTest::Gap(const std::wstring& strPath, uint64_t nMs) {
    m_clock->Advance(nMs);
    InputAt(strPath);
}
