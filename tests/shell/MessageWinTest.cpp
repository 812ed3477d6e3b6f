// The message toast: queued messages shown one after another, none lost and
// none shown twice, with producers on other threads; the close click and the
// page's own buttons; a real mouse click on the installed page's close box.
#include "ui/MessageWin.h"
#include "engine/nimboUI.h"
#include "tests/common/PumpMessages.h"
#include "tests/common/RealInput.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WaitFor.h"
#include "ui/CommandIds.h"
#include "ui/ContentLoader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <thread>
#include <vector>

namespace {

// The toast's page: records every call of its two functions.
const char kToastPage[] = R"HTML(<html><head><script type="text/tiscript">
var shown = [];
var closed = 0;
var okClicks = 0;
function BandCommonMessage(list) { shown.push(list[0].message); return 0; }
function CloseWinAfterProc() { closed++; return 0; }
</script></head>
<body style="background-color:#ffffe0">
<div id="caption" style="left:0px;top:0px;width:260px;height:24px;background-color:#2060a0"></div>
<div id="window-close" style="left:236px;top:2px;width:20px;height:20px"></div>
<div id="ok" style="left:100px;top:120px;width:60px;height:24px"></div>
<div id="text" style="left:10px;top:40px;width:240px;height:60px"></div>
<script type="text/tiscript">
document.$("#ok").on("click", function () { okClicks++; return true; });
</script>
</body></html>)HTML";

CScriptValue Message(const std::wstring& strText) {
    CScriptValue map = CScriptValue::MakeMap();
    map.SetItem(L"alertType", L"3");
    map.SetItem(L"alertID", L"1");
    map.SetItem(L"message", strText);
    CScriptValue list = CScriptValue::MakeArray();
    list.Append(map);
    return list;
}

class MessageWinTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::wstring page = m_folder.File(L"toast.htm");
        std::ofstream(std::string(page.begin(), page.end()).c_str()) << kToastPage;
        CContentLoader::SetContentRoot(m_folder.Path());
        m_toast.m_strPagePath = page;
        ASSERT_EQ(m_toast.StartWin(), 0);
        ASSERT_NE(m_toast.m_hWnd, nullptr);
        ASSERT_EQ(m_toast.GetWinState(), 2);
        ASSERT_FALSE(IsWindowVisible(m_toast.m_hWnd));
    }
    void TearDown() override {
        if (m_toast.m_hWnd)
            DestroyWindow(m_toast.m_hWnd);
        CContentLoader::SetContentRoot(L"");
    }
    std::wstring Page(const wchar_t* szExpression) {
        CScriptValue result;
        SciterEvalScript(m_toast.GetRootElement(), szExpression, &result);
        return result.ToString();
    }
    std::wstring Shown() { return Page(L"shown.join(',')"); }
    int PendingShowNext() {
        int n = 0;
        MSG msg;
        while (PeekMessageW(&msg, m_toast.m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
            if (LOWORD(msg.wParam) == ID_MESSAGEWIN_SHOWNEXT)
                ++n;
            m_vecTaken.push_back(msg);
        }
        for (const MSG& taken : m_vecTaken)
            PostMessageW(taken.hwnd, taken.message, taken.wParam, taken.lParam);
        m_vecTaken.clear();
        return n;
    }

    CTempFolder m_folder;
    CMessageWin m_toast;
    std::vector<MSG> m_vecTaken;
};

TEST_F(MessageWinTest, QueuedMessagesShowOneAfterAnotherAsEachCloses) {
    std::thread producer([this] {
        for (const wchar_t* text : {L"m1", L"m2", L"m3"})
            m_toast.AddMessage(Message(text));
    });
    producer.join();
    EXPECT_EQ(PendingShowNext(), 1) << "one show-next while the toast is idle";
    PumpMessages();
    EXPECT_EQ(Shown(), L"m1");
    EXPECT_TRUE(IsWindowVisible(m_toast.m_hWnd));

    m_toast.AddMessage(Message(L"m4")); // visible: waits for the close
    PumpMessages();
    EXPECT_EQ(Shown(), L"m1");

    const wchar_t* expected[] = {L"m1,m2", L"m1,m2,m3", L"m1,m2,m3,m4"};
    for (const wchar_t* szShown : expected) {
        m_toast.PostShowNext(); // the close button
        PumpMessages();
        EXPECT_EQ(Shown(), szShown);
        EXPECT_TRUE(IsWindowVisible(m_toast.m_hWnd));
        EXPECT_EQ(Page(L"closed"), L"0");
    }
    m_toast.PostShowNext();
    PumpMessages();
    EXPECT_FALSE(IsWindowVisible(m_toast.m_hWnd));
    EXPECT_EQ(Page(L"closed"), L"1");
    EXPECT_EQ(m_toast.GetQueueSize(), 0u);

    // Idle again: the next message shows at once.
    m_toast.AddMessage(Message(L"m5"));
    PumpMessages();
    EXPECT_EQ(Shown(), L"m1,m2,m3,m4,m5");
    EXPECT_TRUE(IsWindowVisible(m_toast.m_hWnd));
}

TEST_F(MessageWinTest, ManyProducersWhileHiddenLoseAndRepeatNothing) {
    const int kThreads = 8, kEach = 25;
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
        producers.emplace_back([this, t] {
            for (int i = 0; i < kEach; ++i)
                m_toast.AddMessage(Message(std::to_wstring(t * 100 + i)));
        });
    for (std::thread& producer : producers)
        producer.join();
    EXPECT_EQ(PendingShowNext(), 1);
    PumpMessages();
    EXPECT_EQ(Page(L"shown.length"), L"1") << "only the first shows before a close";
    for (int i = 1; i < kThreads * kEach; ++i) {
        m_toast.PostShowNext();
        PumpMessages();
    }
    // Every message exactly once, each producer's in its order.
    EXPECT_EQ(Page(L"shown.length"), std::to_wstring(kThreads * kEach));
    EXPECT_EQ(
        Page(L"(function(){ var seen = {}, last = {}; for (var i = 0; i < shown.length; i++) {"
             L" var n = +shown[i], t = Math.floor(n / 100); if (seen[n]) return 'twice ' + n; seen[n] = 1;"
             L" if (last[t] !== undefined && last[t] > n) return 'order ' + n; last[t] = n; } return 'ok'; "
             L"})()"),
        L"ok");
    m_toast.PostShowNext();
    PumpMessages();
    EXPECT_FALSE(IsWindowVisible(m_toast.m_hWnd));
}

TEST_F(MessageWinTest, CloseClickShowsTheNextAndThePageKeepsItsOwnButtons) {
    m_toast.AddMessage(Message(L"a"));
    m_toast.AddMessage(Message(L"b"));
    PumpMessages();
    HELEMENT root = m_toast.GetRootElement();
    SciterFireEvent(SciterSelectElement(root, L"#ok"), NIMBO_BUTTON_CLICK, L"click");
    PumpMessages();
    EXPECT_EQ(Page(L"okClicks"), L"1") << "the toast leaves the page's buttons to the page";
    EXPECT_EQ(Shown(), L"a");
    SciterFireEvent(SciterSelectElement(root, L"#window-close"), NIMBO_BUTTON_CLICK, L"click");
    PumpMessages();
    EXPECT_EQ(Shown(), L"a,b");
}

TEST_F(MessageWinTest, ShownToastSitsAtTheBottomRight) {
    m_toast.AddMessage(Message(L"x"));
    PumpMessages();
    RECT window, work;
    ASSERT_TRUE(GetWindowRect(m_toast.m_hWnd, &window));
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(window.right, GetSystemMetrics(SM_CXSCREEN) - 20);
    EXPECT_EQ(window.bottom, work.bottom - work.top);
}

// The installed toast page on the screen: a real click on its close box
// shows the next message, and the last one's close hides the toast.
class MessageWinScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        CContentLoader::SetContentRoot(WindowsPathOf(HALVORA_SOURCE_DIR));
        m_toast.m_strPagePath = WindowsPathOf(HALVORA_SOURCE_DIR) + L"\\content\\common-message\\default.htm";
        ASSERT_EQ(m_toast.StartWin(), 0);
        ASSERT_EQ(m_toast.GetWinState(), 2);
    }
    void TearDown() override {
        if (m_toast.m_hWnd)
            DestroyWindow(m_toast.m_hWnd);
        CContentLoader::SetContentRoot(L"");
    }
    // Waits for a condition while running the toast's messages (it lives on
    // this thread).
    bool PumpUntil(const std::function<bool()>& condition) {
        return WaitFor([&] {
            PumpMessages();
            return condition();
        });
    }
    std::wstring Text() {
        return SciterGetElementText(SciterSelectElement(m_toast.GetRootElement(), L"#message_text"));
    }
    void ClickClose() {
        SetWindowPos(m_toast.m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        RECT box;
        ASSERT_TRUE(
            SciterGetElementLocation(SciterSelectElement(m_toast.GetRootElement(), L"#window-close"), &box));
        POINT pt =
            ClientToScreenPoint(m_toast.m_hWnd, (box.left + box.right) / 2, (box.top + box.bottom) / 2);
        ASSERT_TRUE(PumpUntil([&] { return WindowOwnsPoint(m_toast.m_hWnd, pt); }));
        // The display delivers the pointer to the window once it mapped it.
        HELEMENT close = SciterSelectElement(m_toast.GetRootElement(), L"#window-close");
        ASSERT_TRUE(MovePointerUntil(pt, [&] {
            return PumpUntil([] { return true; }) && (SciterGetElementState(close) & NIMBO_STATE_HOVER) != 0;
        }));
        ClickAt(pt);
    }

    CMessageWin m_toast;
};

TEST_F(MessageWinScreenTest, ARealClickOnTheCloseBoxShowsTheNextMessageThenHides) {
    m_toast.AddMessage(Message(L"first"));
    m_toast.AddMessage(Message(L"second"));
    ASSERT_TRUE(PumpUntil([&] { return Text() == L"first" && IsWindowVisible(m_toast.m_hWnd); }));
    ClickClose();
    EXPECT_TRUE(PumpUntil([&] { return Text() == L"second"; }));
    ClickClose();
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(m_toast.m_hWnd); }));
}

} // namespace
