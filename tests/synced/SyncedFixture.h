// The synced-record tests' fixture: a fresh copy of the default database as
// the user database, fresh objects of the profile, article and message
// classes in the program's globals, a server link whose login user is
// 10001 (no threads), and a virtual clock.
#pragma once

#include "core/Config.h"
#include "server/Article.h"
#include "server/ArticleNavigation.h"
#include "server/Communication.h"
#include "server/FocusArticle.h"
#include "server/publicMess.h"
#include "server/userExInfo.h"
#include "server/userGroupMess.h"
#include "server/userMess.h"
#include "server/userTypeMess.h"
#include "tests/common/TempFolder.h"
#include "tests/common/TestUserDatabase.h"
#include "tests/common/VirtualClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class SyncedTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Fresh objects of the classes in the globals (as a new run makes them).
    void SetUpObjects();

    // Runs one statement on the user database; false on failure.
    static bool Exec(const std::wstring& strSql);
    // The first column of the first row, L"<none>" when there is no row.
    static std::wstring Query(const std::wstring& strSql);
    // Makes every insert and update of the table fail.
    static bool BreakWrites(const std::wstring& strTable);

    CTempFolder m_folder;
    CScopedVirtualClock m_clock;
    CTestUserDatabase m_userDB;
    std::unique_ptr<CCommunication> m_pComm;
    std::unique_ptr<CUserExInfo> m_pUserExInfo;
    std::unique_ptr<CArticleNavigation> m_pArticleNavigation;
    std::unique_ptr<CFocusArticle> m_pFocusArticle;
    std::unique_ptr<CArticle> m_pArticle;
    std::unique_ptr<CPublicMess> m_pPublicMess;
    std::unique_ptr<CUserMess> m_pUserMess;
    std::unique_ptr<CUserTypeMess> m_pUserTypeMess;
    std::unique_ptr<CUserGroupMess> m_pUserGroupMess;
};

// Joins fields the way the server does: U+0002 after each.
std::wstring ReplyOf(const std::vector<std::wstring>& fields);
// A profile reply (4224): the 25 fields with these values, height 172,
// weight 65, industry "信息技术".
std::wstring ProfileRecord(int nUserNo, const std::wstring& strName, const std::wstring& strSex,
                           int nBirthday, int nSyncNo);
