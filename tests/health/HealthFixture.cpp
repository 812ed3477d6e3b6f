// The health tests' fixture; see HealthFixture.h.
#include "tests/health/HealthFixture.h"

#include "core/MyDatabase.h"

#include "tests/common/DirectDatabase.h"
#include "tests/common/TestUserDatabase.h"

int CRecordingLink::UploadElementValue(const struHealthElementW& record) {
    std::lock_guard<std::mutex> lock(m_cs);
    m_vecUploads.push_back(record);
    return 0;
}

bool CRecordingLink::PostElementListData() {
    std::lock_guard<std::mutex> lock(m_cs);
    if (m_bPostOk)
        ++m_nElementListPosts;
    return m_bPostOk;
}

void CRecordingLink::PostScriptCallW(const std::wstring& strFunc) {
    Note(L"PostScriptCallW:" + strFunc);
}

void CRecordingLink::Note(const std::wstring& strPost) {
    std::lock_guard<std::mutex> lock(m_cs);
    m_vecPosts.push_back(strPost);
}

std::vector<struHealthElementW> CRecordingLink::Uploads() {
    std::lock_guard<std::mutex> lock(m_cs);
    return m_vecUploads;
}

std::vector<std::wstring> CRecordingLink::Posts() {
    std::lock_guard<std::mutex> lock(m_cs);
    return m_vecPosts;
}

int CRecordingLink::ElementListPosts() {
    std::lock_guard<std::mutex> lock(m_cs);
    return m_nElementListPosts;
}

void CRecordingLink::Clear() {
    std::lock_guard<std::mutex> lock(m_cs);
    m_vecUploads.clear();
    m_vecPosts.clear();
    m_nElementListPosts = 0;
}

void HealthTest::SetUp() {
    m_clock->SetLocalTime(LocalTimeOf(2012, 3, 5, 9, 30));

    m_strDB = m_folder.File(L"Nimbo10_test.db");
    ASSERT_TRUE(UseDefaultDatabaseCopy(m_strDB));
    // The tests make their own elements and source types; the default
    // database's seeded ones ("sex", "age", the program itself) would stand
    // in their way.
    Exec(L"delete from tHealthElement; delete from tHealthElementSourceType;");
    // One database layer for the whole run, as in the program; each test's
    // database is taken as a login's loading takes it.
    static CMyDatabase* s_pDatabase = new CMyDatabase();
    s_pDatabase->Init();
    g_pMyDatabase = s_pDatabase;

    m_pSourceTypes = std::make_unique<CHealthElementSourceType>();
    m_pSources = std::make_unique<CHealthElementSource>();
    m_pTypes = std::make_unique<CHealthElementType>();
    m_pHealth = std::make_unique<CHealthResources>();
    g_pHealthElementSourceType = m_pSourceTypes.get();
    g_pHealthElementSource = m_pSources.get();
    g_pHealthElementType = m_pTypes.get();
    g_pHealthResources = m_pHealth.get();
    SetHealthLink(&m_link);
}

void HealthTest::TearDown() {
    SetHealthLink(nullptr);
    g_pHealthElementSourceType = nullptr;
    g_pHealthElementSource = nullptr;
    g_pHealthElementType = nullptr;
    g_pHealthResources = nullptr;
    g_Config.m_strUserDBName.clear();
}

void HealthTest::Exec(const std::wstring& strSql) {
    std::string strError;
    ASSERT_TRUE(CDirectDatabase::Exec(m_strDB, strSql, &strError)) << strError;
}

std::wstring HealthTest::QueryText(const std::wstring& strSql) {
    std::wstring strResult;
    bool bBadQuery = false;
    CDirectDatabase::QueryText(m_strDB, strSql, &strResult, &bBadQuery);
    if (bBadQuery)
        ADD_FAILURE() << "bad test query";
    return strResult;
}

int HealthTest::QueryInt(const std::wstring& strSql) {
    return _wtoi(QueryText(strSql).c_str());
}

void HealthTest::AddElementRow(const std::wstring& strID, int nType, int nSourceNo, int nDecLen,
                               const std::wstring& strExtraSet) {
    wchar_t szSql[1024];
    swprintf(
        szSql, 1024,
        L"insert into tHealthElement (userNo,healthElementID,healthElementName,healthElementType,valueNo,"
        L"value,unitName,decLen,changeCycle,reDispCycle,sourceNo,valueGeneratedTime,valueValidity,dispNo,"
        L"syncFlag,syncNo,status,note) values (7,'%ls','name of %ls',%d,-29999,'',"
        L"'u',%d,60,5,%d,'',30,1,'0',0,'1','note of %ls');",
        strID.c_str(), strID.c_str(), nType, nDecLen, nSourceNo, strID.c_str());
    Exec(szSql);
    if (!strExtraSet.empty())
        Exec(L"update tHealthElement set " + strExtraSet + L" where healthElementID='" + strID + L"';");
}

void HealthTest::AddSourceTypeRow(int nSourceNo, const std::wstring& strName, const std::wstring& strType,
                                  int nVid, int nPid, int nDispNo) {
    wchar_t szSql[1024];
    swprintf(szSql, 1024,
             L"insert into tHealthElementSourceType (sourceNo,sourceName,sourceType,devCompanyName,"
             L"devProductsModel,interfaceName,vendorID,productID,sourceNote,dispNo,productIconFileName,"
             L"companyIconFileName,lastRecNo,lastOpCode,status,note) values (%d,'%ls','%ls','maker','model',"
             L"'halvair.dll',%d,%d,'',%d,'','',0,'0','1','');",
             nSourceNo, strName.c_str(), strType.c_str(), nVid, nPid, nDispNo);
    Exec(szSql);
}

void HealthTest::LoadAll() {
    m_pSourceTypes->LoadFromDB();
    m_pSources->LoadFromDB();
    m_pTypes->LoadFromDB();
    m_pHealth->ReadHealthElementFromDB();
}
