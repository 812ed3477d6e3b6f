// The extended profile beyond the reply cases: its "sex" and "age" reach
// the element table through the main frame after a profile reply and after
// the user's own profile upload; an unchanged syncNo posts nothing; the
// script class shows every field at once.
#include "core/global.h"
#include "health/HealthElementSource.h"
#include "health/HealthElementSourceType.h"
#include "health/HealthElementType.h"
#include "health/HealthResources.h"
#include "server/userInfo.h"
#include "tests/shell/ShellFixture.h"
#include "tests/synced/SyncedFixture.h"
#include "ui/CommandIds.h"

namespace {

// A main frame whose page is loaded: the profile posts to it.
class CReadyMainFrame : public CRecordingMainFrame {
public:
    CReadyMainFrame() { m_nWinState = 2; }
};

class ProfileTest : public SyncedTest {
protected:
    void SetUp() override {
        SyncedTest::SetUp();
        g_pHealthElementSourceType = &m_sourceTypes;
        g_pHealthElementSource = &m_sources;
        g_pHealthElementType = &m_types;
        g_pHealthResources = &m_health;
        ASSERT_GE(m_sourceTypes.LoadFromDB(), 0);
        ASSERT_GE(m_sources.LoadFromDB(), 0);
        ASSERT_GE(m_types.LoadFromDB(), 0);
        ASSERT_GE(m_health.LoadFromDB(), 0);
        // The loading starts the watch; these tests drive the frame themselves,
        // and a watch waiting for its frame would run the virtual clock on.
        ASSERT_TRUE(m_health.StopWatch(5000));
        ASSERT_TRUE(m_health.FindHealthElement(L"sex")) << "the default database brings the element";
        ASSERT_TRUE(m_health.FindHealthElement(L"age"));
        g_pMainFrame = &m_frame;
        m_pUserExInfo->ReadUserExFromDB();
    }
    void TearDown() override {
        g_pMainFrame = nullptr;
        g_pHealthResources = nullptr;
        g_pHealthElementType = nullptr;
        g_pHealthElementSource = nullptr;
        g_pHealthElementSourceType = nullptr;
        SyncedTest::TearDown();
    }
    // Runs what was posted to the main frame, as its thread would, until
    // nothing is left (the element values post refreshes in turn).
    std::vector<UINT> RunPosted() {
        std::vector<UINT> ids;
        for (auto posted = TakePostedCommands(m_frame.m_hWnd); !posted.empty();
             posted = TakePostedCommands(m_frame.m_hWnd)) {
            for (auto& command : posted) {
                ids.push_back(command.first);
                BOOL handled = FALSE;
                m_frame.OnCommand(WM_COMMAND, command.first, command.second, handled);
            }
        }
        return ids;
    }
    static std::wstring Element(const wchar_t* szID) {
        return Query(std::wstring(L"select valueNo from tHealthElement where healthElementID='") + szID +
                     L"';");
    }
    static std::wstring Profile(const std::wstring& strSex, int nBirthday, int nSyncNo) {
        return ProfileRecord(10001, L"演示用户", strSex, nBirthday, nSyncNo);
    }

    CHealthElementSourceType m_sourceTypes;
    CHealthElementSource m_sources;
    CHealthElementType m_types;
    CHealthResources m_health;
    CReadyMainFrame m_frame;
};

TEST_F(ProfileTest, ReplyBringsSexAndAgeIntoTheElementTable) {
    ASSERT_EQ(m_pUserExInfo->BussDataProc(Profile(L"2", 19800615, 4)), 1);
    std::vector<UINT> ids = RunPosted();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), static_cast<UINT>(ID_MODULE_ELEMENTVALUE)), 2);
    EXPECT_EQ(Element(L"sex"), L"2");
    EXPECT_EQ(Element(L"age"), L"19800615");
    EXPECT_EQ(m_health.GetHealthElementValueNo(L"sex"), 2);
    // Every field reads at once, height and weight included.
    struUserExp e = m_pUserExInfo->GetUserExp();
    EXPECT_EQ(e.userHeight, 172);
    EXPECT_EQ(e.userWeight, 65);
    EXPECT_EQ(e.userIndustry, L"信息技术");
    EXPECT_EQ(Query(L"select userWeight from tUserExp;"), L"65");

    // The same syncNo again: nothing written, nothing posted.
    ASSERT_TRUE(Exec(L"update tUserExp set modifyTime='untouched';"));
    EXPECT_EQ(m_pUserExInfo->BussDataProc(Profile(L"1", 19900101, 4)), 0);
    EXPECT_TRUE(RunPosted().empty());
    EXPECT_EQ(Query(L"select modifyTime from tUserExp;"), L"untouched");
    EXPECT_EQ(Element(L"sex"), L"2");

    // A sex that is no number gives the element 0.
    ASSERT_EQ(m_pUserExInfo->BussDataProc(Profile(L"男", 19800615, 5)), 1);
    RunPosted();
    EXPECT_EQ(Element(L"sex"), L"0");
}

TEST_F(ProfileTest, UploadBringsSexAndAgeIntoProfileAndElements) {
    // The login's new-database step has stamped the user into both rows.
    ASSERT_TRUE(Exec(L"update tUser set userNo=10001;"));
    ASSERT_TRUE(Exec(L"update tUserExp set userNo=10001;"));
    CUserInfo user;
    g_pUserInfo = &user;
    user.ReadUserFromDB();
    m_pUserExInfo->ReadUserExFromDB();
    CScriptValue map = CScriptValue::MakeMap();
    map.SetItem(L"userName", CScriptValue(L"新名字"));
    map.SetItem(L"userSex", CScriptValue(L"2"));
    map.SetItem(L"userBirthday", CScriptValue(19850301));
    CScriptValue list = CScriptValue::MakeArray();
    list.Append(map);
    g_pCommunication = nullptr; // the upload is not sent; its reply is applied below
    user.UpdateUserInfo(list);
    const std::wstring kSep(1, FIELD_SEPARATOR);
    EXPECT_EQ(user.UserInfoUp_BussDataProc(L"0" + kSep + L"ok" + kSep + L"5" + kSep + L"3" + kSep), 0);
    g_pUserInfo = nullptr;

    EXPECT_EQ(Query(L"select userSex from tUserExp;"), L"2");
    EXPECT_EQ(Query(L"select userName from tUserExp;"), L"新名字");
    struUserExp e = m_pUserExInfo->GetUserExp();
    EXPECT_EQ(e.userSex, L"2");
    EXPECT_EQ(e.userBirthday, 19850301);
    EXPECT_EQ(e.syncNo, 3);
    RunPosted();
    EXPECT_EQ(Element(L"sex"), L"2");
    EXPECT_EQ(Element(L"age"), L"19850301");
}

TEST_F(ProfileTest, FailedUpdateLeavesRecordAndElements) {
    ASSERT_TRUE(BreakWrites(L"tUserExp"));
    EXPECT_EQ(m_pUserExInfo->BussDataProc(Profile(L"2", 19800615, 4)), 0);
    EXPECT_TRUE(RunPosted().empty());
    EXPECT_EQ(m_pUserExInfo->GetLocalVersion(), 0);
    EXPECT_EQ(Element(L"sex"), L"-29999");
}

} // namespace

namespace {

TEST_F(ProfileTest, ScriptPropertiesShowTheReplyAtOnce) {
    CTestPage page("<html><body></body></html>");
    ASSERT_GE(m_pUserExInfo->RegisterScriptClass(page.GetVM()), 0);
    ASSERT_EQ(m_pUserExInfo->BussDataProc(Profile(L"2", 19800615, 4)), 1);
    EXPECT_EQ(page.Eval(L"userExp.userName").ToString(), L"演示用户");
    EXPECT_EQ(page.Eval(L"typeof userExp.userHeight + ':' + userExp.userHeight").ToString(), L"number:172");
    EXPECT_EQ(page.Eval(L"userExp.userWeight").ToString(), L"65");
    EXPECT_EQ(page.Eval(L"typeof userExp.userSex + ':' + userExp.userSex").ToString(), L"string:2");
    EXPECT_EQ(page.Eval(L"userExp.syncNo").ToString(), L"4");
    // Read-only: a page cannot change the profile.
    page.Eval(L"try { userExp.userName = 'x'; } catch (e) {}");
    EXPECT_EQ(m_pUserExInfo->GetUserExp().userName, L"演示用户");
}

} // namespace
