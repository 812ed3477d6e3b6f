// The user's answers: acknowledgement, dismissal into the missed alerts, the
// acknowledgement of missed alerts, and the missed-alert list's table.
#include "tests/alerts/AlertFixture.h"

TEST_F(AlertTest, AcknowledgementDropsASnooze) {
    AddTimedPart(1, 1, 830);
    Load();
    SetTime(20120305, 830);
    Evaluate();
    ASSERT_EQ(m_pAlert->DelayAlert(1, 1, 180), 0);
    ASSERT_EQ(m_pAlert->AlertResponseProc(1, 1, L"2"), 0);
    struAlertConfigDetail d = Detail(1, 1);
    EXPECT_EQ(d.delayDueTick, 0u);
    EXPECT_EQ(d.delayCount, 1);
    EXPECT_EQ(d.lastResponseType, L"2");
    EXPECT_EQ(d.lastResponseTime.substr(0, 16), L"2012-03-05 08:30");
    m_clock->Advance(200000);
    Evaluate();
    EXPECT_EQ(m_link.Popups().size(), 1u) << "no second pop-up once acknowledged";
    EXPECT_EQ(m_pAlert->AlertResponseProc(9, 9, L"1"), -1);
}

TEST_F(AlertTest, ResponseListAcknowledgesEachPart) {
    AddTimedPart(1, 1, 830);
    AddTimedPart(1, 2, 830);
    Load();
    CScriptValue list = CScriptValue::MakeArray();
    for (int nNo : {1, 7}) {
        CScriptValue map = CScriptValue::MakeMap();
        map.SetItem(L"alertNo", 1);
        map.SetItem(L"no", nNo);
        map.SetItem(L"responseType", L"1");
        list.Append(map);
    }
    EXPECT_EQ(m_pAlert->AlertResponseList(list), 0);
    EXPECT_EQ(Detail(1, 1).lastResponseType, L"1");
    EXPECT_EQ(Detail(1, 2).lastResponseType, L"");
}

// Dismissing the same alert twice on one day: one entry, one row.
TEST_F(AlertTest, DismissalBecomesOneMissedAlert) {
    AddPart(1, 4, 830, L"吃药", L"repeatFlag='1'");
    AddItem(1, 4, L"Time", L"=", L"");
    Load();
    SetTime(20120305, 830);
    Evaluate();
    ASSERT_EQ(m_pAlert->AlertNoResponseProc(1, 4), 0);
    ASSERT_EQ(m_pAlert->AlertNoResponseProc(1, 4), 0);
    EXPECT_EQ(m_pAlert->AlertNoResponseProc(5, 5), 0) << "a part not loaded changes nothing";
    ASSERT_EQ(m_list.GetAlertExpiredCount(), 1);
    CScriptValue entry = m_list.GetAlertExpiredList().GetItem(0);
    EXPECT_EQ(entry.GetItem(L"alertDate").GetInt(), 20120305);
    EXPECT_EQ(entry.GetItem(L"alertMinute").GetInt(), 830);
    EXPECT_EQ(entry.GetItem(L"alertFlag").GetInt(), ALERT_FLAG_DUE);
    EXPECT_EQ(entry.GetItem(L"message").GetString(), L"吃药(4)");
    EXPECT_EQ(QueryInt(L"select count(*) from tAlertExpired;"), 1);
    EXPECT_EQ(
        QueryText(L"select alertDate||'|'||alertNo||'|'||no||'|'||message||'|'||alertMinute||'|'||actionNo||"
                  L"'|'||status||'|'||note from tAlertExpired;"),
        L"20120305|1|4|吃药(4)|830|9||");
    Evaluate();
    EXPECT_EQ(m_link.Flickers().back(), "on");
}

TEST_F(AlertTest, DismissalWithoutTheMissedAlertWindow) {
    AddTimedPart(1, 1, 830);
    Load();
    m_link.m_pList = nullptr;
    g_nAlertLastMinute = 30;
    EXPECT_EQ(m_pAlert->AlertNoResponseProc(1, 1), 0);
    EXPECT_EQ(g_nAlertLastMinute.load(), -1);
    EXPECT_EQ(QueryInt(L"select count(*) from tAlertExpired;"), 0);
}

TEST_F(AlertTest, MissedAlertAcknowledgedLeavesListAndTable) {
    AddTimedPart(1, 1, 830);
    AddTimedPart(2, 1, 830);
    Load();
    ASSERT_EQ(m_pAlert->AlertNoResponseProc(1, 1), 0);
    ASSERT_EQ(m_pAlert->AlertNoResponseProc(2, 1), 0);
    CScriptValue answers = CScriptValue::MakeArray();
    CScriptValue map = CScriptValue::MakeMap();
    map.SetItem(L"alertDate", 20120305);
    map.SetItem(L"alertNo", 1);
    map.SetItem(L"no", 1);
    answers.Append(map);
    EXPECT_EQ(m_pAlert->AlertExpiredResponseList(answers), 0);
    EXPECT_EQ(m_list.GetAlertExpiredCount(), 1);
    EXPECT_EQ(QueryInt(L"select count(*) from tAlertExpired;"), 1);
    EXPECT_EQ(QueryInt(L"select alertNo from tAlertExpired;"), 2);
}

// At start the rows of yesterday and today are listed (the date from the
// clock); older rows stay in the table.
TEST_F(AlertTest, MissedAlertsOfYesterdayAndTodayAreLoaded) {
    SetTime(20120301, 900); // yesterday is 2012-02-29
    const wchar_t kRow[] = L"insert into tAlertExpired values (?,?,1,'0',3,'m',800,'0','1','n');";
    Exec(kRow, {20120301, 1});
    Exec(kRow, {20120229, 2});
    Exec(kRow, {20120228, 3});
    EXPECT_EQ(m_list.ReadAlertExpiredFromDB(), 2);
    CScriptValue list = m_list.GetAlertExpiredList();
    int nDates = 0;
    for (int i = 0; i < list.Length(); ++i) {
        nDates += list.GetItem(i).GetItem(L"alertDate").GetInt() - 20120000;
        EXPECT_EQ(list.GetItem(i).GetItem(L"note").GetString(), L"n");
        EXPECT_EQ(list.GetItem(i).GetItem(L"actionNo").GetInt(), 3);
    }
    EXPECT_EQ(nDates, 301 + 229);
    EXPECT_EQ(QueryInt(L"select count(*) from tAlertExpired;"), 3);
}

TEST_F(AlertTest, MissedAlertListKeys) {
    auto one = [](int nDate, int nAlertNo, int nNo) {
        CScriptValue map = CScriptValue::MakeMap();
        map.SetItem(L"alertDate", nDate);
        map.SetItem(L"alertNo", nAlertNo);
        map.SetItem(L"no", nNo);
        CScriptValue list = CScriptValue::MakeArray();
        list.Append(map);
        return list;
    };
    EXPECT_EQ(m_list.AddAlertExpired(one(20120305, 1, 1)), 1);
    EXPECT_EQ(m_list.AddAlertExpired(one(20120305, 1, 1)), 1);
    EXPECT_EQ(m_list.AddAlertExpired(one(20120305, 1, 2)), 2);
    EXPECT_EQ(m_list.AddAlertExpired(one(20120304, 1, 1)), 3);
    CScriptValue two = one(20120305, 2, 1);
    two.Append(two.GetItem(0));
    EXPECT_EQ(m_list.AddAlertExpired(two), 3) << "a list of two entries changes nothing";
    EXPECT_EQ(m_list.AddAlertExpired(CScriptValue(5)), 3);
    EXPECT_EQ(m_list.RemoveAlertExpired(20120305, 1, 1), 2);
    EXPECT_EQ(m_list.InsertAlertExpiredToDB(20120305, 9, 9), -1) << "no entry: nothing written";
    EXPECT_EQ(m_list.InsertAlertExpiredToDB(20120305, 1, 2), 0);
    EXPECT_EQ(m_list.DeleteAlertExpiredFromDB(20120305, 1, 2), 1);
}
