// The parameter and upload tests' fixture: a fresh user database (a copy of
// the default one) with the demo user's row, the program's own objects of
// these tables (parameters, function use, user actions, health notes, the
// user record) in their globals, and a server link whose dispatcher hands
// replies to them through the program's own table lookups, against the test
// server in-process (primary and backup on loopback).
#pragma once

#include "core/MyDatabase.h"
#include "core/global.h"
#include "server/Communication.h"
#include "server/funcOp.h"
#include "server/healthNote.h"
#include "server/parameter.h"
#include "server/userAction.h"
#include "server/userInfo.h"
#include "tests/common/TempFolder.h"
#include "tests/common/TestUserDatabase.h"
#include "tests/server/ServerLinkFixture.h"
#include "tools/testserver/TestServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class ParamsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The send-queue thread has nothing queued and no exchange runs.
    bool WaitIdle(DWORD nLimitMs = 10000);
    // The first column of the first row of a query on the user database.
    std::wstring Query(const std::wstring& strSql, const SQLParams& params = {});
    int QueryInt(const std::wstring& strSql, const SQLParams& params = {});
    bool Exec(const std::wstring& strSql, const SQLParams& params = {});
    // An unconfirmed health note or user action row of the demo user.
    void AddNote(int noteNo, const std::wstring& strContent = L"笔记");
    void AddAction(int recNo);
    // The numbers (field 2) of the requests of a command the server received, in order.
    std::vector<int> SentNumbers(int nCommand);

    static const int kUserNo = 10001;

    CTempFolder m_folder;
    CTestUserDatabase m_userDB;
    std::unique_ptr<CUserInfo> m_pUser;
    std::unique_ptr<CParameter> m_pParameter;
    std::unique_ptr<CFuncOp> m_pFuncOp;
    std::unique_ptr<CUserAction> m_pUserAction;
    std::unique_ptr<CHealthNote> m_pHealthNote;
    CTestServerData m_data;
    CTestServer m_primary{&m_data};
    CTestServer m_backup{&m_data};
    CFakeHost m_host;
    std::unique_ptr<CCommunication> m_pComm;
};

// Joins wide fields the way a reply does: each one ended by U+0002.
std::wstring Reply(const std::vector<std::wstring>& vecFields);
