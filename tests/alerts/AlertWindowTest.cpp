// The two reminder windows with their installed pages, on this thread and
// on the test display: the pop-up's queue shown one alert after another,
// its place at the bottom right of the work area and its filled page (a
// screenshot is kept beside the tests), real clicks on an answer button and
// on the close box, and the missed-alert window opened from the tray.
#include "tests/alerts/AlertFixture.h"

#include "engine/ScriptVM.h"
#include "ui/AlertExpiredWin.h"
#include "ui/AlertMessageWin.h"
#include "tests/common/PumpMessages.h"
#include "tests/common/ScreenInput.h"
#include "tests/common/WaitFor.h"
#include "ui/CommandIds.h"
#include "ui/ContentLoader.h"

namespace {

CScriptValue PopupInfo(int nAlertNo, const std::wstring& strMessage) {
    CScriptValue map = CScriptValue::MakeMap();
    map.SetItem(L"alertNo", nAlertNo);
    map.SetItem(L"no", 1);
    map.SetItem(L"title", L"Nimbo提醒");
    map.SetItem(L"message", strMessage);
    CScriptValue list = CScriptValue::MakeArray();
    list.Append(map);
    return list;
}

// Counts the WM_COMMAND ids waiting for hWnd without taking them.
int PendingCommands(HWND hWnd, UINT nId) {
    std::vector<MSG> taken;
    MSG msg;
    while (PeekMessageW(&msg, hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE))
        taken.push_back(msg);
    int n = 0;
    for (const MSG& m : taken) {
        n += LOWORD(m.wParam) == nId ? 1 : 0;
        PostMessageW(m.hwnd, m.message, m.wParam, m.lParam);
    }
    return n;
}

class AlertWindowTest : public AlertTest {
protected:
    void SetUp() override {
        AlertTest::SetUp();
        std::wstring dist = WindowsPathOf(HALVORA_DIST_DIR);
        ASSERT_TRUE(CopyFolder(dist + L"\\content", m_folder.File(L"content")));
        CContentLoader::SetContentRoot(m_folder.Path());
        // The pages' windows share this thread's engine, where "alert" is bound.
        m_pVM = CScriptVM::AcquireForThread();
        ASSERT_EQ(m_pAlert->RegisterScriptClass(m_pVM), 1);
    }
    void TearDown() override {
        g_pAlertMessageWin = nullptr;
        g_pAlertExpiredWin = nullptr;
        for (CSciterWindow* pWin :
             {static_cast<CSciterWindow*>(&m_popup), static_cast<CSciterWindow*>(&m_expired)})
            if (pWin->m_hWnd && IsWindow(pWin->m_hWnd))
                DestroyWindow(pWin->m_hWnd);
        PumpMessages();
        if (m_pVM)
            m_pVM->Release();
        CContentLoader::SetContentRoot(L"");
        AlertTest::TearDown();
    }
    void StartPopup() {
        m_popup.m_strPagePath = m_folder.File(L"content\\assistant\\alert-popwin\\default.htm");
        g_pAlertMessageWin = &m_popup;
        ASSERT_EQ(m_popup.StartWin(), 0);
        ASSERT_NE(m_popup.m_hWnd, nullptr) << "no display";
        ASSERT_FALSE(IsWindowVisible(m_popup.m_hWnd));
    }
    std::wstring Page(CSciterWindow& win, const wchar_t* szExpression) {
        CScriptValue result;
        SciterEvalScript(win.GetRootElement(), szExpression, &result);
        return result.ToString();
    }
    std::wstring Shown() { return Page(m_popup, L"document.$('#alert_message').text"); }
    // A timed part's two alerts queued on the started pop-up; the first shown.
    void ShowTwoAlerts() {
        AddTimedPart(1, 1, 830);
        Load();
        StartPopup();
        m_popup.AddAlertInfo(PopupInfo(1, L"第一"));
        m_popup.AddAlertInfo(PopupInfo(2, L"第二"));
        PumpMessages();
        ASSERT_EQ(Shown(), L"第一");
    }
    bool Visible() { return IsWindowVisible(m_popup.m_hWnd) != FALSE; }

    CScriptVM* m_pVM = nullptr;
    CAlertMessageWin m_popup;
    CAlertExpiredWin m_expired;
};

} // namespace

// Three alerts queued while the pop-up is hidden: one show-next, the first
// shown at once, the others one per answer, then the window hides.
TEST_F(AlertWindowTest, ThreeQueuedAlertsAreShownInOrder) {
    StartPopup();
    for (int n = 1; n <= 3; ++n)
        m_popup.AddAlertInfo(PopupInfo(n, L"提醒" + std::to_wstring(n)));
    EXPECT_EQ(m_popup.GetQueueSize(), 3u);
    EXPECT_EQ(PendingCommands(m_popup.m_hWnd, ID_ALERTMSG_SHOWNEXT), 1) << "one show-next while hidden";
    PumpMessages();
    EXPECT_TRUE(Visible());
    EXPECT_EQ(Shown(), L"提醒1");
    EXPECT_EQ(m_popup.GetQueueSize(), 2u);
    m_popup.AddAlertInfo(PopupInfo(4, L"提醒4"));
    EXPECT_EQ(PendingCommands(m_popup.m_hWnd, ID_ALERTMSG_SHOWNEXT), 0)
        << "shown: the new alert waits its turn";
    for (int n = 2; n <= 4; ++n) {
        m_popup.PostShowNext();
        PumpMessages();
        EXPECT_EQ(Shown(), L"提醒" + std::to_wstring(n));
        EXPECT_TRUE(Visible());
    }
    m_popup.PostShowNext();
    PumpMessages();
    EXPECT_FALSE(Visible());
    EXPECT_EQ(m_popup.GetQueueSize(), 0u);
}

// The pop-up at the bottom right of the work area, 20 pixels in from the
// screen's right edge, showing its caption colour and its message.
TEST_F(AlertWindowTest, ScreenShowsThePopupAtTheBottomRightWithItsPageFilled) {
    StartPopup();
    m_popup.AddAlertInfo(PopupInfo(1, L"该喝水了"));
    PumpMessages();
    ASSERT_TRUE(Visible());
    RECT window, work;
    GetWindowRect(m_popup.m_hWnd, &window);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(window.right, GetSystemMetrics(SM_CXSCREEN) - 20);
    EXPECT_EQ(window.bottom, work.bottom);
    EXPECT_EQ(Page(m_popup, L"document.$('#alert_title').text"), L"Nimbo提醒");
    EXPECT_EQ(Shown(), L"该喝水了");
    UpdateWindow(m_popup.m_hWnd);
    COLORREF caption = 0, body = 0;
    EXPECT_TRUE(WaitFor(
        [&] {
            PumpMessages();
            HDC screen = GetDC(nullptr);
            caption = GetPixel(screen, window.left + 100, window.top + 3);
            body = GetPixel(screen, window.left + 5, window.top + 60);
            ReleaseDC(nullptr, screen);
            return caption == RGB(0xd0, 0x60, 0x20) && body == RGB(0xff, 0xf8, 0xe8);
        },
        5000))
        << std::hex << caption << " " << body;
    // The grey answer buttons' labels read dark on their grey, not white.
    for (const wchar_t* szId : {L"alert_snooze", L"alert_dismiss"}) {
        int x = 0, y = 0, w = 0, h = 0;
        std::wstring script = std::wstring(L"document.$('#") + szId + L"').box.join(',')";
        std::wstring box = Page(m_popup, script.c_str());
        ASSERT_EQ(swscanf(box.c_str(), L"%d,%d,%d,%d", &x, &y, &w, &h), 4) << box;
        int nDark = 0;
        HDC screen = GetDC(nullptr);
        for (int py = y + 3; py < y + h - 3; ++py)
            for (int px = x + 3; px < x + w - 3; ++px) {
                COLORREF c = GetPixel(screen, window.left + px, window.top + py);
                if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 450)
                    ++nDark;
            }
        ReleaseDC(nullptr, screen);
        EXPECT_GT(nDark, 10) << "the label of " << std::string(szId, szId + wcslen(szId));
    }
    EXPECT_TRUE(SaveScreenshot(WindowsPathOf(HALVORA_DIST_DIR) + L"\\..\\tests\\alert-popup-screenshot.bmp"));
}

// A real mouse click on "知道了" acknowledges the shown part through the
// class "alert" and moves the pop-up on.
TEST_F(AlertWindowTest, ScreenClickOnAnAnswerButton) {
    ASSERT_NO_FATAL_FAILURE(ShowTwoAlerts());
    SetForegroundWindow(m_popup.m_hWnd);
    HELEMENT button = SciterSelectElement(m_popup.GetRootElement(), L"[id='alert_response']");
    ASSERT_TRUE(button);
    RECT rect;
    ASSERT_TRUE(SciterGetElementLocation(button, &rect));
    ClickAt(ClientToScreenPoint(m_popup.m_hWnd, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
    EXPECT_TRUE(WaitFor(
        [&] {
            PumpMessages();
            return Shown() == L"第二";
        },
        5000));
    EXPECT_EQ(Detail(1, 1).lastResponseType, L"1");
}

// A real click on the close box, which sits on the dragging caption, moves
// the pop-up on without an answer; the last close hides it.
TEST_F(AlertWindowTest, ScreenClickOnTheCloseBoxShowsTheNextAlert) {
    ASSERT_NO_FATAL_FAILURE(ShowTwoAlerts());
    SetWindowPos(m_popup.m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    HELEMENT close = SciterSelectElement(m_popup.GetRootElement(), L"[id='window-close']");
    ASSERT_TRUE(close);
    RECT box;
    ASSERT_TRUE(SciterGetElementLocation(close, &box));
    POINT pt = ClientToScreenPoint(m_popup.m_hWnd, (box.left + box.right) / 2, (box.top + box.bottom) / 2);
    ASSERT_TRUE(WaitFor([&] {
        PumpMessages();
        return WindowOwnsPoint(m_popup.m_hWnd, pt);
    }));
    // The display delivers the pointer to the window once it mapped it.
    ASSERT_TRUE(MovePointerUntil(pt, [&] {
        PumpMessages();
        return (SciterGetElementState(close) & NIMBO_STATE_HOVER) != 0;
    }));
    ClickAt(pt);
    EXPECT_TRUE(WaitFor(
        [&] {
            PumpMessages();
            return Shown() == L"第二";
        },
        5000));
    EXPECT_EQ(Detail(1, 1).lastResponseType, L"") << "a close records no answer";
    ClickAt(pt);
    EXPECT_TRUE(WaitFor(
        [&] {
            PumpMessages();
            return !Visible();
        },
        5000));
}

// The missed-alert window opens from the tray with the count and the list,
// only while the count differs from the one acknowledged; command 18
// destroys it and leaves the thread's loop running.
TEST_F(AlertWindowTest, MissedAlertWindowOpensWithNews) {
    m_expired.m_strPagePath = m_folder.File(L"content\\assistant\\expired-alert\\expired-alert.htm");
    g_pAlertExpiredWin = &m_expired;
    m_link.m_pList = &m_expired.GetList();
    ASSERT_EQ(m_expired.StartWin(), 0);
    ASSERT_NE(m_expired.m_hWnd, nullptr);
    m_expired.ShowAlertExpired(true);
    PumpMessages();
    EXPECT_FALSE(IsWindowVisible(m_expired.m_hWnd)) << "no missed alerts";
    AddTimedPart(1, 1, 830, L"早饭");
    AddTimedPart(2, 1, 830, L"午饭");
    Load();
    m_pAlert->AlertNoResponseProc(1, 1);
    m_pAlert->AlertNoResponseProc(2, 1);
    m_expired.ShowAlertExpired(true);
    PumpMessages();
    EXPECT_TRUE(IsWindowVisible(m_expired.m_hWnd));
    EXPECT_EQ(Page(m_expired, L"document.$('#expired_title').text"), L"未处理的提醒 (2)");
    EXPECT_EQ(Page(m_expired, L"document.$('#expired_list').text"), L"早饭; 午饭");
    m_pAlert->CanceleFlicker();
    ShowWindow(m_expired.m_hWnd, SW_HIDE);
    m_expired.ShowAlertExpired(true);
    PumpMessages();
    EXPECT_FALSE(IsWindowVisible(m_expired.m_hWnd)) << "two seen, two missed";

    PostMessageW(m_expired.m_hWnd, WM_COMMAND, 18, 0);
    PumpMessages();
    EXPECT_EQ(m_expired.m_hWnd, nullptr);
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE))
        << "no WM_QUIT on the shared thread";
}
