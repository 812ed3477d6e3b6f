// The script class "alert" called from a page script, with good and bad
// arguments, before and after the engine exists.
#include "tests/alerts/AlertFixture.h"

#include "tests/common/ScriptPage.h"
#include "ui/AlertMessageWin.h"
#include "ui/MessageWin.h"

namespace {

// A page's script environment on this thread with the class "alert".
class CAlertPage {
public:
    explicit CAlertPage(CAlert& alert) {
        m_page.Open([&alert](CScriptVM* pVM) {
            alert.RegisterScriptClass(pVM);
            return true;
        });
    }
    std::wstring Text(const std::wstring& strCode) {
        CScriptValue result = m_page.Eval(strCode);
        return result.IsUndefined() ? L"undefined" : result.ToString();
    }

private:
    CScriptPage m_page;
};

} // namespace

TEST_F(AlertTest, ScriptSnoozeWithDefaultLength) {
    AddTimedPart(1, 1, 830);
    Load();
    CAlertPage page(*m_pAlert);
    EXPECT_EQ(page.Text(L"alert.AlertIgnore([{alertNo: 1, no: 1}])"), L"0");
    struAlertConfigDetail d = Detail(1, 1);
    EXPECT_EQ(d.delayDueTick - d.delayTick, 180000u);
    EXPECT_EQ(page.Text(L"alert.AlertIgnore([{alertNo: 1, no: 1, delaySecond: 60}])"), L"0");
    d = Detail(1, 1);
    EXPECT_EQ(d.delayDueTick - d.delayTick, 60000u);
    EXPECT_EQ(page.Text(L"alert.AlertIgnore([{alertNo: 1, no: 1, delaySecond: 'x'}])"), L"0");
    d = Detail(1, 1);
    EXPECT_EQ(d.delayDueTick - d.delayTick, 180000u) << "a text length takes the default";
    EXPECT_EQ(page.Text(L"alert.AlertIgnore([{alertNo: 1, no: 9}])"), L"-1");
    EXPECT_EQ(page.Text(L"alert.AlertIgnore([])"), L"0");
    EXPECT_EQ(page.Text(L"alert.AlertIgnore(7)"), L"0");
    EXPECT_EQ(page.Text(L"alert.AlertIgnore([{}])"), L"-1");
}

TEST_F(AlertTest, ScriptAnswers) {
    AddTimedPart(1, 1, 830);
    Load();
    CAlertPage page(*m_pAlert);
    EXPECT_EQ(
        page.Text(L"alert.AlertResponse([{alertNo: 1, no: 1, responseType: '1'}, {alertNo: 3, no: 1}])"),
        L"0");
    EXPECT_EQ(Detail(1, 1).lastResponseType, L"1");
    EXPECT_EQ(page.Text(L"alert.AlertResponse('bad')"), L"0");
    EXPECT_EQ(page.Text(L"alert.AlertNoResponse(1, 1)"), L"0");
    EXPECT_EQ(m_list.GetAlertExpiredCount(), 1);
    EXPECT_EQ(page.Text(L"alert.AlertNoResponse('a', 1)"), L"<script error>");
    EXPECT_EQ(page.Text(L"alert.AlertNoResponse()"), L"<script error>");
    EXPECT_EQ(page.Text(L"alert.AlertExpiredResponse([{alertDate: 20120305, alertNo: 1, no: 1}])"), L"0");
    EXPECT_EQ(m_list.GetAlertExpiredCount(), 0);
    EXPECT_EQ(page.Text(L"alert.CanceleFlicker()"), L"0");
}

TEST_F(AlertTest, ScriptReadsTodayAndShowsWindows) {
    AddTimedPart(1, 1, 900);
    Load();
    CAlertPage page(*m_pAlert);
    EXPECT_EQ(page.Text(L"alert.GetToDayShowAlertInfo()"), L"undefined") << "before the first evaluation";
    Evaluate();
    EXPECT_EQ(page.Text(L"var t = alert.GetToDayShowAlertInfo(); t.length + ':' + t[0].alertComeDownMinute"),
              L"1:100");
    EXPECT_EQ(page.Text(L"alert.GetAlertExpired()"), L"undefined") << "no missed-alert window";
    EXPECT_EQ(page.Text(L"alert.ShowWindow('FloatBar', true)"), L"-1");
    EXPECT_EQ(page.Text(L"alert.ShowWindow('MessageWin', true)"), L"0") << "the toast does not exist";
    EXPECT_EQ(page.Text(L"alert.ShowWindow('AlertMessageWin', false)"), L"0");
    EXPECT_EQ(page.Text(L"alert.ShowWindow(3, false)"), L"<script error>");
}

TEST_F(AlertTest, ScriptBeforeTheEngineExists) {
    CAlertPage page(*m_pAlert);
    g_pAlert = nullptr;
    EXPECT_EQ(page.Text(L"alert.AlertIgnore([{alertNo: 1, no: 1}])"), L"-1");
    EXPECT_EQ(page.Text(L"alert.AlertResponse([])"), L"-1");
    EXPECT_EQ(page.Text(L"alert.AlertNoResponse(1, 1)"), L"-1");
    EXPECT_EQ(page.Text(L"alert.AlertExpiredResponse([])"), L"-1");
    EXPECT_EQ(page.Text(L"alert.GetToDayShowAlertInfo()"), L"undefined");
    EXPECT_EQ(page.Text(L"alert.SendReLoadAlertMessage()"), L"undefined");
    g_pAlert = m_pAlert.get();
}
