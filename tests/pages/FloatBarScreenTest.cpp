// The floating bar's panels and the media player on the screen, used with
// the real mouse and keyboard: the note pad saves a typed note into the
// database, a click on a navigation article hands its address to the
// program's shell-exec rule, a click on a resource chooses it in the
// player, and each of the other panels shows its data where the page puts
// it and hands the click on its pin item to the program. The screenshots
// are kept beside the test executables (floatbar-*.bmp).
#include "core/global.h"
#include "engine/nimboUI.h"
#include "tests/common/ScreenInput.h"
#include "tests/common/WaitFor.h"
#include "tests/pages/AssistantPageFixture.h"

#include <algorithm>

namespace {

// A test window that records the addresses its page hands to shell-exec
// instead of opening them.
class CShellRecordingWin : public CTestWin {
public:
    using CTestWin::CTestWin;
    bool OnScriptCall(HELEMENT he, const char* szName, int nArgc, const CScriptValue* pArgv,
                      CScriptValue& result) override {
        if (strcmp(szName, "shell-exec") == 0 && nArgc >= 1) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_vecOpened.push_back(pArgv[0].ToString());
            return true;
        }
        return CTestWin::OnScriptCall(he, szName, nArgc, pArgv, result);
    }
    std::vector<std::wstring> Opened() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_vecOpened;
    }

private:
    std::vector<std::wstring> m_vecOpened;
};

bool IsBrightText(int r, int g, int b) { return r + g + b > 500; }
// The list's text on the note pad's pale yellow (720 in all): the strokes of
// its small Chinese characters come out as greys, none as dark as body text.
bool IsInkOnNotePad(int r, int g, int b) {
    return r + g + b < 560;
}

} // namespace

class FloatBarScreenTest : public FloatBarPageTest {
protected:
    void StandIn(const wchar_t* szClass, const std::wstring& strObject) {
        Eval(std::wstring(szClass) + L" = " + strObject + L"; true");
    }
    bool EventArrived(UINT nCode) {
        std::lock_guard<std::mutex> lock(m_pWin->m_mutex);
        return std::find(m_pWin->m_vecEventCodes.begin(), m_pWin->m_vecEventCodes.end(), nCode) !=
               m_pWin->m_vecEventCodes.end();
    }
};

TEST_F(FloatBarScreenTest, ATypedNoteIsSavedByARealClick) {
    ShowPage(L"float-h-note/default.htm");
    StandIn(L"user", L"{ userNo: 10001 }");
    StandIn(L"share", L"{ calls: 0, GetDate: function () { return 20261219; },"
                      L"  HealthNoteOp: function () { this.calls++; return 0; } }");
    Type(L"#note_title", L"体重");
    Click(L"#note_save");
    ASSERT_TRUE(WaitFor([&] { return QueryInt(L"select count(*) from tHealthNote") == 1; }, 10000))
        << WideToCodePage(Text(L"#note_status"), CP_UTF8);
    EXPECT_EQ(QueryText(L"select title || '|' || noteNo || '|' || syncFlag from tHealthNote"), L"体重|1|0");
    EXPECT_EQ(Eval(L"share.calls").GetInt(), 1) << "handed to the program for the server";
    EXPECT_EQ(Text(L"#note_list"), L"体重") << "listed in place of the no-data line";
    RECT status = ElementBox(L"#note_status");
    RECT list = ElementBox(L"#note_list");
    int nGreen = 0, nDark = 0;
    WaitFor(
        [&] {
            return (nGreen = CountPixels(status, IsGreenText)) > 5 &&
                   (nDark = CountPixels(list, IsInkOnNotePad)) > 3;
        },
        20000);
    EXPECT_GT(nGreen, 5) << "the green 已保存。";
    EXPECT_GT(nDark, 3) << "the saved note listed";
    SaveScreenshot(L"floatbar-note.bmp");
}

TEST_F(FloatBarScreenTest, ARealClickOnAnArticleHandsItsAddressToTheProgram) {
    CShellRecordingWin* pWin = nullptr;
    m_fnMakeWin = [&pWin](const std::wstring& strPage, bool bMessageOnly) {
        return pWin = new CShellRecordingWin(strPage, true, bMessageOnly);
    };
    Exec(L"insert into tArticleNavigation (articleNavNo, mainChannelNo, subChannelNo, title, sourceUrl) "
         L"values (1, 1, 1, '冬季养生', 'http://article.invalid/1')");
    ShowPage(L"float-navigation/default.htm");
    Eval(L"FloatNavigationArticle()");
    ASSERT_EQ(Eval(L"document.$('#navigation_list a').text").ToString(), L"冬季养生");
    RECT link = ElementBox(L"#navigation_list a");
    int nBlue = 0;
    WaitFor([&] { return (nBlue = CountPixels(link, [](int r, int, int b) { return b > r + 60; })) > 3; }, 20000);
    EXPECT_GT(nBlue, 3) << "the link's text in its colour";
    SaveScreenshot(L"floatbar-navigation.bmp");
    Click(L"#navigation_list a");
    ASSERT_TRUE(WaitFor([&] { return !pWin->Opened().empty(); }, 5000));
    EXPECT_EQ(pWin->Opened(), std::vector<std::wstring>{L"http://article.invalid/1"});
}

TEST_F(FloatBarScreenTest, ARealClickChoosesAResourceInThePlayer) {
    ShowPage(L"media-resource/default.htm");
    StandIn(L"share",
            L"{ GetResPlayerXMLData: function () { return '<halvora css=\"blue\" playMode=\"1\" playResourceClassNo=\"1\" "
            L"playResourceItemNo=\"1\"><resourceClass resourceClassNo=\"1\" resourceClassName=\"音乐\">"
            L"<resourceItem resourceItemNo=\"1\" resourceItemName=\"晨曲\"/><resourceItem resourceItemNo=\"2\" "
            L"resourceItemName=\"海浪\"/></resourceClass></halvora>'; } }");
    Eval(L"ShowPlaylist()");
    EXPECT_EQ(Text(L"#player_now"), L"正在播放：晨曲");
    Click(L"#player_item_0_1");
    ASSERT_TRUE(WaitFor([&] { return Text(L"#player_now") == L"正在播放：海浪"; }, 5000));
    RECT now = ElementBox(L"#player_now");
    now.right = now.left + 120;
    int nBright = 0;
    WaitFor([&] { return (nBright = CountPixels(now, IsBrightText)) > 5; }, 20000);
    EXPECT_GT(nBright, 5) << "正在播放：海浪 on the screen";
    SaveScreenshot(L"floatbar-player.bmp");
}

// The panels that only show: their data on the screen, and a real click on
// their pin item "lock" reaching the window as a menu-item click.
TEST_F(FloatBarScreenTest, EachShowingPanelShowsItsDataAndHandsOnItsPinClick) {
    const struct {
        const wchar_t* szPage;
        const wchar_t* szStandIns;
        const wchar_t* szCall;
        const wchar_t* szBox;
        const wchar_t* szShot;
    } cases[] = {
        {L"float-userenv/default.htm",
         L"realWeather = { realMessNo: 1, realWeatherName: '多云', realTemperature: 3, realMinTemperature: -6,"
         L" realMaxTemperature: 5 }",
         L"FloatUserEnvRealWeather()", L"#userenv_weather", L"floatbar-surround.bmp"},
        {L"float-userop/default.htm", L"userOp = { computerUseSecond: 3725, mskbUseSecond: 1800, browerUseSecond: 600 }",
         L"FloatUserenvUserOpInfo()", L"#userop_info", L"floatbar-userop.bmp"},
        {L"float-alert/default.htm",
         L"alert = { GetToDayShowAlertInfo: function () { return [{ alertMinute: 905, message: '喝水' }]; } }",
         L"FloatAlertTodayAlertInfo()", L"#alert_today", L"floatbar-alert.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToCodePage(c.szPage, CP_UTF8));
        ShowPage(c.szPage);
        Eval(std::wstring(c.szStandIns) + L"; " + c.szCall);
        RECT box = ElementBox(c.szBox);
        box.right = box.left + 120;
        box.bottom = box.top + 18;
        int nDark = 0;
        WaitFor([&] { return (nDark = CountPixels(box, IsDarkText)) > 5; }, 20000);
        EXPECT_GT(nDark, 5) << "the panel's first line";
        SaveScreenshot(c.szShot);
        Click(L"#lock");
        EXPECT_TRUE(WaitFor([&] { return EventArrived(NIMBO_MENU_ITEM_CLICK); }, 5000));
        m_pWin.reset();
    }
}
