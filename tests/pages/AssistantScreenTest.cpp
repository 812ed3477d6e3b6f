// The assistant page on the screen, used with the real mouse and keyboard:
// a click into the message field, typed text, a click into the time field,
// typed time, a click on 保存. The database then holds the rule, the alert
// engine has loaded it, and the screen shows the saved rule's line and the
// green "提醒已保存。" where the page puts them. The screenshot is kept
// beside the test executables (assistant-page.bmp).
#include "core/global.h"
#include "tests/common/ScreenInput.h"
#include "tests/common/WaitFor.h"
#include "tests/pages/AssistantPageFixture.h"

class AssistantScreenTest : public PageDatabaseTest {
protected:
    void SetUp() override {
        PageDatabaseTest::SetUp();
        ShowPage(L"assistant/default.htm");
    }
};

TEST_F(AssistantScreenTest, ARealClickOnSaveStoresTheTypedRule) {
    Type(L"#assistant_message", L"起来走走");
    Type(L"#assistant_time", L"10:15");
    Click(L"#assistant_day7"); // no Sunday
    ASSERT_TRUE(WaitFor([&] { return !m_pWin->Eval(L"document.$('#assistant_day7').checked").GetBool(); }, 5000));
    ExpectReload();
    Click(L"#assistant_save");
    ASSERT_TRUE(WaitFor([&] { return QueryInt(L"select count(*) from tAlertConfigDetail") == 1; }, 10000))
        << "status: " << WideToCodePage(Text(L"#assistant_status"), CP_UTF8);
    EXPECT_EQ(QueryText(L"select message || '|' || alertMinute || '|' || status from tAlertConfigDetail"),
              L"起来走走|1015|1");
    EXPECT_EQ(QueryText(L"select itemValue from tAlertConfigItem where itemName = 'Week'"), L"1111110");
    ASSERT_TRUE(WaitForReload());
    struAlertConfigDetail detail;
    EXPECT_TRUE(Alert()->GetDetail(QueryInt(L"select alertNo from tAlertConfig"), 1, detail));
    EXPECT_EQ(detail.alertMinute, 1015);

    // On the screen: the saved rule's line in the list and the green status.
    // The left part of the status line and of the list's first row hold the texts.
    RECT status = ElementBox(L"#assistant_status");
    status.right = status.left + 120;
    RECT rules = ElementBox(L"#assistant_rules tr");
    rules.right = rules.left + 200;
    int nGreen = 0, nDark = 0;
    WaitFor(
        [&] {
            nGreen = CountPixels(status, IsGreenText);
            nDark = CountPixels(rules, IsDarkText);
            return nGreen > 10 && nDark > 5;
        },
        20000);
    EXPECT_GT(nGreen, 10) << "the green status text";
    EXPECT_GT(nDark, 5) << "the rule's line";
    SaveScreenshot(L"assistant-page.bmp");
}
