// Every request builder's fields in order, as a table of cases against the
// frames the server receives; the user-number, area and separator rules.
#include "tests/server/ServerLinkFixture.h"

#include "core/Halvora.h"
#include "health/HealthResources.h"
#include "server/userInfo.h"

#include <algorithm>
#include <functional>

namespace {

struct struBuilderCase {
    const char* pszName;
    std::function<int(CCommunication&)> fnBuild;
    int nCommand; // the wire's number, written out: a wrong constant must not pass
    std::vector<std::string> vecFields;
};

std::string Ansi(const std::wstring& strWide) {
    int n = WideCharToMultiByte(CP_ACP, 0, strWide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(n - 1, '\0');
    WideCharToMultiByte(CP_ACP, 0, strWide.c_str(), -1, &out[0], n, nullptr, nullptr);
    return out;
}

std::vector<struBuilderCase> BuilderCases() {
    struHealthElementW element;
    element.userNo = 10001;
    element.healthElementID = L"devTemperature";
    element.valueNo = 235;
    element.value = L"23.5";
    element.changeCycle = 300;
    element.reDispCycle = 10;
    element.sourceNo = 3;
    element.valueGeneratedTime = L"2012-05-01 10:00:00.000";
    element.syncFlag = L"1";
    std::vector<std::wstring> vecNote = {L"10001", L"5", L"20120501", L"标题", L"内容", L"1", L"2012-05-01",
                                         L"1",     L"0", L"0",        L"0",    L"0",    L"1", L""};
    std::vector<std::wstring> vecAction = {L"10001", L"2", L"20120501", L"4", L"1", L"2",
                                           L"0",     L"0", L"0",        L"1", L""};
    std::vector<std::wstring> vecUser(15, L"u");
    return {
        {"PluseCheck",
         [](CCommunication& c) { return c.PluseCheck_asyn(-1); },
         4112,
         {"10001", "A", "7", "9", "101010100", "13", "00-11-22-33-44-55", "4", "5", "6"}},
        {"UserLoginAsyn",
         [](CCommunication& c) { return c.UserLogin_asyn(L"demo", L"secret"); },
         4128,
         {"demo", "secret", "1.0.0", "0", "00-11-22-33-44-55", "7E2A9C04B15F3D86",
          "Windows[" + std::to_string(g_nOSVersion) + "]", "asyn"}},
        {"QuestUserInfo",
         [](CCommunication& c) { return c.QuestUserInfo_asyn(-1, 8, 3); },
         4208,
         {"10001", "8", "3"}},
        {"QuestUserExpInfo",
         [](CCommunication& c) { return c.QuestUserExpInfo_asyn(42, 8, 3); },
         4224,
         {"42", "8", "3"}},
        {"QuestParameter",
         [](CCommunication& c) { return c.QuestParameter_asyn(-1, 12, 30); },
         4229,
         {"10001", "12", "30"}},
        {"QuestHealthElementValue",
         [](CCommunication& c) { return c.QuestHealthElementValue_asyn(-1); },
         4242,
         {"10001"}},
        {"QuestWeatherLive",
         [](CCommunication& c) { return c.QuestWeatherLive_asyn(-1, -1, 9, 5); },
         4352,
         {"10001", "101010100", "9", "5"}},
        {"QuestWeatherForecast",
         [](CCommunication& c) { return c.QuestWeatherForecast_asyn(-1, 7, 9, 4); },
         4353,
         {"10001", "7", "9", "4"}},
        {"QuestLifeIndex",
         [](CCommunication& c) { return c.QuestLifeIndex_asyn(-1, -1, -2, 6); },
         4354,
         {"10001", "101010100", "-2", "6"}},
        {"QuestPublicMess",
         [](CCommunication& c) { return c.QuestPublicMess_asyn(-1, 20, 10); },
         4368,
         {"10001", "20", "10"}},
        {"QuestUserMess",
         [](CCommunication& c) { return c.QuestUserMess_asyn(-1, 21, 11); },
         4369,
         {"10001", "21", "11"}},
        {"QuestUserTypeMessGivenLetter",
         [](CCommunication& c) { return c.QuestUserTypeMess_asyn(L'B', 22, 12); },
         4370,
         {"B", "22", "12"}},
        {"QuestUserTypeMessRecordLetter",
         [](CCommunication& c) { return c.QuestUserTypeMess_asyn(0, 22, 12); },
         4370,
         {"A", "22", "12"}},
        {"QuestUserGroupMessRecordGroup",
         [](CCommunication& c) { return c.QuestUserGroupMess_asyn(0, 23, 13); },
         4371,
         {"7", "23", "13"}},
        {"QuestUserGroupMessGivenGroup",
         [](CCommunication& c) { return c.QuestUserGroupMess_asyn(3, 23, 13); },
         4371,
         {"3", "23", "13"}},
        {"QuestArticleNavigation",
         [](CCommunication& c) { return c.QuestArticleNavigation_asyn(-1, 30, 14); },
         4384,
         {"10001", "30", "14"}},
        {"QuestFocusArticle",
         [](CCommunication& c) { return c.QuestFocusArticle_asyn(-1, 31, 15); },
         4385,
         {"10001", "31", "15"}},
        {"QuestArticle",
         [](CCommunication& c) { return c.QuestArticle_asyn(-1, 32, 16); },
         4389,
         {"10001", "9", "32", "16"}},
        {"QuestDictHealthElement",
         [](CCommunication& c) { return c.QuestDictHealthElement_asyn(-1, 40, 17); },
         4432,
         {"10001", "40", "17"}},
        {"QuestHealthElementSource",
         [](CCommunication& c) { return c.QuestHealthElementSource_asyn(-1, 41, 18); },
         4434,
         {"10001", "41", "18"}},
        {"QuestHealthElementSourceType",
         [](CCommunication& c) { return c.QuestHealthElementSourceType_asyn(-1, 42, 19); },
         4435,
         {"10001", "42", "19"}},
        {"FuncOpUpLoad",
         [](CCommunication& c) { return c.FuncOpUpLoad_asyn(-1, L"fn01", 3, 1, L"备注"); },
         4416,
         {"10001", "fn01", "3", "1", Ansi(L"备注")}},
        {"UploadElementValue",
         [element](CCommunication& c) { return c.UploadElementValue_asyn(element); },
         4436,
         {"10001", "devTemperature", "235", "23.5", "300", "10", "3", "2012-05-01 10:00:00.000", "1", ""}},
        {"HealthNoteOpUpLoad",
         [vecNote](CCommunication& c) { return c.HealthNoteOpUpLoad_asyn(vecNote); },
         4417,
         {"10001", "5", "20120501", Ansi(L"标题"), Ansi(L"内容"), "1", "2012-05-01", "1", "0", "0", "0", "0",
          "1", ""}},
        {"UserActionOpUpLoad",
         [vecAction](CCommunication& c) { return c.UserActionOpUpLoad_asyn(vecAction); },
         4418,
         {"10001", "2", "20120501", "4", "1", "2", "0", "0", "0", "1", ""}},
        {"UserInfoUpLoad", [vecUser](CCommunication& c) { return c.UserInfoUpLoad_asyn(vecUser); },
         4197, std::vector<std::string>(15, "u")},
    };
}

class RequestBuilderTest : public ServerLinkTest {
protected:
    void SetUp() override {
        ServerLinkTest::SetUp();
        m_tables.m_nLocal[SYNC_ARTICLE] = 13;
        m_tables.m_nLocal[SYNC_WEATHERFORECAST] = 4;
        m_tables.m_nLocal[SYNC_REALWEATHER] = 5;
        m_tables.m_nLocal[SYNC_LIFEINDEX] = 6;
        // Every reply is "nothing newer": no request leads to another.
        m_primary.SetStandingStep(ReplyStep("-99999\x02"));
    }
};

TEST_F(RequestBuilderTest, EveryBuilderSendsItsFieldsInOrder) {
    for (const struBuilderCase& c : BuilderCases()) {
        SCOPED_TRACE(c.pszName);
        m_primary.ClearRequests();
        ASSERT_EQ(0, c.fnBuild(*m_pComm));
        ASSERT_TRUE(m_primary.WaitForRequests(1, 5000));
        ASSERT_TRUE(WaitIdle());
        std::vector<struServerRequest> vecSeen = m_primary.Requests();
        ASSERT_EQ(1u, vecSeen.size());
        EXPECT_EQ(c.nCommand, vecSeen[0].nCommand);
        EXPECT_EQ(Fields(c.vecFields), vecSeen[0].strPayload);
    }
}

// The profile upload (4197) as the user record builds it: every field a
// value of its own, so two fields swapped or shifted show.
TEST_F(RequestBuilderTest, TheProfileUploadCarriesItsFieldsInTheServersOrder) {
    const struct {
        const wchar_t* szKey;
        const char* szSent;
    } kFields[] = {
        {L"userRegName", "reg"},   {L"userArticleGroupNo", "4"}, {L"note", "note"},
        {L"userPhone", "phone"},   {L"userMobile", "mobile"},    {L"userEmail", "mail"},
        {L"userQQ", "qq"},         {L"userMSN", "msn"},          {L"userLinkAddr", "addr"},
        {L"userBlog", "blog"},     {L"userMicroBlog", "micro"},  {L"userName", "name"},
        {L"userSex", "2"},         {L"userBirthday", "19800101"},
    };
    CScriptValue map = CScriptValue::MakeMap();
    std::vector<std::string> vecExpected = {"-1"}; // the record's user: none read yet
    for (const auto& f : kFields) {
        std::string strSent = f.szSent;
        map.SetItem(f.szKey, CScriptValue(std::wstring(strSent.begin(), strSent.end())));
        vecExpected.push_back(strSent);
    }
    CUserInfo user;
    CCommunication* pOld = g_pCommunication;
    g_pCommunication = m_pComm.get();
    EXPECT_EQ(0, user.UpdateUserInfo(map));
    bool bSeen = m_primary.WaitForRequests(1, 5000);
    EXPECT_TRUE(WaitIdle());
    g_pCommunication = pOld;
    ASSERT_TRUE(bSeen);
    std::vector<struServerRequest> vecSeen = m_primary.Requests();
    ASSERT_EQ(1u, vecSeen.size());
    EXPECT_EQ(4197, vecSeen[0].nCommand);
    EXPECT_EQ(Fields(vecExpected), vecSeen[0].strPayload);
}

TEST_F(RequestBuilderTest, SeparatorsAndNulInTextsCannotShiftFields) {
    ASSERT_EQ(0, m_pComm->FuncOpUpLoad_asyn(-1, L"f\x02n", 1, 0,
                                            std::wstring(L"a\x03"
                                                         L"b\0c",
                                                         5)));
    ASSERT_TRUE(m_primary.WaitForRequests(1, 5000));
    EXPECT_EQ(Fields({"10001", "fn", "1", "0", "abc"}), m_primary.Requests()[0].strPayload);
}

TEST_F(RequestBuilderTest, EmptyUserTypeIsSentAsAnEmptyField) {
    m_tables.m_strUserType = L"";
    ASSERT_EQ(0, m_pComm->QuestUserTypeMess_asyn(0, 22, 12));
    ASSERT_EQ(0, m_pComm->PluseCheck_asyn(-1));
    ASSERT_TRUE(m_primary.WaitForRequests(2, 5000));
    std::vector<struServerRequest> vecSeen = m_primary.Requests();
    EXPECT_EQ(Fields({"", "22", "12"}), vecSeen[0].strPayload);
    EXPECT_EQ(10u, vecSeen[1].vecFields.size());
    EXPECT_EQ("", vecSeen[1].vecFields[1]);
}

TEST_F(RequestBuilderTest, BuildersRefuseWithoutALoggedInUser) {
    m_pComm->m_nLoginRetUserNo = -1;
    m_tables.m_nUserNo = -1;
    EXPECT_EQ(-1, m_pComm->PluseCheck_asyn(-1));
    EXPECT_EQ(-1, m_pComm->QuestUserInfo_asyn(-1, 1, 0));
    EXPECT_EQ(-1, m_pComm->QuestHealthElementValue_asyn(-1));
    EXPECT_EQ(-1, m_pComm->QuestDictHealthElement_asyn(-1, 1, 0));
    EXPECT_EQ(-1, m_pComm->QuestUserTypeMess_asyn(L'A', 1, 0));
    EXPECT_EQ(-1, m_pComm->QuestParameter_asyn(-1, 1, 1));
    EXPECT_EQ(0, m_pComm->GetMaxContexts());
}

TEST_F(RequestBuilderTest, WeatherRequestsRefuseWithoutAnArea) {
    m_pComm->m_nLoginRetAreaCodeNo = -1;
    EXPECT_EQ(-1, m_pComm->QuestWeatherLive_asyn(-1, -1, 1, 0));
    EXPECT_EQ(-1, m_pComm->QuestWeatherForecast_asyn(-1, -1, 1, 0));
    EXPECT_EQ(-1, m_pComm->QuestLifeIndex_asyn(-1, -1, 1, 0));
    EXPECT_EQ(0, m_pComm->GetMaxContexts());
}

TEST_F(RequestBuilderTest, HeartbeatNeedsTheMainFrame) {
    m_host.m_nMainFrameState = 0;
    EXPECT_EQ(-1, m_pComm->PluseCheck_asyn(-1));
}

TEST_F(RequestBuilderTest, UploadWithTheWrongFieldCountIsNotSent) {
    EXPECT_EQ(-1, m_pComm->HealthNoteOpUpLoad_asyn(std::vector<std::wstring>(13, L"x")));
    EXPECT_EQ(-1, m_pComm->UserActionOpUpLoad_asyn(std::vector<std::wstring>(12, L"x")));
}

TEST_F(RequestBuilderTest, OverlongFreeTextIsCutToItsBuffer) {
    ASSERT_EQ(0, m_pComm->FuncOpUpLoad_asyn(-1, L"fn", 1, 0, std::wstring(2000, L'n')));
    ASSERT_TRUE(WaitIdle());
    // 520 characters less the closing NUL. The cut text has lost its last
    // field's end, so a server refuses it (and then the backup too).
    std::vector<struServerRequest> vecRefused = m_primary.RefusedRequests();
    ASSERT_EQ(1u, vecRefused.size());
    EXPECT_EQ(519u, vecRefused[0].strPayload.size());
    EXPECT_EQ(0u, m_primary.RequestCount());
    m_nPrimaryViolations = m_nBackupViolations = 1;
}

TEST_F(RequestBuilderTest, RequestAboveTheWireLimitIsQueuedButNeverSent) {
    std::vector<std::wstring> vecUser(15, std::wstring(150, L'u'));
    ASSERT_EQ(0, m_pComm->UserInfoUpLoad_asyn(vecUser));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(0u, m_primary.RequestCount());
    // The failed profile upload is reported to the user record.
    EXPECT_EQ(1u, m_tables.m_vecUserInfoFailed.size());
}

TEST_F(RequestBuilderTest, LoginAndLogoutSynchronous) {
    m_primary.SetStandingStep(struServerStep());
    m_pComm->m_nLoginRetUserNo = -1;
    EXPECT_EQ(0, m_pComm->UserLogin_syn(L"demo", L"demo1234"));
    EXPECT_EQ(LOGIN_STATE_DONE, m_pComm->m_nLoginState.load());
    EXPECT_EQ(10001, m_pComm->m_nLoginRetUserNo.load());
    EXPECT_EQ(L"demo", m_pComm->m_strLoginRetUserID);
    EXPECT_GT(m_pComm->UserLogout_syn(), 0);
    std::vector<struServerRequest> vecSeen = m_primary.Requests();
    ASSERT_GE(vecSeen.size(), 2u);
    EXPECT_EQ(Fields({"demo", "demo1234", "1.0.0", "0", "00-11-22-33-44-55", "7E2A9C04B15F3D86",
                      "Windows[" + std::to_string(g_nOSVersion) + "]", "syn"}),
              vecSeen[0].strPayload);
    auto itLogout = std::find_if(vecSeen.begin(), vecSeen.end(),
                                 [](const struServerRequest& r) { return r.nCommand == COMMAND_USERLOGOUT; });
    ASSERT_NE(vecSeen.end(), itLogout);
    EXPECT_EQ(Fields({"10001", "1.0.0", "00-11-22-33-44-55", "7E2A9C04B15F3D86",
                      "Windows[" + std::to_string(g_nOSVersion) + "]", "note"}),
              itLogout->strPayload);
}

TEST_F(RequestBuilderTest, LoginWithoutConnectionFailsWithNothingOnTheWire) {
    m_host.m_bConnected = false;
    EXPECT_EQ(0, m_pComm->UserLogin_syn(L"demo", L"demo1234"));
    EXPECT_EQ(LOGIN_STATE_FAILED, m_pComm->m_nLoginState.load());
    EXPECT_EQ(-1, m_pComm->m_nLoginRetCode);
    EXPECT_EQ(L"登录失败---通讯失败。", m_pComm->m_strLoginRetMsg);
    EXPECT_EQ(0u, m_primary.RequestCount());
    // The thread was freed on that path too.
    CSocketThread* pThread = m_pComm->GetIdleSocketThread(100);
    ASSERT_NE(nullptr, pThread);
    pThread->ReleaseClient();
}

} // namespace
