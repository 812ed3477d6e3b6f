// The floating bar's five panels and the media player, each page driven as
// the program drives it: the page functions called by name, the classes the
// pages read standing in with the test server's demo data (the database
// class "nimboDb" is the program's own, on a fresh user database), and what
// each page shows read back from its elements; the note pad's save and the
// player's choice clicked.
#include "core/global.h"
#include "tests/pages/AssistantPageFixture.h"
#include "tests/pages/DemoData.h"
#include "ui/ResPlayer.h"

namespace {

// A script text as a JavaScript string literal.
std::wstring JsString(const std::wstring& text) {
    std::wstring out = L"'";
    for (wchar_t c : text) {
        if (c == L'\\' || c == L'\'')
            out += L'\\';
        if (c == L'\n') {
            out += L"\\n";
            continue;
        }
        out += c;
    }
    return out + L"'";
}

} // namespace

class FloatBarPanelTest : public FloatBarPageTest {
protected:
    void Load(const wchar_t* szPage) { LoadPage(false, szPage); }
    void StandIn(const wchar_t* szClass, const std::wstring& strObject) {
        Eval(std::wstring(szClass) + L" = " + strObject + L"; true");
    }
    CDemoData m_demo;
};

TEST_F(FloatBarPanelTest, SurroundingsShowTheRoomTheWeatherTheForecastAndTheLifeIndexes) {
    ASSERT_TRUE(m_demo.IsOpen());
    Load(L"float-userenv/default.htm");
    Exec(L"delete from tDictIndexID where indexID='gm'"); // an index the dictionary does not name
    StandIn(L"healthResources",
            L"{ values: { devTemperature: '21.5', devHumidity: '40' }, units: { devTemperature: '℃', devHumidity: '%' },"
            L"  GetHealthElementValue: function (id) { return this.values[id] || ''; },"
            L"  GetHealthElementValueNo: function () { return -29999; },"
            L"  GetElementValueByValueNo: function () { return ''; },"
            L"  ReadHealthElement: function (id) { return [{ unitName: this.units[id] || '' }]; } }");
    std::wstring weather = m_demo.RowsJson(
        "'realMessNo', realMessNo, 'realWeatherName', realWeatherName, 'realTemperature', realTemperature, "
        "'realMinTemperature', realMinTemperature, 'realMaxTemperature', realMaxTemperature",
        "from tRealWeatherOp");
    StandIn(L"realWeather", L"(" + weather + L")[0]");
    std::wstring forecast = m_demo.RowsJson(
        "'solarCalendar', 20261219 + dayOffset, 'dayNight', dayNight, 'weatherName', weatherName, "
        "'minTemperature', minTemperature, 'maxTemperature', maxTemperature",
        "from tWeatherForecastOp order by dayOffset, dayNight");
    StandIn(L"weatherForecast", L"{ list: " + forecast + L", getWeatherForecast: function () { return this.list; } }");
    std::wstring indexes = m_demo.RowsJson("'indexID', indexID, 'indexLevel', indexLevel, 'indexNote', indexNote",
                                           "from tLiveIndexOp order by indexID");
    StandIn(L"lifeIndex", L"{ list: " + indexes + L", getLifeIndex: function () { return this.list; } }");

    for (const char* szFunc : {"FloatUserEnvUserEnv", "FloatUserEnvRealWeather", "FloatUserEnvWeatherForecast",
                               "FloatUserEnvLifeIndex"})
        m_pWin->RunOnThread([&] { CSciterWindow::CallScriptFunction(m_pWin->GetRootElement(), szFunc); });
    EXPECT_EQ(Text(L"#userenv_room"), L"室内 温度 21.5℃ 湿度 40%") << "air quality has no value";
    EXPECT_EQ(Text(L"#userenv_weather"), L"天气 多云 3℃ -6～5℃");
    EXPECT_EQ(Eval(L"document.$$('#userenv_forecast div').map(function (d) { return d.text; }).join('|')").ToString(),
              L"12月19日 晴 -2～5℃|12月20日 多云 -1～6℃|12月21日 阴 0～4℃")
        << "the days' forecasts, nights left out";
    EXPECT_EQ(Eval(L"document.$$('#userenv_lifeindex div').map(function (d) { return d.text; }).join('|')").ToString(),
              L"穿衣指数 冷|指数gm 较易发");
    EXPECT_EQ(PageCalls(*m_pWin), L"FloatUserEnvUserEnv() FloatUserEnvRealWeather() FloatUserEnvWeatherForecast() "
                                  L"FloatUserEnvLifeIndex()");
}

TEST_F(FloatBarPanelTest, PanelsWithoutTheirDataSayThatTheyHaveNone) {
    const struct {
        const wchar_t* szPage;
        const wchar_t* szCall;
        const wchar_t* szBox;
        const wchar_t* szShown;
    } cases[] = {
        {L"float-userenv/default.htm", L"FloatUserEnvRealWeather()", L"#userenv_weather", L"天气 暂无数据"},
        {L"float-userenv/default.htm", L"FloatUserEnvUserEnv()", L"#userenv_room", L"室内 暂无数据"},
        {L"float-userenv/default.htm", L"FloatUserEnvWeatherForecast()", L"#userenv_forecast", L"暂无数据"},
        {L"float-navigation/default.htm", L"FloatNavigationArticle()", L"#navigation_list", L"暂无数据"},
        {L"float-userop/default.htm", L"FloatUserenvUserOpInfo()", L"#userop_info", L"暂无数据"},
        {L"float-alert/default.htm", L"FloatAlertTodayAlertInfo()", L"#alert_today", L"今天没有提醒"},
        {L"float-h-note/default.htm", L"ShowNavigationTip()", L"#note_list", L"还没有记事"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToCodePage(c.szPage, CP_UTF8));
        Load(c.szPage);
        Eval(c.szCall);
        EXPECT_EQ(Text(c.szBox), c.szShown);
    }
}

TEST_F(FloatBarPanelTest, NavigationListsTheArticlesAsLinksWithTheirTitlesAsText) {
    ASSERT_TRUE(m_demo.IsOpen());
    // The demo's navigation articles, each at its latest change, as the
    // catch-up stores them.
    std::wstring json = m_demo.RowsJson("'no', articleNavNo, 'title', title, 'url', sourceUrl",
                                        "from (select articleNavNo, title, sourceUrl, max(recNo) from tArticleNavigationOp "
                                        "where opCode <> '2' group by articleNavNo) where sourceUrl <> '' "
                                        "order by articleNavNo limit 3");
    Load(L"float-navigation/default.htm");
    CScriptValue articles = Eval(json);
    ASSERT_GT(articles.Length(), 0);
    for (int i = 0; i < articles.Length(); ++i) {
        const CScriptValue& a = articles.GetItem(i);
        Exec(L"insert or replace into tArticleNavigation (articleNavNo, mainChannelNo, subChannelNo, title, sourceUrl) "
             L"values (?, 1, 1, ?, ?)",
             {a.GetItem(L"no").GetInt(), a.GetItem(L"title").GetString(), a.GetItem(L"url").GetString()});
    }
    Exec(L"insert into tArticleNavigation (articleNavNo, mainChannelNo, subChannelNo, title, sourceUrl) "
         L"values (9999, 9, 9, '<b>粗体</b>', 'http://example.invalid/b')");
    Eval(L"FloatNavigationArticle()");
    const CScriptValue& first = articles.GetItem(0);
    EXPECT_EQ(Eval(L"document.$('#navigation_list a').text").ToString(), first.GetItem(L"title").GetString());
    EXPECT_EQ(Eval(L"document.$('#navigation_list a').attr('href')").ToString(), first.GetItem(L"url").GetString());
    EXPECT_EQ(Eval(L"document.$$('#navigation_list a').length").GetInt(), articles.Length() + 1);
    EXPECT_NE(Text(L"#navigation_list").find(L"<b>粗体</b>"), std::wstring::npos);
    EXPECT_TRUE(Eval(L"document.$('#navigation_list b') === null").GetBool());
}

TEST_F(FloatBarPanelTest, ComputerUseShowsTodaysFiguresAndItsPie) {
    Load(L"float-userop/default.htm");
    StandIn(L"userOp", L"{ computerUseSecond: 3725, mskbUseSecond: 1800, browerUseSecond: 600, mskbOpRate: 48,"
                       L"  GetLastUserOpGraphData: function () { return '<chart caption=\"x\"><set label=\"a\" value=\"1\"/></chart>'; } }");
    Eval(L"FloatUserenvUserOpInfo(); LoadFlashTrend()");
    EXPECT_EQ(Eval(L"document.$$('#userop_info div').map(function (d) { return d.text; }).join('|')").ToString(),
              L"电脑使用 1小时2分|键鼠操作 30分（48%）|上网 10分");
    EXPECT_EQ(Eval(L"document.$('#userop_chart').attr('value')").ToString(),
              L"<chart caption=\"x\"><set label=\"a\" value=\"1\"/></chart>");
}

TEST_F(FloatBarPanelTest, TodaysAlertsAreListedWithTheirTimesAsText) {
    Load(L"float-alert/default.htm");
    StandIn(L"alert", L"{ GetToDayShowAlertInfo: function () { return [{ alertMinute: 905, message: '<i>喝水</i>' },"
                      L" { alertMinute: 1530, message: '远眺' }]; } }");
    Eval(L"FloatAlertTodayAlertInfo()");
    EXPECT_EQ(Eval(L"document.$$('#alert_today div').map(function (d) { return d.text; }).join('|')").ToString(),
              L"09:05 <i>喝水</i>|15:30 远眺");
}

TEST_F(FloatBarPanelTest, TheNotePadKeepsANoteAndHandsItToTheProgram) {
    Load(L"float-h-note/default.htm");
    StandIn(L"share", L"{ calls: [], GetDate: function () { return 20261219; },"
                      L"  HealthNoteOp: function (list) { this.calls.push(list); return 0; } }");
    auto save = [&](const wchar_t* szTitle, const wchar_t* szText) {
        return Eval(std::wstring(L"document.$('#note_title').value = ") + szTitle +
                    L"; document.$('#note_text').value = " + szText +
                    L"; document.$('#note_save').click(); document.$('#note_status').text")
            .ToString();
    };
    EXPECT_EQ(save(L"'血压'", L"'120/80'"), L"请先登录。") << "no user";
    StandIn(L"user", L"{ userNo: 10001 }");
    EXPECT_EQ(save(L"'  '", L"''"), L"请先写下记事。");
    EXPECT_EQ(save(L"new Array(52).join('长')", L"''"), L"记事太长了。");
    EXPECT_EQ(QueryInt(L"select count(*) from tHealthNote"), 0);
    EXPECT_EQ(Eval(L"share.calls.length").GetInt(), 0);

    EXPECT_EQ(save(L"'血压'", L"'120/80'"), L"已保存。");
    EXPECT_EQ(save(L"''", L"'今天走了一万步'"), L"已保存。");
    EXPECT_EQ(QueryText(L"select group_concat(userNo || ':' || noteNo || ':' || noteDate || ':' || title || ':' || "
                        L"content || ':' || lastOpCode || syncFlag, '|') from (select * from tHealthNote order by noteNo)"),
              L"10001:1:20261219:血压:120/80:00|10001:2:20261219::今天走了一万步:00");
    ASSERT_EQ(Eval(L"share.calls.length").GetInt(), 2);
    EXPECT_EQ(Eval(L"var n = share.calls[1][0]; [n.userNo, n.noteNo, n.noteDate, n.content, n.lastOpCode, n.syncNo,"
                   L" typeof n.noteNo].join('|')")
                  .ToString(),
              L"10001|2|20261219|今天走了一万步|0|0|number");
    EXPECT_EQ(Eval(L"document.$$('#note_list div').map(function (d) { return d.text; }).join('|')").ToString(),
              L"今天走了一万步|血压") << "the latest first";
    EXPECT_EQ(Eval(L"document.$('#note_title').value + document.$('#note_text').value").ToString(), L"")
        << "the pad is empty for the next note";
}

class FloatBarPlayerTest : public FloatBarPanelTest {
protected:
    // The player's text as the program builds it from the three lists.
    std::wstring PlayerXML(const std::wstring& strSettings, const std::wstring& strClasses,
                           const std::wstring& strItems) {
        Load(L"float-alert/default.htm"); // any page: the lists are made by a script
        CScriptValue settings = Eval(strSettings), classes = Eval(strClasses), items = Eval(strItems);
        CResPlayer player;
        std::wstring xml;
        EXPECT_EQ(player.BuildXMLData(settings, classes, items, xml), 0);
        return xml;
    }
    void LoadPlayer(const std::wstring& strXML) {
        Load(L"media-resource/default.htm");
        StandIn(L"share", L"{ GetResPlayerXMLData: function () { return " + JsString(strXML) + L"; } }");
        Eval(L"ShowPlaylist()");
    }
};

TEST_F(FloatBarPlayerTest, ThePlayerListsItsResourcesAndTheClickedOneIsChosen) {
    std::wstring xml = PlayerXML(
        L"[{ mediaResourceType: 7, mediaResourceNo: 13 }]",
        L"[{ mediaResourceType: 5, mediaResourceTypeName: '音乐' }, { mediaResourceType: 7, mediaResourceTypeName: '放松 & 休息' }]",
        L"[{ mediaResourceType: 5, mediaResourceNo: 12, mediaResourceName: '晨曲', fileUrl: 'http://media.invalid/a.mp3' },"
        L" { mediaResourceType: 7, mediaResourceNo: 13, mediaResourceName: '<海浪>', fileUrl: 'http://media.invalid/b.mp3' }]");
    LoadPlayer(xml);
    EXPECT_EQ(Eval(L"document.$$('#player_list div').map(function (d) { return d.text; }).join('|')").ToString(),
              L"音乐|晨曲|放松 & 休息|<海浪>")
        << "classes and their resources, the XML's entities read back as text";
    EXPECT_EQ(Text(L"#player_now"), L"正在播放：<海浪>") << "the resource the program named";
    EXPECT_EQ(Eval(L"document.$('#player_open').attr('href')").ToString(), L"http://media.invalid/b.mp3");

    Eval(L"document.$('#player_item_0_0').click()");
    EXPECT_EQ(Text(L"#player_now"), L"正在播放：晨曲");
    EXPECT_EQ(Eval(L"document.$('#player_item_0_0').attr('class')").ToString(), L"res-item current");
    EXPECT_EQ(Eval(L"document.$('#player_item_1_0').attr('class')").ToString(), L"res-item");
    EXPECT_EQ(Text(L"#player_open"), L"用默认播放器打开");

    // The program's Stop on closing ends the playing.
    m_pWin->RunOnThread([&] {
        CSciterWindow::CallScriptFunction(SciterSelectElement(m_pWin->GetRootElement(), L"#homepage_flash_trend"),
                                          "Stop");
    });
    EXPECT_EQ(Text(L"#player_now"), L"");
    EXPECT_EQ(PageCalls(*m_pWin), L"Stop()");
}

TEST_F(FloatBarPlayerTest, AnEmptyTextShowsNoData) {
    LoadPlayer(L"");
    EXPECT_EQ(Text(L"#player_list"), L"暂无数据");
    EXPECT_EQ(Text(L"#player_now"), L"");
}
