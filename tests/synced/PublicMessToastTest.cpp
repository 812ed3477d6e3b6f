// A public message reaches the message toast's own page as text: markup in
// the server's text is shown as it stands, never made into elements; a
// message stored once is shown once.
#include "core/Config.h"
#include "tests/common/PumpMessages.h"
#include "tests/common/WaitFor.h"
#include "tests/synced/SyncedFixture.h"
#include "ui/ContentLoader.h"
#include "ui/MessageWin.h"

namespace {

class PublicMessToastTest : public SyncedTest {
protected:
    void SetUp() override {
        SyncedTest::SetUp();
        std::wstring dist = WindowsPathOf(HALVORA_DIST_DIR);
        CContentLoader::SetContentRoot(dist);
        m_pToast = std::make_unique<CMessageWin>();
        m_pToast->m_strPagePath = dist + L"\\content\\common-message\\default.htm";
        ASSERT_EQ(m_pToast->StartWin(), 0);
        ASSERT_EQ(m_pToast->GetWinState(), 2);
        g_pMessageWin = m_pToast.get();
    }
    void TearDown() override {
        g_pMessageWin = nullptr;
        if (m_pToast->m_hWnd)
            DestroyWindow(m_pToast->m_hWnd);
        CContentLoader::SetContentRoot(L"");
        SyncedTest::TearDown();
    }
    std::wstring Page(const wchar_t* szExpression) {
        CScriptValue result;
        SciterEvalScript(m_pToast->GetRootElement(), szExpression, &result);
        return result.ToString();
    }

    std::unique_ptr<CMessageWin> m_pToast;
};

TEST_F(PublicMessToastTest, MessageIsShownAsText) {
    const std::wstring strText = L"<b>系统维护</b>通知：今晚 22:00 暂停服务";
    std::wstring strReply =
        ReplyOf({L"2", strText, L"2012-03-02 08:00:00", L"2012-12-31", L"1", L"1", L"", L""});
    ASSERT_EQ(g_pPublicMess->BussDataProc(strReply), 1);
    PumpMessages();
    EXPECT_TRUE(IsWindowVisible(m_pToast->m_hWnd));
    EXPECT_EQ(Page(L"document.$(\"#message_text\").text"), strText);
    EXPECT_EQ(Page(L"String(document.$(\"#message_text\").length)"), L"0") << "no element made of the text";
    EXPECT_EQ(Page(L"document.$(\"#message_title\").text"), L"公共消息");

    // The same number again: stored and shown once.
    EXPECT_EQ(g_pPublicMess->BussDataProc(strReply), 0);
    PumpMessages();
    EXPECT_EQ(m_pToast->GetQueueSize(), 0u);
    EXPECT_EQ(Query(L"select count(*) from tPublicMess;"), L"1");
}

} // namespace
