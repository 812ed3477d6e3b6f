// The assistant page's alert rules on the program's own classes: a rule the
// user fills in and saves lands in the three rule tables in one piece and
// the alert engine loads it; what the user may not save is refused with a
// message and writes nothing; an edit changes only what the form holds; a
// delete takes the part, its conditions and its emptied rule; a write that
// fails halfway leaves nothing behind.
#include "core/global.h"
#include "tests/common/WaitFor.h"
#include "tests/pages/AssistantPageFixture.h"

namespace {

// Fills the form as a user would and presses 保存 (the button's own click).
std::wstring FillAndSave(const std::wstring& strMessage, const std::wstring& strTime, const wchar_t* szDays,
                         bool bActive = true) {
    return L"(function () { document.$('#assistant_message').value = " + strMessage +
           L"; document.$('#assistant_time').value = " + strTime + L"; var days = '" + szDays +
           L"'; for (var i = 0; i < 7; i++) document.$('#assistant_day' + (i + 1)).checked = days.charAt(i) == '1';"
           L" document.$('#assistant_active').checked = " + (bActive ? L"true" : L"false") +
           L"; document.$('#assistant_save').click(); return document.$('#assistant_status').text; })()";
}

} // namespace

TEST_F(AssistantPageTest, ASavedRuleIsWrittenWholeAndTheAlertEngineLoadsIt) {
    LoadPage();
    EXPECT_EQ(Text(L"#assistant_rules"), L"还没有提醒，请在下方新建。");
    ExpectReload();
    EXPECT_EQ(Eval(FillAndSave(L"'  起来活动一下  '", L"'7:45'", L"1111100")).ToString(), L"提醒已保存。");
    ASSERT_TRUE(WaitForReload()) << "the page asked the engine to load the rules again";

    int nAlertNo = QueryInt(L"select alertNo from tAlertConfig");
    EXPECT_GE(nAlertNo, 1);
    EXPECT_EQ(QueryInt(L"select serialNo from tSerialNo where serialCode = 5000"), nAlertNo + 1)
        << "the number came from the AlertNo counter";
    EXPECT_EQ(QueryText(L"select message || '|' || alertMinute || '|' || status || '|' || alertType from "
                        L"tAlertConfigDetail where alertNo = ? and no = 1",
                        {nAlertNo}),
              L"起来活动一下|745|1|0");
    EXPECT_EQ(QueryText(L"select message || '|' || alertMinute || '|' || status from tAlertConfig"),
              L"起来活动一下|745|1");
    EXPECT_EQ(QueryText(L"select group_concat(itemName || itemOperator || itemValue, ',') from "
                        L"(select * from tAlertConfigItem where alertNo = ? and no = 1 order by itemOrder)",
                        {nAlertNo}),
              L"Time=745,Week=1111100");

    struAlertConfigDetail detail;
    ASSERT_TRUE(Alert()->GetDetail(nAlertNo, 1, detail)) << "the engine holds the new part";
    EXPECT_EQ(detail.message, L"起来活动一下");
    EXPECT_EQ(detail.alertMinute, 745);
    EXPECT_EQ(detail.status, L"1");

    std::wstring row = Text(L"#assistant_rule_" + std::to_wstring(nAlertNo) + L"_1");
    EXPECT_EQ(row, L"07:45起来活动一下工作日启用");
    EXPECT_EQ(Eval(L"document.$('#assistant_rule_" + std::to_wstring(nAlertNo) + L"_1').attr('class')").ToString(),
              L"current")
        << "the saved rule stays in the form for editing";
    EXPECT_EQ(Text(L"#assistant_form_title"), L"修改提醒");

    // Saved for every day: no Week condition at all.
    Eval(L"document.$('#assistant_new').click()");
    ExpectReload();
    EXPECT_EQ(Eval(FillAndSave(L"'喝水'", L"'14：00'", L"1111111")).ToString(), L"提醒已保存。");
    ASSERT_TRUE(WaitForReload());
    int nSecond = QueryInt(L"select max(alertNo) from tAlertConfig");
    EXPECT_GT(nSecond, nAlertNo);
    EXPECT_EQ(QueryText(L"select group_concat(itemName, ',') from tAlertConfigItem where alertNo = ?", {nSecond}),
              L"Time");
    EXPECT_EQ(Text(L"#assistant_rule_" + std::to_wstring(nSecond) + L"_1"), L"14:00喝水每天启用");
}

TEST_F(AssistantPageTest, RefusedInputShowsWhyAndWritesNothing) {
    LoadPage();
    const wchar_t* kNextNumber = L"select serialNo from tSerialNo where serialCode = 5000";
    int nNextNumber = QueryInt(kNextNumber);
    const struct {
        const wchar_t* szMessage;
        const wchar_t* szTime;
        const wchar_t* szDays;
        const wchar_t* szShown;
    } cases[] = {
        {L"''", L"'08:30'", L"1111111", L"请填写提醒内容。"},
        {L"'   '", L"'08:30'", L"1111111", L"请填写提醒内容。"},
        {L"new Array(102).join('长')", L"'08:30'", L"1111111", L"提醒内容最多100个字。"},
        {L"'喝水'", L"''", L"1111111", L"请按“时:分”填写时间，例如 08:30。"},
        {L"'喝水'", L"'24:00'", L"1111111", L"请按“时:分”填写时间，例如 08:30。"},
        {L"'喝水'", L"'12:60'", L"1111111", L"请按“时:分”填写时间，例如 08:30。"},
        {L"'喝水'", L"'8:5'", L"1111111", L"请按“时:分”填写时间，例如 08:30。"},
        {L"'喝水'", L"'八点'", L"1111111", L"请按“时:分”填写时间，例如 08:30。"},
        {L"'喝水'", L"'-1:30'", L"1111111", L"请按“时:分”填写时间，例如 08:30。"},
        {L"'喝水'", L"'08:30'", L"0000000", L"请至少选择一天。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToCodePage(std::wstring(c.szMessage) + L" " + c.szTime + L" " + c.szDays, CP_UTF8));
        EXPECT_EQ(Eval(FillAndSave(c.szMessage, c.szTime, c.szDays)).ToString(), c.szShown);
        EXPECT_EQ(Eval(L"document.$('#assistant_status').attr('class')").ToString(), L"bad");
        EXPECT_EQ(RuleRows(), 0);
        EXPECT_EQ(QueryInt(kNextNumber), nNextNumber)
            << "no number is taken for a refused rule";
    }
    // Times a user writes in other ways are taken.
    EXPECT_EQ(Eval(FillAndSave(L"'喝水'", L"' 0830 '", L"1000000")).ToString(), L"提醒已保存。");
    EXPECT_EQ(QueryInt(L"select alertMinute from tAlertConfigDetail"), 830);
    WaitForReload();
}

TEST_F(AssistantPageTest, AnEditChangesWhatTheFormHoldsAndKeepsTheRest) {
    // A rule of two parts as the server may deliver it: the second part has
    // a weather condition and a recorded firing.
    for (int no : {1, 2})
        Exec(L"insert into tAlertConfigDetail (alertNo, no, alertType, message, summary, alertMinute, status, "
             L"lastAlertTime, actionNo) values (40, ?, '0', ?, 's', ?, '1', '2012-03-05 08:00:00.000', 7)",
             {no, no == 1 ? L"早饭" : L"<b>带伞</b>", no == 1 ? 700 : 800});
    Exec(L"insert into tAlertConfig (alertNo, alertType, message, alertMinute, status, actionNo) "
         L"values (40, '0', '早饭', 700, '1', 7)");
    Exec(L"insert into tAlertConfigItem (alertNo, no, itemName, itemOperator, itemValue, duraMinute) values "
         L"(40, 1, 'Time', '=', '', 0), (40, 2, 'Time', '=', '', 0), (40, 2, 'RealWeatherNo', 'in', '|7|', 0), "
         L"(40, 2, 'Week', '=', '1111100', 0)");
    LoadPage();
    Eval(L"AssistantAlertConfigList()");
    EXPECT_EQ(Text(L"#assistant_rule_40_2"), L"08:00<b>带伞</b>工作日启用") << "server text shown as text";
    EXPECT_TRUE(Eval(L"document.$('#assistant_rules b') === null").GetBool());

    Eval(L"document.$('#assistant_rule_40_2').click()");
    EXPECT_EQ(Eval(L"document.$('#assistant_message').value").ToString(), L"<b>带伞</b>");
    EXPECT_EQ(Eval(L"document.$('#assistant_time').value").ToString(), L"08:00");
    EXPECT_EQ(Eval(L"[1,2,3,4,5,6,7].map(function (d) { return document.$('#assistant_day' + d).checked ? 1 : 0; })"
                   L".join('')")
                  .ToString(),
              L"1111100");
    EXPECT_EQ(Text(L"#assistant_form_title"), L"修改提醒");

    ExpectReload();
    EXPECT_EQ(Eval(FillAndSave(L"'带伞出门'", L"'08:15'", L"1111110", false)).ToString(), L"提醒已保存。");
    ASSERT_TRUE(WaitForReload());
    EXPECT_EQ(QueryText(L"select message || '|' || alertMinute || '|' || status || '|' || lastAlertTime || '|' || "
                        L"actionNo from tAlertConfigDetail where alertNo = 40 and no = 2"),
              L"带伞出门|815|0|2012-03-05 08:00:00.000|7");
    EXPECT_EQ(QueryText(L"select message || '|' || alertMinute from tAlertConfigDetail where alertNo = 40 and no = 1"),
              L"早饭|700")
        << "the other part is untouched";
    EXPECT_EQ(QueryText(L"select message || '|' || alertMinute from tAlertConfig"), L"早饭|700")
        << "the rule's row follows its first part only";
    EXPECT_EQ(QueryText(L"select group_concat(itemName || itemOperator || itemValue, ',') from "
                        L"(select * from tAlertConfigItem where alertNo = 40 and no = 2 order by itemName)"),
              L"RealWeatherNoin|7|,Time=815,Week=1111110");
    struAlertConfigDetail detail;
    ASSERT_TRUE(Alert()->GetDetail(40, 2, detail));
    EXPECT_EQ(detail.alertMinute, 815);
    EXPECT_EQ(detail.status, L"0");
    EXPECT_EQ(Text(L"#assistant_rule_40_2"), L"08:15带伞出门周一、二、三、四、五、六停用");

    // A part deleted meanwhile is not written again by its edit.
    Exec(L"delete from tAlertConfigDetail where alertNo = 40 and no = 2");
    EXPECT_EQ(Eval(FillAndSave(L"'带伞'", L"'08:15'", L"1111111")).ToString(), L"这条提醒已不存在。");
    EXPECT_EQ(QueryInt(L"select count(*) from tAlertConfigDetail where alertNo = 40"), 1);
}

TEST_F(AssistantPageTest, ADeleteTakesThePartItsConditionsAndTheEmptiedRule) {
    LoadPage();
    EXPECT_EQ(Eval(L"document.$('#assistant_delete').click(); document.$('#assistant_status').text").ToString(),
              L"请先在列表中选择要删除的提醒。");
    ExpectReload();
    EXPECT_EQ(Eval(FillAndSave(L"'午休'", L"'12:30'", L"1111100")).ToString(), L"提醒已保存。");
    ASSERT_TRUE(WaitForReload());
    int nAlertNo = QueryInt(L"select alertNo from tAlertConfig");
    struAlertConfigDetail detail;
    ASSERT_TRUE(Alert()->GetDetail(nAlertNo, 1, detail));
    ExpectReload();
    EXPECT_EQ(Eval(L"document.$('#assistant_delete').click(); document.$('#assistant_status').text").ToString(),
              L"提醒已删除。");
    ASSERT_TRUE(WaitForReload());
    EXPECT_EQ(RuleRows(), 0);
    EXPECT_FALSE(Alert()->GetDetail(nAlertNo, 1, detail)) << "the engine let it go";
    EXPECT_EQ(Text(L"#assistant_rules"), L"还没有提醒，请在下方新建。");
    EXPECT_EQ(Text(L"#assistant_form_title"), L"新建提醒");
}

TEST_F(AssistantPageTest, AWriteThatFailsHalfwayLeavesNoRule) {
    // The conditions' table is gone: the rule and its part are written
    // first in the set, then the set fails and nothing stays.
    Exec(L"drop table tAlertConfigItem");
    LoadPage();
    EXPECT_EQ(Eval(FillAndSave(L"'喝水'", L"'09:00'", L"1111111")).ToString(), L"保存失败，提醒未保存。");
    EXPECT_EQ(QueryInt(L"select (select count(*) from tAlertConfig) + (select count(*) from tAlertConfigDetail)"), 0);
    EXPECT_EQ(Text(L"#assistant_form_title"), L"新建提醒") << "the form still holds the unsaved rule";
    EXPECT_EQ(Eval(L"document.$('#assistant_message').value").ToString(), L"喝水");
}

TEST_F(AssistantPageTest, TodaysAlertsAndTheRuleListComeFromTheirPageCalls) {
    LoadPage();
    Eval(L"ClearPageCalls()");
    Exec(L"insert into tAlertConfigDetail (alertNo, no, alertType, message, alertMinute, status) "
         L"values (3, 1, '1', '站起来', 0, '1')");
    Exec(L"update tAlertConfigDetail set duraMinute = 45");
    Eval(L"AssistantAlertConfigList(); AssistantAlertToday()");
    EXPECT_EQ(Text(L"#assistant_rule_3_1"), L"00:00站起来每45分钟启用") << "an interval alert shows its interval";
    EXPECT_EQ(Text(L"#assistant_alerts"), L"暂无数据") << "no evaluation has run";
    EXPECT_EQ(PageCalls(*m_pWin), L"AssistantAlertConfigList() AssistantAlertToday()");
}
