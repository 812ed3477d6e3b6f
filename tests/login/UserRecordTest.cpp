// The user record following the server: the login reply, the user-record
// reply (4208) by its syncNo, the profile upload and its reply (4197), and
// the password that never reaches the record or the table.
#include "tests/login/LoginFixture.h"

#include "core/global.h"
#include "server/Communication.h"
#include "tests/common/WaitFor.h"

namespace {

const std::wstring kSep(1, FIELD_SEPARATOR);

class UserRecordTest : public LoginTest {
protected:
    bool InitDatabaseAtOnce() override { return true; }
    std::wstring Query(const std::wstring& strSql) { return QueryText(g_Config.m_strUserDBName, strSql); }
    static CScriptValue UpdateArgument() {
        CScriptValue map = CScriptValue::MakeMap();
        map.SetItem(L"userRegName", CScriptValue(L"新名字"));
        map.SetItem(L"userArticleGroupNo", CScriptValue(4));
        map.SetItem(L"userPhone", CScriptValue(L"010-1234"));
        map.SetItem(L"userSex", CScriptValue(L"2"));
        CScriptValue list = CScriptValue::MakeArray();
        list.Append(map);
        return list;
    }
};

} // namespace

TEST_F(UserRecordTest, LoginReplyWritesTheRecordOnceAndNeverThePassword) {
    ASSERT_EQ(1, g_pUserInfo->ReadUserFromDB());
    EXPECT_EQ(-1, g_pUserInfo->GetUserInfo().userNo);
    std::wstring strReply = MakeLoginReply(0, L"登录成功");
    // A password sent along counts as a difference but is never kept.
    size_t nPass = 0;
    for (int i = 0; i < 9; ++i)
        nPass = strReply.find(FIELD_SEPARATOR, nPass) + 1;
    strReply.insert(nPass, L"secret");
    EXPECT_EQ(0, g_pUserInfo->UserLoginDataProc(strReply));
    EXPECT_EQ(10001, g_pUserInfo->GetUserInfo().userNo);
    EXPECT_EQ(L"A", g_pUserInfo->GetUserInfo().userType);
    EXPECT_EQ(L"", g_pUserInfo->GetUserInfo().userPass);
    EXPECT_EQ(L"", Query(L"select userPass from tUser;"));
    EXPECT_EQ(L"10001", Query(L"select userNo from tUser;"));

    // The same fields again (without a password) write nothing.
    ASSERT_TRUE(Exec(g_Config.m_strUserDBName, L"update tUser set modifyTime='untouched';"));
    EXPECT_EQ(0, g_pUserInfo->UserLoginDataProc(MakeLoginReply(0, L"登录成功")));
    EXPECT_EQ(L"untouched", Query(L"select modifyTime from tUser;"));
    // A refused login carries no user.
    EXPECT_EQ(0, g_pUserInfo->UserLoginDataProc(MakeLoginReply(-1, L"用户名或密码错误")));
    EXPECT_EQ(10001, g_pUserInfo->GetUserInfo().userNo);
}

TEST_F(UserRecordTest, UserRecordReplyFollowsTheSyncNo) {
    ASSERT_EQ(0, g_pUserInfo->UserLoginDataProc(MakeLoginReply(0, L"登录成功")));
    ASSERT_EQ(1, g_pUserInfo->GetLocalVersion());
    // Same syncNo: nothing changes although the group differs.
    EXPECT_EQ(0, g_pUserInfo->BussDataProc(MakeUserRecord(10001, 8, 1)));
    EXPECT_EQ(1, g_pUserInfo->GetUserInfo().userGroupNo);
    EXPECT_EQ(L"1", Query(L"select userGroupNo from tUser;"));
    // A new syncNo brings the new group into table and record.
    EXPECT_EQ(1, g_pUserInfo->BussDataProc(MakeUserRecord(10001, 8, 2)));
    EXPECT_EQ(8, g_pUserInfo->GetUserInfo().userGroupNo);
    EXPECT_EQ(2, g_pUserInfo->GetLocalVersion());
    EXPECT_EQ(L"8", Query(L"select userGroupNo from tUser;"));
    // A user that is not in the table changes nothing.
    EXPECT_EQ(0, g_pUserInfo->BussDataProc(MakeUserRecord(424242, 9, 3)));
    EXPECT_EQ(8, g_pUserInfo->GetUserInfo().userGroupNo);
    EXPECT_EQ(2, g_pUserInfo->GetLocalVersion());
}

TEST_F(UserRecordTest, UploadPendingUntilTheExchangeFailsThenFree) {
    g_pUserInfo->ReadUserFromDB();
    CCommunication comm;
    ASSERT_EQ(0, comm.CreateSocketThread(1));
    comm.SetServerAddr(L"127.0.0.1", L"1", 1, 500); // nothing listens there
    comm.SetServerAddrBak(L"127.0.0.1", L"1", 1, 500);
    g_pCommunication = &comm;
    EXPECT_EQ(0, g_pUserInfo->UpdateUserInfo(UpdateArgument()));
    // Pending until the exchange ends; a second update meanwhile is refused
    // (the exchange cannot end before the thread takes it).
    int nSecond = g_pUserInfo->UpdateUserInfo(UpdateArgument());
    EXPECT_TRUE(nSecond == -2 || !g_pUserInfo->IsUpdatePending());
    EXPECT_TRUE(WaitFor([] { return !g_pUserInfo->IsUpdatePending(); }));
    EXPECT_EQ(-1, g_pUserInfo->GetUpdateRetCode());
    EXPECT_EQ(L"修改用户信息失败。(通信故障)", g_pUserInfo->GetUpdateRetMsg());
    // The failed exchange took the link offline: the next update is refused at once.
    ASSERT_FALSE(comm.GetNetState());
    EXPECT_EQ(-1, g_pUserInfo->UpdateUserInfo(UpdateArgument()));
    EXPECT_FALSE(g_pUserInfo->IsUpdatePending());
    g_pCommunication = nullptr;
    comm.StopSocketThreads(5000);
}

TEST_F(UserRecordTest, UploadThatCannotBeQueuedEndsAtOnce) {
    g_pCommunication = nullptr;
    EXPECT_EQ(0, g_pUserInfo->UpdateUserInfo(UpdateArgument()));
    EXPECT_FALSE(g_pUserInfo->IsUpdatePending());
    EXPECT_EQ(-1, g_pUserInfo->GetUpdateRetCode());
    // So the next update is not refused.
    EXPECT_EQ(0, g_pUserInfo->UpdateUserInfo(UpdateArgument()));
}

TEST_F(UserRecordTest, UploadReplyStoresUserAndProfileInOneTransaction) {
    g_pUserInfo->ReadUserFromDB();
    g_pCommunication = nullptr;
    g_pUserInfo->UpdateUserInfo(UpdateArgument());
    // A refusal reaches the page and writes nothing.
    EXPECT_EQ(0, g_pUserInfo->UserInfoUp_BussDataProc(L"-5" + kSep + L"拒绝" + kSep));
    EXPECT_EQ(-5, g_pUserInfo->GetUpdateRetCode());
    EXPECT_EQ(L"", Query(L"select userRegName from tUser;"));

    g_pUserInfo->UpdateUserInfo(UpdateArgument());
    EXPECT_EQ(0, g_pUserInfo->UserInfoUp_BussDataProc(L"0" + kSep + L"修改成功" + kSep + L"5" + kSep + L"3" +
                                                      kSep));
    EXPECT_EQ(L"修改成功", g_pUserInfo->GetUpdateRetMsg());
    EXPECT_EQ(L"新名字", Query(L"select userRegName from tUser;"));
    EXPECT_EQ(L"4", Query(L"select userArticleGroupNo from tUser;"));
    EXPECT_EQ(L"5", Query(L"select syncNo from tUser;"));
    EXPECT_EQ(L"010-1234", Query(L"select userPhone from tUserExp;"));
    EXPECT_EQ(L"2", Query(L"select userSex from tUserExp;"));
    EXPECT_EQ(L"-1", Query(L"select userBirthday from tUserExp;"));
    EXPECT_EQ(L"3", Query(L"select syncNo from tUserExp;"));
    EXPECT_EQ(L"新名字", g_pUserInfo->GetUserInfo().userRegName);
    EXPECT_EQ(5, g_pUserInfo->GetLocalVersion());

    // A failed transaction leaves the record as it was.
    ASSERT_TRUE(Exec(g_Config.m_strUserDBName, L"drop table tUserExp;"));
    g_pUserInfo->UpdateUserInfo(UpdateArgument());
    EXPECT_LT(g_pUserInfo->UserInfoUp_BussDataProc(L"0" + kSep + L"ok" + kSep + L"6" + kSep + L"4" + kSep),
              0);
    EXPECT_EQ(5, g_pUserInfo->GetLocalVersion());
    EXPECT_EQ(L"5", Query(L"select syncNo from tUser;"));
}
