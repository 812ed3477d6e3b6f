// The main frame with the server link against the test server: the
// heartbeat timer queues a heartbeat, shutdown logs out, a lost server turns
// the tray icon to its offline picture; and the computer-use timer.
#include "reminders/UserOperation.h"
#include "tests/common/WaitFor.h"
#include "tests/server/ServerLinkFixture.h"
#include "tests/shell/ShellFixture.h"
#include "ui/TrayIcon.h"

#include <gtest/gtest.h>

namespace {

class MainFrameServerTest : public ServerLinkTest {
protected:
    void SetUp() override {
        ServerLinkTest::SetUp();
        g_pCommunication = m_pComm.get();
    }
    void TearDown() override {
        g_pCommunication = nullptr;
        g_pTrayIcon = nullptr;
        ServerLinkTest::TearDown();
    }
    void Timer(UINT_PTR nId) {
        BOOL handled = FALSE;
        m_frame.OnTimer(WM_TIMER, nId, 0, handled);
    }
    CRecordingMainFrame m_frame;
};

TEST_F(MainFrameServerTest, HeartbeatTimerQueuesAHeartbeatForTheLoggedInUser) {
    Timer(MAIN_TIMER_HEARTBEAT);
    ASSERT_TRUE(m_primary.WaitForRequests(1, 10000));
    std::vector<struServerRequest> requests = m_primary.Requests();
    EXPECT_EQ(requests[0].nCommand, 4112);
    ASSERT_FALSE(requests[0].vecFields.empty());
    EXPECT_EQ(requests[0].vecFields[0], "10001");

    // Without a main frame in state 2 the link sends nothing.
    m_host.m_nMainFrameState = 0;
    ASSERT_TRUE(WaitIdle());
    m_primary.ClearRequests();
    Timer(MAIN_TIMER_HEARTBEAT);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(m_primary.RequestCount(), 0u);
}

TEST_F(MainFrameServerTest, ShutdownLogsOutAndRemovesTheTrayIcon) {
    CTrayIcon tray(GetModuleHandleW(nullptr), m_frame.m_hWnd);
    g_pTrayIcon = &tray;
    m_frame.Shutdown();
    m_frame.m_hWnd = nullptr; // destroyed by Shutdown
    ASSERT_TRUE(m_primary.WaitForRequests(1, 10000));
    EXPECT_EQ(m_primary.Requests()[0].nCommand, 4129);
}

TEST_F(MainFrameServerTest, LostServerShowsTheOfflinePicture) {
    CTrayIcon tray(GetModuleHandleW(nullptr), m_frame.m_hWnd);
    g_pTrayIcon = &tray;
    m_primary.Stop();
    m_backup.Stop();
    Timer(MAIN_TIMER_HEARTBEAT);
    ASSERT_TRUE(WaitFor([this] { return !m_pComm->GetNetState(); }, 20000));
    // The link tells the main frame, whose handler updates the icon on its thread.
    m_frame.PostBottomNetState();
    for (auto& posted : TakePostedCommands(m_frame.m_hWnd)) {
        BOOL handled = FALSE;
        m_frame.OnCommand(WM_COMMAND, posted.first, posted.second, handled);
    }
    EXPECT_EQ(tray.GetCurrentIndex(), TRAY_PICTURE_OFFLINE);
    // Switching the flicker off while offline keeps the offline picture.
    tray.SetFlicker(true);
    tray.OnTimer();
    tray.SetFlicker(false);
    EXPECT_EQ(tray.GetCurrentIndex(), TRAY_PICTURE_OFFLINE);
    tray.NotifyIcon(TRAY_ICON_DELETE);
}

class CCountingUserOperation : public CUserOperation {
public:
    int RecordUserOpertion() override { return ++m_nRecords; }
    int m_nRecords = 0;
};

TEST(MainFrameUserOpTest, UserOpTimerRecordsASample) {
    CRecordingMainFrame frame;
    CCountingUserOperation userOp;
    g_pUserOperation = &userOp;
    BOOL handled = FALSE;
    frame.OnTimer(WM_TIMER, MAIN_TIMER_USEROP, 0, handled);
    frame.OnTimer(WM_TIMER, MAIN_TIMER_USEROP, 0, handled);
    EXPECT_EQ(userOp.m_nRecords, 2);
    g_pUserOperation = nullptr;
    frame.OnTimer(WM_TIMER, MAIN_TIMER_USEROP, 0, handled); // no monitor: nothing happens
}

} // namespace
