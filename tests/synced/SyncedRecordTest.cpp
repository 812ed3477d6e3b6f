// Every server-fed class of the profile, the articles and the messages
// through one table of reply cases: insert, update, delete (of a held and
// of a missing row), an unknown operation code, the "nothing newer" form,
// an older record, a reply for someone else, an over-long field and a
// failed write. Each class states what each case must leave: the reply's
// result, the stored text, the version in memory, the version a restart
// reads back, and what the class holds in memory. A slip in one class's
// traits (the field of its "nothing newer" version, the tick at load, the
// user check) shows as that class's row failing. A stored article record
// also tells the pages that show articles to read again.
#include "tests/shell/ShellFixture.h"
#include "tests/synced/SyncedFixture.h"
#include "ui/CommandIds.h"

#include <cwchar>
#include <functional>

namespace {

// One reply of a case: the record's key (for messages its number), its
// version (lastRecNo, syncNo), its operation code, its text (title, message,
// user name) and whether it is addressed to someone else.
struct struReply {
    int nKey;
    int nVersion;
    const wchar_t* szOp;
    std::wstring strText;
    bool bForeign = false;
    bool bNothingNewer = false; // the class's "nothing newer" form (version 2, another figure 77)
};

const wchar_t kNone[] = L"<none>";
const int kNegative = -1000; // any negative result
const std::wstring kLong(300, L'长');

enum eCase {
    CASE_INSERT,
    CASE_UPDATE,
    CASE_DELETE,
    CASE_DELETE_MISSING,
    CASE_INVALID,
    CASE_INVALID_MISSING,
    CASE_NOTHING_NEWER,
    CASE_OLDER,
    CASE_FOREIGN,
    CASE_LONG,
    CASE_FAILED_WRITE,
    CASE_COUNT
};

struct struCase {
    const char* szName;
    std::vector<struReply> steps;
    bool bBreakBeforeLast; // the last step's writes fail
};

const struReply kFirst = {5, 3, L"0", L"first"};

const struCase kCases[CASE_COUNT] = {
    {"Insert", {{5, 3, L"1", L"first"}}, false},
    {"Update", {kFirst, {5, 4, L"0", L"second"}}, false},
    {"Delete", {kFirst, {5, 4, L"2", L""}}, false},
    {"DeleteMissing", {{6, 4, L"2", L""}}, false},
    {"InvalidCode", {kFirst, {5, 4, L"9", L"bad"}}, false},
    {"InvalidCodeMissing", {{6, 4, L"9", L"x"}}, false},
    {"NothingNewer", {kFirst, {5, 0, L"", L"", false, true}}, false},
    {"Older", {kFirst, {2, 2, L"0", L"older"}}, false},
    {"Foreign", {{5, 3, L"0", L"first", true}}, false},
    {"LongField", {{5, 3, L"0", kLong}}, false},
    {"FailedWrite", {kFirst, {8, 5, L"0", L"lost"}}, true},
};

// What a case leaves: the last reply's result, the text stored under the
// last reply's key, the version, the version a reloaded object reads, and
// the memory's mark (the profile's name, the messages held).
struct struExpect {
    int nResult;
    std::wstring strText;
    int nVersion;
    int nStored;
    std::wstring strMemory;
};
using ExpectTable = std::vector<struExpect>; // one per case, in case order

const std::wstring kCut(259, L'长');

const ExpectTable kArticleExpect = {
    {0, L"first", 3, 3, L""}, {0, L"second", 4, 4, L""},     {0, kNone, 4, 4, L""},
    {0, kNone, 4, 4, L""},    {0, L"first", 4, 4, L""},      {0, kNone, 4, 4, L""},
    {0, L"first", 2, 3, L""}, {0, L"older", 3, 3, L""},      {0, L"first", 3, 3, L""},
    {0, kCut, 3, 3, L""},     {kNegative, kNone, 3, 3, L""},
};
const ExpectTable kMessageExpect = {
    {1, L"first", 5, 5, L"1"}, {0, L"first", 5, 5, L"1"}, {0, L"first", 5, 5, L"1"},
    {1, L"", 6, 6, L"1"},      {0, L"first", 5, 5, L"1"}, {1, L"x", 6, 6, L"1"},
    {0, L"first", 5, 5, L"1"}, {1, L"older", 5, 5, L"2"}, {1, L"first", 5, 5, L"1"},
    {1, kCut, 5, 5, L"1"},     {0, kNone, 5, 5, L"1"},
};
ExpectTable With(ExpectTable table, eCase nCase, const struExpect& expect) {
    table[nCase] = expect;
    return table;
}
// A user message for someone else is no message of this user's.
const ExpectTable kUserMessExpect = With(kMessageExpect, CASE_FOREIGN, {0, kNone, 0, 0, L"0"});
// The user-type and group levels take the server's figure from field 3.
const ExpectTable kLevelMessExpect = With(kMessageExpect, CASE_NOTHING_NEWER, {0, L"first", 2, 5, L"1"});
const ExpectTable kProfileExpect = {
    {1, L"first", 3, 3, L"first"}, {1, L"second", 4, 4, L"second"}, {1, L"", 4, 4, L""},
    {1, L"", 4, 4, L""},           {1, L"bad", 4, 4, L"bad"},       {1, L"x", 4, 4, L"x"},
    {0, L"first", 3, 3, L"first"}, {1, L"older", 2, 2, L"older"},   {1, L"first", 3, 3, L"first"},
    {1, kCut, 3, 3, kCut},         {0, L"first", 3, 3, L"first"},
};

std::wstring Num(int n) {
    return std::to_wstring(n);
}

// ---- each class's record on the wire

std::wstring NavigationReply(const struReply& r) {
    if (r.bNothingNewer)
        return ReplyOf({L"-99999", L"0", L"0", L"2", L"77"});
    return ReplyOf({Num(r.nKey),  L"1",  L"0",    r.strText,
                    L"simple",    L"kw", L"body", L"note",
                    L"http://x/", L"",   L"0",    L"0",
                    L"0",         L"0",  L"0",    Num(r.nVersion),
                    r.szOp,       L"1",  L"",     L"2000-01-01 00:00:00"});
}
std::wstring FocusReply(const struReply& r) {
    if (r.bNothingNewer)
        return ReplyOf({L"-99999", L"0", L"0", L"2", L"77"});
    return ReplyOf({Num(r.nKey), r.strText, L"simple", L"kw", L"body", L"note", L"http://x/", L"",
                    L"20120301", L"1", L"0", L"0", L"0", L"0", Num(r.nVersion), r.szOp, L"1", L"",
                    L"2000-01-01 00:00:00"});
}
std::wstring ArticleReply(const struReply& r) {
    if (r.bNothingNewer)
        return ReplyOf({L"-99999", L"0", L"0", L"77", L"2"});
    return ReplyOf({Num(r.nKey),     L"1",    r.strText,    L"simple", L"kw",
                    L"body",         L"note", L"http://x/", L"",       L"0",
                    L"2012-12-31",   L"1",    L"0",         L"0",      L"0",
                    Num(r.nVersion), r.szOp,  L"1",         L"",       L"2000-01-01 00:00:00"});
}
std::wstring PublicReply(const struReply& r) {
    if (r.bNothingNewer)
        return ReplyOf({L"-99999", L"A", L"2"});
    return ReplyOf({Num(r.nKey), r.strText, L"2012-03-01 08:00:00", L"2012-12-31", L"1", L"1", L"", L"x"});
}
// The three addressed levels: field 1 the address, field 2 the number.
std::wstring AddressedReply(const struReply& r, const std::wstring& strOwn, const std::wstring& strForeign) {
    if (r.bNothingNewer)
        return ReplyOf({L"-99999", strOwn, L"2"});
    return ReplyOf({r.bForeign ? strForeign : strOwn, Num(r.nKey), r.strText, L"2012-03-01 08:00:00",
                    L"2012-12-31", L"1", L"1", L"", L"x"});
}
std::wstring UserMessReply(const struReply& r) {
    return AddressedReply(r, L"10001", L"424242");
}
std::wstring UserTypeMessReply(const struReply& r) {
    return AddressedReply(r, L"A", L"Z");
}
std::wstring UserGroupMessReply(const struReply& r) {
    return AddressedReply(r, L"1", L"424242");
}
// The profile has no "nothing newer" form: its unchanged version is one.
std::wstring ProfileReply(const struReply& r) {
    int nSyncNo = r.bNothingNewer ? 3 : r.nVersion;
    std::wstring strName = r.bNothingNewer ? L"changed" : r.strText;
    return ProfileRecord(r.bForeign ? 424242 : 10001, strName, L"1", 19800615, nSyncNo);
}

// ---- the classes

struct struSyncedClass {
    const char* szName;
    CUserDataObject* (*pfnObject)(); // the program's object
    std::unique_ptr<CUserDataObject> (*pfnMake)();
    void (*pfnLoad)(CUserDataObject&); // the login loading step
    std::wstring (*pfnReply)(const struReply&);
    const wchar_t* szTable;
    const wchar_t* szTextColumn;
    const wchar_t* szKeyColumn; // null: the table's one row
    std::wstring (*pfnMemory)(CUserDataObject&);
    bool bTickAtLoad;
    const ExpectTable* pExpect;
};

template <class T> std::unique_ptr<CUserDataObject> Make() {
    return std::make_unique<T>();
}
template <class T> void Load(CUserDataObject& o) {
    static_cast<T&>(o).LoadFromDB();
}
std::wstring NoMemory(CUserDataObject&) {
    return L"";
}
template <class T> std::wstring HeldCount(CUserDataObject& o) {
    return Num(static_cast<int>(static_cast<T&>(o).GetCount()));
}

const struSyncedClass kClasses[] = {
    {"ArticleNavigation", [] { return static_cast<CUserDataObject*>(g_pArticleNavigation); },
     &Make<CArticleNavigation>, &Load<CArticleNavigation>, &NavigationReply, L"tArticleNavigation", L"title",
     L"articleNavNo", &NoMemory, true, &kArticleExpect},
    {"FocusArticle", [] { return static_cast<CUserDataObject*>(g_pFocusArticle); }, &Make<CFocusArticle>,
     &Load<CFocusArticle>, &FocusReply, L"tFocusArticle", L"title", L"focusArticleNo", &NoMemory, false,
     &kArticleExpect},
    {"Article", [] { return static_cast<CUserDataObject*>(g_pArticle); }, &Make<CArticle>, &Load<CArticle>,
     &ArticleReply, L"tArticle", L"title", L"articleNo", &NoMemory, false, &kArticleExpect},
    {"PublicMess", [] { return static_cast<CUserDataObject*>(g_pPublicMess); }, &Make<CPublicMess>,
     &Load<CPublicMess>, &PublicReply, L"tPublicMess", L"publicMess", L"publicMessNo",
     &HeldCount<CPublicMess>, false, &kMessageExpect},
    {"UserMess", [] { return static_cast<CUserDataObject*>(g_pUserMess); }, &Make<CUserMess>,
     &Load<CUserMess>, &UserMessReply, L"tUserMess", L"userMess", L"userMessNo", &HeldCount<CUserMess>, false,
     &kUserMessExpect},
    {"UserTypeMess", [] { return static_cast<CUserDataObject*>(g_pUserTypeMess); }, &Make<CUserTypeMess>,
     &Load<CUserTypeMess>, &UserTypeMessReply, L"tUserTypeMess", L"userTypeMess", L"userTypeMessNo",
     &HeldCount<CUserTypeMess>, false, &kLevelMessExpect},
    {"UserGroupMess", [] { return static_cast<CUserDataObject*>(g_pUserGroupMess); }, &Make<CUserGroupMess>,
     &Load<CUserGroupMess>, &UserGroupMessReply, L"tUserGroupMess", L"userGroupMess", L"userGroupMessNo",
     &HeldCount<CUserGroupMess>, false, &kLevelMessExpect},
    {"UserExp", [] { return static_cast<CUserDataObject*>(g_pUserExInfo); }, &Make<CUserExInfo>,
     [](CUserDataObject& o) { static_cast<CUserExInfo&>(o).ReadUserExFromDB(); }, &ProfileReply, L"tUserExp",
     L"userName", nullptr,
     [](CUserDataObject& o) { return static_cast<CUserExInfo&>(o).GetUserExp().userName; }, false,
     &kProfileExpect},
};
const int kClassCount = sizeof kClasses / sizeof kClasses[0];
const int kArticleClassCount = 3; // the first rows of kClasses

class SyncedRecordTest : public SyncedTest, public ::testing::WithParamInterface<std::tuple<int, int>> {
protected:
    const struSyncedClass& Class() const { return kClasses[std::get<0>(GetParam())]; }
    std::wstring StoredText(int nKey) {
        const struSyncedClass& c = Class();
        std::wstring strSql = std::wstring(L"select ") + c.szTextColumn + L" from " + c.szTable;
        if (c.szKeyColumn)
            strSql += std::wstring(L" where ") + c.szKeyColumn + L"=" + Num(nKey);
        return Query(strSql + L";");
    }
};

TEST_P(SyncedRecordTest, ReplyCase) {
    const struSyncedClass& c = Class();
    const struCase& kase = kCases[std::get<1>(GetParam())];
    const struExpect& expect = (*c.pExpect)[std::get<1>(GetParam())];
    CUserDataObject* pObject = c.pfnObject();
    c.pfnLoad(*pObject);

    int nResult = 0;
    for (size_t i = 0; i < kase.steps.size(); ++i) {
        if (kase.bBreakBeforeLast && i + 1 == kase.steps.size()) {
            ASSERT_TRUE(BreakWrites(c.szTable));
        }
        nResult = pObject->BussDataProc(c.pfnReply(kase.steps[i]));
    }
    if (expect.nResult == kNegative)
        EXPECT_LT(nResult, 0);
    else
        EXPECT_EQ(nResult, expect.nResult);
    EXPECT_EQ(StoredText(kase.steps.back().nKey), expect.strText);
    EXPECT_EQ(pObject->GetLocalVersion(), expect.nVersion);
    EXPECT_EQ(c.pfnMemory(*pObject), expect.strMemory);
    // What a restart reads back.
    std::unique_ptr<CUserDataObject> pRestarted = c.pfnMake();
    c.pfnLoad(*pRestarted);
    EXPECT_EQ(pRestarted->GetLocalVersion(), expect.nStored);
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
    return std::string(kClasses[std::get<0>(info.param)].szName) + "_" +
           kCases[std::get<1>(info.param)].szName;
}

INSTANTIATE_TEST_SUITE_P(EveryClass, SyncedRecordTest,
                         ::testing::Combine(::testing::Range(0, kClassCount),
                                            ::testing::Range(0, int(CASE_COUNT))),
                         CaseName);

// The login loading step: the version of a fresh database, and the request
// tick only where the class stamps it at loading.
class SyncedLoadTest : public SyncedTest, public ::testing::WithParamInterface<int> {};

TEST_P(SyncedLoadTest, FreshDatabaseGivesVersionZeroAndTheTickOnlyWhereStamped) {
    const struSyncedClass& c = kClasses[GetParam()];
    CUserDataObject* pObject = c.pfnObject();
    m_clock->Advance(12345);
    // The load may wait on the clock (the write lock's polls), so the stamp
    // is any tick of the load's own span.
    uint64_t nBefore = m_clock->Tick64();
    c.pfnLoad(*pObject);
    uint64_t nAfter = m_clock->Tick64();
    EXPECT_EQ(pObject->GetLocalVersion(), 0);
    if (c.bTickAtLoad) {
        EXPECT_GE(pObject->GetLastQuestTick(), nBefore);
        EXPECT_LE(pObject->GetLastQuestTick(), nAfter);
    } else {
        EXPECT_EQ(pObject->GetLastQuestTick(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryClass, SyncedLoadTest, ::testing::Range(0, kClassCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return kClasses[info.param].szName;
                         });

// The main frame is told of each stored article record; a catch-up stores
// many in a row, and while a refresh waits in the window's queue no other
// is posted, so the pages read once for the lot. A reply that stores
// nothing posts nothing.
class SyncedArticlePostTest : public SyncedTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        SyncedTest::SetUp();
        g_pMainFrame = &m_frame;
        TakePostedCommands(m_frame.m_hWnd);
    }
    void TearDown() override {
        g_pMainFrame = nullptr;
        SyncedTest::TearDown();
    }
    std::vector<UINT> Posted() {
        std::vector<UINT> ids;
        for (auto& command : TakePostedCommands(m_frame.m_hWnd))
            ids.push_back(command.first);
        return ids;
    }
    CRecordingMainFrame m_frame;
};

TEST_P(SyncedArticlePostTest, StoredRecordsRefreshTheArticlePagesOnceWhileARefreshWaits) {
    const struSyncedClass& c = kClasses[GetParam()];
    CUserDataObject* pObject = c.pfnObject();
    c.pfnLoad(*pObject);
    const std::vector<UINT> kRefreshes = {ID_HOMEPAGE_ARTICLETODAY, ID_ARTICLE_NAVIGATION};

    for (int n = 1; n <= 5; ++n)
        ASSERT_EQ(pObject->BussDataProc(c.pfnReply({n, n, L"1", L"title"})), 0);
    std::vector<UINT> posted = Posted();
    EXPECT_EQ(posted, kRefreshes);
    for (UINT nId : posted) {
        BOOL handled = FALSE;
        m_frame.OnCommand(WM_COMMAND, nId, 0, handled);
    }
    ASSERT_EQ(m_frame.m_vecCalls.size(), 2u);
    EXPECT_EQ(m_frame.m_vecCalls[0].strFunc, "HomePageArticleToday");
    EXPECT_EQ(m_frame.m_vecCalls[0].nTarget, TARGET_HOMEPAGE);
    EXPECT_EQ(m_frame.m_vecCalls[1].strFunc, "BandArticleNavigation");
    EXPECT_EQ(m_frame.m_vecCalls[1].nTarget, TARGET_ARTICLE);

    // Once the pages have read, the next record posts again.
    ASSERT_EQ(pObject->BussDataProc(c.pfnReply({6, 6, L"0", L"later"})), 0);
    EXPECT_EQ(Posted(), kRefreshes);
    for (UINT nId : kRefreshes) {
        BOOL handled = FALSE;
        m_frame.OnCommand(WM_COMMAND, nId, 0, handled);
    }

    ASSERT_EQ(pObject->BussDataProc(c.pfnReply({6, 0, L"", L"", false, true})), 0);
    ASSERT_TRUE(BreakWrites(c.szTable));
    EXPECT_LT(pObject->BussDataProc(c.pfnReply({7, 7, L"1", L"lost"})), 0);
    EXPECT_TRUE(Posted().empty());
}

INSTANTIATE_TEST_SUITE_P(EveryArticleClass, SyncedArticlePostTest, ::testing::Range(0, kArticleClassCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return kClasses[info.param].szName;
                         });

} // namespace
