// Loading the rule tables and recording firings.
#include "tests/alerts/AlertFixture.h"

#include "core/MyDatabase.h"

TEST_F(AlertTest, LoadsRulesPartsAndConditions) {
    AddPart(1, 1, 830, L"喝水", L"lastAlertTime='2012-03-04 10:20:30', actionRuleFlag='1'");
    AddPart(1, 2, 1030, L"喝水");
    AddItem(1, 1, L"Time", L"=", L"");
    AddItem(1, 1, L"Week", L"=", L"1111111");
    Load();
    size_t nConfig, nDetail, nItem, nList;
    m_pAlert->GetMapSizes(nConfig, nDetail, nItem, nList);
    EXPECT_EQ(nConfig, 1u);
    EXPECT_EQ(nDetail, 2u);
    EXPECT_EQ(nItem, 2u);
    EXPECT_EQ(nList, 0u);
    struAlertConfigDetail d = Detail(1, 1);
    EXPECT_EQ(d.message, L"喝水");
    EXPECT_EQ(d.alertMinute, 830);
    EXPECT_EQ(d.alertLevel, 2);
    EXPECT_EQ(d.actionNo, 9);
    EXPECT_EQ(d.actionRuleFlag, L"1");
    EXPECT_EQ(d.stLastAlertTime.wDay, 4);
    EXPECT_EQ(d.stLastAlertTime.wMinute, 20);
    EXPECT_EQ(d.stLastResponseTime.wYear, 0) << "an empty time text stays zeroed";
    EXPECT_EQ(d.delayDueTick, 0u);
    EXPECT_EQ(d.showCount, 0);
    EXPECT_EQ(g_nAlertLastMinute.load(), -1);
}

TEST_F(AlertTest, DuplicatePartIsRefusedAndTheFirstStays) {
    AddPart(1, 1, 830, L"first");
    AddPart(1, 1, 930, L"second");
    Load();
    size_t nConfig, nDetail, nItem, nList;
    m_pAlert->GetMapSizes(nConfig, nDetail, nItem, nList);
    EXPECT_EQ(nDetail, 1u);
    EXPECT_EQ(Detail(1, 1).message, L"first");
}

// Part numbers of 100 and more no longer reach the next rule's keys.
TEST_F(AlertTest, LargePartNumbersKeepTheirOwnKeys) {
    AddTimedPart(1, 100, 900, L"a");
    AddTimedPart(2, 0, 930, L"b");
    AddItem(2, 0, L"Week", L"=", L"0000000");
    Load();
    EXPECT_EQ(Detail(1, 100).message, L"a");
    EXPECT_EQ(Detail(2, 0).message, L"b");
    Evaluate();
    EXPECT_EQ(Today(), (std::vector<std::wstring>{L"1.100:0:100:900:a"}));
}

// Conditions of one part are numbered in query order (duraMinute
// descending); the first that fails ends the walk, whatever comes after.
TEST_F(AlertTest, ConditionsAreNumberedPerPart) {
    AddTimedPart(1, 1, 900);
    AddItem(1, 1, L"Week", L"=", L"0000000", 5); // first by duraMinute: fails
    AddTimedPart(1, 2, 900);
    AddItem(1, 2, L"Week", L"=", L"1111111", 5);
    for (int i = 0; i < 120; ++i) // more than 99 conditions on one part
        AddItem(1, 2, L"Date", L">", L"20000101");
    Load();
    size_t nConfig, nDetail, nItem, nList;
    m_pAlert->GetMapSizes(nConfig, nDetail, nItem, nList);
    EXPECT_EQ(nItem, 124u);
    Evaluate();
    EXPECT_EQ(Today(), (std::vector<std::wstring>{L"1.2:0:100:900:喝水"}));
}

TEST_F(AlertTest, OnlyTodaysIntervalFiringsAreLoaded) {
    const wchar_t kRow[] = L"insert into tAlertList values (?,1,1,?,'m','s',60,900,'',0,'0','1','','');";
    Exec(kRow, {20120305, L"1"});
    Exec(kRow, {20120305, L"1"});
    Exec(kRow, {20120305, L"0"});
    Exec(kRow, {20120304, L"1"});
    Load();
    size_t nConfig, nDetail, nItem, nList;
    m_pAlert->GetMapSizes(nConfig, nDetail, nItem, nList);
    EXPECT_EQ(nList, 2u) << "two firings of one part on one day are both kept";
}

TEST_F(AlertTest, WriteAlertListRecordsAFiring) {
    AddTimedPart(1, 1, 830);
    Load();
    struAlertConfigDetail d = Detail(1, 1);
    d.lastAlertTime = L"2012-03-05 08:30:00.000";
    EXPECT_FALSE(m_pAlert->WriteAlertList(nullptr));
    ASSERT_TRUE(m_pAlert->WriteAlertList(&d));
    EXPECT_EQ(
        QueryText(L"select alertDate||'|'||alertNo||'|'||no||'|'||message||'|'||alertMinute||'|'||status||"
                  L"'|'||lastAlertTime||'|'||insertTime from tAlertList;"),
        L"20120305|1|1|喝水|830|1|2012-03-05 08:30:00.000|2012-03-05 08:00:00.000");
    EXPECT_EQ(m_pAlert->WriteLastAlertTime(1, 1, L"2012-03-05 08:30:00.000"), 1);
    EXPECT_EQ(m_pAlert->WriteLastAlertTime(7, 1, L"2012-03-05 08:30:00.000"), 0);
}

// A page's text in a rule's message is bound, never part of the statement.
TEST_F(AlertTest, FiringTextsAreBound) {
    AddTimedPart(1, 1, 800, L"x'); drop table tAlertConfig; --");
    Load();
    Evaluate();
    ASSERT_EQ(m_link.Popups().size(), 1u);
    EXPECT_EQ(QueryText(L"select message from tAlertList;"), L"x'); drop table tAlertConfig; --");
    EXPECT_EQ(QueryInt(L"select count(*) from tAlertConfig;"), 1);
}
