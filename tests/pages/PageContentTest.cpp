// Each page of the set in a window of its own, driven as the program drives
// it: the script classes the page reads stand in with the test server's
// demo data, the page functions are called by name with the data the
// program sends, and what the page shows is read back from its elements.
// Buttons and tabs are clicked and the script-class calls they make are
// read from the stand-ins' records. The recorder keeps every page call.
#include "core/global.h"
#include "tests/pages/DemoData.h"
#include "tests/common/WaitFor.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <memory>
#include <sstream>

namespace {

class PageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_demo.IsOpen()); }

    // Loads a page of the set (path under content/) and waits for it.
    void Load(const wchar_t* szPage) {
        m_pWin.reset(new CTestWin(m_pages.Page(szPage), true));
        ASSERT_TRUE(m_pWin->StartAndWait());
    }
    // Script text run in the page (or in the document of a frame of it).
    CScriptValue Eval(const std::wstring& strScript, const wchar_t* szFrame = nullptr) {
        CScriptValue result;
        m_pWin->RunOnThread([&] {
            HELEMENT target = m_pWin->GetRootElement();
            if (szFrame) target = SciterGetFrameDocument(SciterSelectElement(target, szFrame));
            SciterEvalScript(target, strScript.c_str(), &result);
        });
        return result;
    }
    std::wstring Text(const std::wstring& strSelector, const wchar_t* szFrame = nullptr) {
        return Eval(L"(function () { var e = document.$(\"" + strSelector + L"\"); return e ? e.text : null; })()",
                    szFrame).ToString();
    }
    // A page function called by the program's own call, with one argument
    // made from a script text (null: no argument).
    CScriptValue Call(const char* szFunc, const wchar_t* szArgScript = nullptr) {
        CScriptValue arg;
        if (szArgScript) arg = Eval(szArgScript);
        CScriptValue result;
        m_pWin->RunOnThread([&] {
            HELEMENT root = m_pWin->GetRootElement();
            result = szArgScript ? CSciterWindow::CallScriptFunctionArg(root, szFunc, arg)
                                 : CSciterWindow::CallScriptFunction(root, szFunc);
        });
        return result;
    }
    // Stands a script class in with an object literal (script text).
    void StandIn(const wchar_t* szClass, const std::wstring& strObject, const wchar_t* szFrame = nullptr) {
        Eval(std::wstring(szClass) + L" = " + strObject + L"; true", szFrame);
    }
    // "healthResources" with the demo's elements, types and source types;
    // the source of the program itself is present, the devices absent.
    void StandInHealthResources() {
        std::wstring types = m_demo.RowsJson(
            "'healthElementType', healthElementType, 'healthElementTypeName', healthElementTypeName",
            "from def.tHealthElementType order by dispNo");
        std::wstring elements = m_demo.RowsJson(
            "'healthElementID', healthElementID, 'healthElementName', healthElementName, "
            "'healthElementType', healthElementType, 'valueNo', valueNo, 'value', value, 'unitName', unitName, "
            "'sourceNo', sourceNo, 'sourceStatus', case sourceNo when 0 then 1 else 2 end, "
            "'valueGeneratedTime', valueGeneratedTime",
            "from tDictHealthElementOp order by dispNo");
        std::wstring sources = m_demo.RowsJson(
            "'sourceNo', sourceNo, 'sourceName', sourceName",
            "from tSourceTypeOp order by dispNo");
        StandIn(L"healthResources",
                L"{ types: " + types + L", elements: " + elements + L", sources: " + sources + L",\n"
                L"  ReadHealthElementType: function () { return this.types; },\n"
                L"  ReadHealthElementSourceType: function () { return this.sources; },\n"
                L"  ReadHealthElement: function (id) { return this.elements.filter(function (e) {"
                L"      return id === '' || e.healthElementID === id; }); },\n"
                L"  GetHealthElementValue: function (id) { var l = this.ReadHealthElement(id);"
                L"      return l.length ? l[0].value : ''; },\n"
                L"  GetHealthElementValueNo: function () { return -29999; },\n"
                L"  GetElementValueByValueNo: function () { return ''; } }");
    }

    CDemoData m_demo;
    CPageFolder m_pages;
    std::unique_ptr<CTestWin> m_pWin;
};

TEST_F(PageTest, MainFrameShowsTheUserAndTheNetStateAndItsTabsSwitchTheFrames) {
    Load(L"halvora.htm");
    StandIn(L"user", DemoUserJson(m_demo));
    Call("HalvoraBottomUserInfo");
    Call("HalvoraBottomNetState");
    std::wstring name = m_demo.Query("select userRegName from tAccount where account = 'demo'");
    ASSERT_FALSE(name.empty());
    std::wstring bottom = Text(L"#halvora_bottom_user");
    EXPECT_NE(bottom.find(name), std::wstring::npos) << bottom;
    EXPECT_NE(bottom.find(L"（demo）"), std::wstring::npos) << bottom;
    // No server link in this window: the page says so.
    EXPECT_EQ(Text(L"#halvora_bottom_net"), L"网络：未连接");
    EXPECT_EQ(PageCalls(*m_pWin), L"HalvoraBottomUserInfo() HalvoraBottomNetState()");

    // Each tab shows its frame alone.
    const wchar_t* frames = L"['homepage','assess','monitor','archives','article','assistant']";
    for (int n : {2, 3, 0, 5, 4, 1}) {
        SCOPED_TRACE(n);
        Eval(L"document.$('#halvora_div_showframe" + std::to_wstring(n) + L"').click(); true");
        std::wstring shown = Eval(std::wstring(L"") + frames +
                                  L".filter(function (f) { return (document.$('#halvora_frame_' + f)"
                                  L".attr('style') || '').indexOf('display:none') < 0; }).join(',')")
                                 .ToString();
        std::wstring expected[] = {L"homepage", L"assess", L"monitor", L"archives", L"article", L"assistant"};
        EXPECT_EQ(shown, expected[n]);
        EXPECT_EQ(Eval(L"document.$('#halvora_div_showframe" + std::to_wstring(n) + L"').attr('class')").ToString(),
                  L"tab current");
    }
}

TEST_F(PageTest, HomePageShowsTheDemoUserAndNoDataWhereNothingIsHeld) {
    Load(L"homepage/default.htm");
    StandIn(L"user", DemoUserJson(m_demo));
    StandInHealthResources();
    for (const char* szFunc : {"HomePageUserInfo", "HomePageLastAssess", "HomePageRealWeather", "HomePageLifeIndex",
                               "HomePageUserEnv", "HomePageUserOpData", "HomePageAlertToday", "HomePageArticleToday"})
        Call(szFunc);
    std::wstring user = Text(L"#home_user");
    std::wstring name = m_demo.Query("select userRegName from tAccount where account = 'demo'");
    EXPECT_NE(user.find(L"用户：" + name), std::wstring::npos) << user;
    // The demo holds no body values yet: each line says so.
    EXPECT_NE(user.find(L"身高：暂无数据"), std::wstring::npos) << user;
    // Classes the program has not bound in this window show the no-data line.
    for (const wchar_t* szBox : {L"#home_assess", L"#home_weather", L"#home_lifeindex", L"#home_userop",
                                 L"#home_alerts", L"#home_article"})
        EXPECT_EQ(Text(szBox), L"暂无数据") << szBox;
    EXPECT_NE(Text(L"#home_userenv").find(L"室内温度：暂无数据"), std::wstring::npos);
}

TEST_F(PageTest, HomePageShowsValuesAsReceivedAndServerTextsAsText) {
    Load(L"homepage/default.htm");
    StandIn(L"user", L"{ userID: 'demo', userRegName: '<b>演示</b>' }");
    StandInHealthResources();
    Eval(L"healthResources.elements.forEach(function (e) { if (e.healthElementID == 'weight') e.value = '65.50'; }); "
         L"healthResources.GetHealthElementValueNo = function (id) { return id == 'age' ? 19800615 : -29999; }; "
         L"realWeather = { realMessNo: 3, realWeatherName: '晴', realTemperature: 21, realMinTemperature: 12, "
         L"realMaxTemperature: 24, realHumidity: -1, realWindDirectionName: '北风', realWindLevel: 3 }; "
         L"alert = { GetToDayShowAlertInfo: function () { return [{ alertMinute: 930, message: '该喝水了' }]; } }; "
         L"true");
    Call("HomePageUserInfo");
    Call("HomePageRealWeather");
    Call("HomePageAlertToday");
    std::wstring user = Text(L"#home_user");
    EXPECT_NE(user.find(L"用户：<b>演示</b>"), std::wstring::npos) << user;
    EXPECT_TRUE(Eval(L"document.$('#home_user b') === null").GetBool());
    EXPECT_NE(user.find(L"体重：65.50公斤"), std::wstring::npos) << user;
    // The age element holds the birth date: the page shows the age.
    SYSTEMTIME now;
    GetLocalTime(&now);
    int nAge = now.wYear - 1980 - (now.wMonth * 100 + now.wDay < 615 ? 1 : 0);
    EXPECT_NE(user.find(L"年龄：" + std::to_wstring(nAge) + L"岁"), std::wstring::npos) << user;
    std::wstring weather = Text(L"#home_weather");
    EXPECT_NE(weather.find(L"天气：晴 21℃"), std::wstring::npos) << weather;
    EXPECT_NE(weather.find(L"风力：北风3级"), std::wstring::npos) << weather;
    EXPECT_NE(weather.find(L"今日：12～24℃"), std::wstring::npos) << weather;
    EXPECT_NE(weather.find(L"湿度：暂无数据"), std::wstring::npos) << weather;
    EXPECT_EQ(Text(L"#home_alerts"), L"09:30 该喝水了");
}

// The demo's life-index notes are sentences longer than the weather panel
// is wide: each line wraps within the index box (which scrolls) and none
// runs out under its right edge.
TEST_F(PageTest, HomePageLifeIndexNotesWrapWithinTheirBox) {
    Load(L"homepage/default.htm");
    std::wstring indexes =
        m_demo.RowsJson("'indexID', indexID, 'indexLevel', indexLevel, 'indexNote', indexNote",
                        "from tLiveIndexOp order by indexID");
    StandIn(L"lifeIndex", L"{ list: " + indexes + L", getLifeIndex: function () { return this.list; } }");
    StandIn(L"nimboDb",
            L"{ GetDictLiveIndexIDName: function (id) { return id == 'ct' ? '穿衣指数' : null; } }");
    Call("HomePageLifeIndex");
    EXPECT_NE(Text(L"#home_lifeindex").find(L"穿衣指数：冷 天气冷，建议着棉衣、羽绒服。"),
              std::wstring::npos);
    // Laid out before the boxes are read.
    ASSERT_TRUE(WaitFor([&] { return Eval(L"document.$('#home_lifeindex span').box[2] > 0").GetBool(); }));
    std::wstring outside =
        Eval(L"(function () { var box = document.$('#home_lifeindex').box, out = []; "
             L"document.$$('#home_lifeindex span').forEach(function (s) { var b = s.box; "
             L"if (b[0] + b[2] > box[0] + box[2]) out.push(s.text); }); return out.join('|'); })()")
            .ToString();
    EXPECT_EQ(outside, L"") << "values wider than their box";
}

// The life-index box scrolls through the indexes: it ends inside its panel
// and shows whole lines, none cut at its bottom edge.
TEST_F(PageTest, HomePageLifeIndexBoxShowsWholeLinesInsideItsPanel) {
    Load(L"homepage/default.htm");
    std::wstring indexes =
        m_demo.RowsJson("'indexID', indexID, 'indexLevel', indexLevel, 'indexNote', indexNote",
                        "from tLiveIndexOp order by indexID");
    StandIn(L"lifeIndex", L"{ list: " + indexes + L", getLifeIndex: function () { return this.list; } }");
    StandIn(L"nimboDb", L"{ GetDictLiveIndexIDName: function (id) { return null; } }");
    Call("HomePageLifeIndex");
    ASSERT_TRUE(WaitFor([&] { return Eval(L"document.$('#home_lifeindex .field').box[2] > 0").GetBool(); }));
    int nBoxBottom =
        Eval(L"(function () { var b = document.$('#home_lifeindex').box; return b[1] + b[3]; })()").GetInt();
    int nPanelBottom =
        Eval(L"(function () { var b = document.$('#home_lifeindex').parent.box; return b[1] + b[3]; })()")
            .GetInt();
    EXPECT_LE(nBoxBottom, nPanelBottom - 1) << "under the panel's border";
    // Each field's lines are the style sheet's 20 pixels of a field apart;
    // the box's edge must fall between two.
    std::wstring cut =
        Eval(L"(function () { var edge = " + std::to_wstring(nBoxBottom) +
             L", out = [];"
             L"  document.$$('#home_lifeindex .field').forEach(function (f) { var b = f.box;"
             L"    if (b[1] < edge && edge < b[1] + b[3] && (edge - b[1]) % 20) out.push(f.text); });"
             L"  return out.join('|'); })()")
            .ToString();
    EXPECT_EQ(cut, L"") << "lines cut at the box's bottom edge";
}

// The form's check boxes are small squares beside their labels, centred
// with the labels' text, not text fields' height hanging below it.
TEST_F(PageTest, AssistantCheckBoxesSitCentredWithTheirLabels) {
    Load(L"assistant/default.htm");
    ASSERT_TRUE(WaitFor([&] { return Eval(L"document.$('#assistant_day1').box[2] > 0").GetBool(); }));
    // Each box with its label, the next element: "id:box centre,label centre,box height".
    std::wstring report =
        Eval(L"(function () { var out = [];"
             L"  document.$$('input[type=\"checkbox\"]').forEach(function (c) {"
             L"    var all = c.parent.children, ids = all.map(function (e) { return e.attr('id'); });"
             L"    var label = all[ids.indexOf(c.attr('id')) + 1];"
             L"    var b = c.box, l = label.box;"
             L"    out.push(c.attr('id') + ':' + (2 * b[1] + b[3]) + ',' + (2 * l[1] + l[3]) + ','"
             L"             + b[3]); });"
             L"  return out.join(' '); })()")
            .ToString();
    std::wistringstream in(report);
    std::wstring entry;
    int n = 0;
    while (in >> entry) {
        ++n;
        int box2 = 0, label2 = 0, height = 0;
        ASSERT_EQ(swscanf(entry.c_str() + entry.find(L':') + 1, L"%d,%d,%d", &box2, &label2, &height), 3)
            << entry;
        EXPECT_LE(std::abs(box2 - label2), 2 * 2) << entry << ": box and label centres (doubled) apart";
        EXPECT_LE(height, 16) << entry << ": a check box as tall as a text field";
    }
    EXPECT_EQ(n, 8) << report;
}

// The dialogs' buttons are as wide and tall as their pages give them, so
// none overlaps the next and each close box stays on its caption.
TEST_F(PageTest, DialogButtonsKeepTheirPlacesAndStayInsideTheirBoxes) {
    for (const wchar_t* szPage : {L"user-login/default.htm", L"assistant/alert-popwin/default.htm",
                                  L"assistant/expired-alert/expired-alert.htm", L"assistant/default.htm",
                                  L"float-h-note/default.htm"}) {
        SCOPED_TRACE(std::string(szPage, szPage + wcslen(szPage)));
        Load(szPage);
        ASSERT_TRUE(WaitFor([&] { return Eval(L"document.$('button').box[2] > 0").GetBool(); }));
        std::wstring faults =
            Eval(L"(function () { var out = [], all = document.$$('button');"
                 L"  function inside(b, p) { return b[0] >= p[0] && b[1] >= p[1] &&"
                 L"    b[0] + b[2] <= p[0] + p[2] && b[1] + b[3] <= p[1] + p[3]; }"
                 L"  all.forEach(function (e, i) { var b = e.box;"
                 L"    if (!inside(b, e.parent.box)) out.push(e.attr('id') + ' outside its box');"
                 L"    all.forEach(function (o, j) { var c = o.box;"
                 L"      if (j > i && b[0] < c[0] + c[2] && c[0] < b[0] + b[2] &&"
                 L"          b[1] < c[1] + c[3] && c[1] < b[1] + b[3])"
                 L"        out.push(e.attr('id') + ' over ' + o.attr('id')); }); });"
                 L"  return out.join(', '); })()")
                .ToString();
        EXPECT_EQ(faults, L"");
    }
}

TEST_F(PageTest, MonitorPageListsTheDemoElementsByTypeAndShowsPushedValues) {
    Load(L"monitor/default.htm");
    StandInHealthResources();
    Call("PageInit");
    // Every type of the demo with elements, in display order, each as a group row.
    std::wstring groups = Eval(L"document.$$('#monitor_rows td.group').map(function (g) { return g.text; })"
                               L".join(',')").ToString();
    EXPECT_EQ(groups, L"个人信息,运动健康,室内环境,室外天气,电脑使用,生理指标");
    std::wstring steps = Text(L"#monitor_row_pedoNumberOfSteps");
    EXPECT_NE(steps.find(L"步数"), std::wstring::npos) << steps;
    EXPECT_NE(steps.find(L"暂无数据"), std::wstring::npos) << steps;
    EXPECT_NE(steps.find(L"计步器"), std::wstring::npos) << steps;
    EXPECT_NE(steps.find(L"未连接"), std::wstring::npos) << steps;

    // A device's values as the program pushes them: texts shown as received.
    Call("RefashElementList",
         L"[{ healthElementID: 'pedoNumberOfSteps', healthElementName: '步数', value: '1234', valueNo: 1234, "
         L"unitName: '步', sourceNo: 1, sourceName: '计步器', sourceStatus: 1 },"
         L" { healthElementID: 'pedoCalorieExpenditure', healthElementName: '热量', value: '56.70', valueNo: 567, "
         L"unitName: '千卡', sourceNo: 1, sourceName: '计步器', sourceStatus: 1 }]");
    steps = Text(L"#monitor_row_pedoNumberOfSteps");
    EXPECT_NE(steps.find(L"1234 步"), std::wstring::npos) << steps;
    EXPECT_NE(steps.find(L"已连接"), std::wstring::npos) << steps;
    EXPECT_NE(Text(L"#monitor_row_pedoCalorieExpenditure").find(L"56.70 千卡"), std::wstring::npos);
    std::wstring calls = PageCalls(*m_pWin);
    EXPECT_EQ(calls.find(L"PageInit() RefashElementList([{\"healthElementID\":\"pedoNumberOfSteps\""), 0u) << calls;

    // An element the page has not listed yet is listed all the same.
    Call("RefashElementList", L"[{ healthElementID: 'newOne', healthElementName: '新项目', value: '7', "
                              L"unitName: '', sourceName: '本机程序', sourceStatus: 1 }]");
    EXPECT_NE(Text(L"#monitor_row_newOne").find(L"新项目"), std::wstring::npos);

    // The value texts that the dictionary's elements ask the page for.
    EXPECT_EQ(Eval(L"sexText(1) + sexText(0) + '|' + secondText(3725)").ToString(), L"男女|1小时2分");
}

// Without a history the no-data line sits in the chart's area, which it
// fills (its text centred), not in the list beside it; the chart ends above
// the tip line.
TEST_F(PageTest, MonitorPageShowsADevicesHistory) {
    Load(L"monitor/default.htm");
    ASSERT_TRUE(WaitFor([&] { return Eval(L"document.$('#monitor_chart').box[2] > 0").GetBool(); }));
    EXPECT_EQ(Text(L"#monitor_chart_nodata"), L"暂无数据");
    EXPECT_EQ(Text(L"#monitor_history"), L"") << "no-data line in the list's half";
    EXPECT_EQ(Eval(L"document.$('#monitor_chart_nodata').box.join(',')").ToString(),
              Eval(L"document.$('#monitor_chart').box.join(',')").ToString());
    EXPECT_LE(
        Eval(L"(function () { var c = document.$('#monitor_chart').box; return c[1] + c[3]; })()").GetInt(),
        Eval(L"document.$('#monitor_tips').box[1]").GetInt())
        << "the tip line over the chart";
    Call("HemOpenDeviceHistoricalData",
         L"[{ valueNo: 4321, value: '4321', valueGeneratedTime: '2026-12-18 23:59:59', "
         L"healthElementID: 'pedoNumberOfSteps', healthElementName: '步数', healthElementType: 20, "
         L"healthElementTypeName: '运动健康', sourceNo: 1, sourceName: '计步器', unitName: '步' }]");
    EXPECT_EQ(Text(L"#monitor_history"), L"2026-12-18 23:59:59步数4321 步计步器");
    EXPECT_EQ(Text(L"#monitor_chart_nodata"), L"");
}

TEST_F(PageTest, ArchivesShowsTheRecordAndSavesTheEditedProfileThroughUser) {
    Load(L"archives/default.htm");
    StandIn(L"user",
            L"(function () { var u = " + DemoUserJson(m_demo) + L";"
            L"  u.calls = []; u.updateUserInfo_State = false; u.updateUserInfo_RetCode = 0;"
            L"  u.updateUserInfo_RetMsg = '修改用户信息成功。';"
            L"  u.UpdateUserInfo = function (list) { this.calls.push(JSON.stringify(list)); return 0; };"
            L"  return u; })()");
    StandIn(L"userExp", L"{ userName: '', userSex: '1', userBirthday: -1, userMobile: '' }");
    Call("BandUserInfo");
    std::wstring name = m_demo.Query("select userRegName from tAccount where account = 'demo'");
    EXPECT_EQ(Eval(L"document.$('#archives_userRegName').value").ToString(), name);
    EXPECT_EQ(Eval(L"document.$('#archives_userSex').value").ToString(), L"1");
    EXPECT_EQ(Eval(L"document.$('#archives_userBirthday').value").ToString(), L"");
    EXPECT_EQ(Text(L"#archives_account"), L"账号：demo");

    // A birthday that is not a date is refused before anything is sent.
    Eval(L"document.$('#archives_userBirthday').value = '1980-6-15'; document.$('#archives_save').click(); true");
    EXPECT_EQ(Eval(L"user.calls.length").GetInt(), 0);
    EXPECT_NE(Text(L"#archives_status").find(L"19800615"), std::wstring::npos);

    Eval(L"document.$('#archives_userBirthday').value = '19800615';"
         L"document.$('#archives_userMobile').value = '13800000000';"
         L"document.$('#archives_userName').value = '张三'; document.$('#archives_save').click(); true");
    ASSERT_EQ(Eval(L"user.calls.length").GetInt(), 1);
    std::wstring sent = Eval(L"user.calls[0]").ToString();
    for (const std::wstring& part : {L"\"userRegName\":\"" + name + L"\"", std::wstring(L"\"userMobile\":\"13800000000\""),
                                     std::wstring(L"\"userName\":\"张三\""), std::wstring(L"\"userBirthday\":19800615"),
                                     std::wstring(L"\"userSex\":\"1\""), std::wstring(L"\"userArticleGroupNo\":1")})
        EXPECT_NE(sent.find(part), std::wstring::npos) << part << " in " << sent;
    // The page follows the upload to the server's answer.
    EXPECT_TRUE(WaitFor([&] { return Text(L"#archives_status") == L"修改用户信息成功。"; }, 5000))
        << Text(L"#archives_status");
}

TEST_F(PageTest, ArchivesTellsWhenTheUploadIsRefused) {
    Load(L"archives/default.htm");
    StandIn(L"user", L"{ userID: 'demo', UpdateUserInfo: function () { return -1; } }");
    Eval(L"document.$('#archives_save').click(); true");
    EXPECT_EQ(Text(L"#archives_status"), L"网络未连接，无法保存。");
}

// The pages whose classes are built elsewhere: without them each shows the
// no-data line, and keeps recording its calls.
struct struNoDataCase {
    const wchar_t* szPage;
    const char* szFunc;
    const wchar_t* szBox;
};

TEST_F(PageTest, PagesWithoutTheirDataShowNoData) {
    const struNoDataCase cases[] = {
        {L"assess/default.htm", "AssessRecentAssess", L"#assess_last"},
        {L"assess/default.htm", "AssessRecentAssess", L"#assess_note"},
        {L"article/default.htm", "BandArticleNavigation", L"#article_focus"},
        {L"article/default.htm", "BandArticleNavigation", L"#article_list"},
        {L"assistant/default.htm", "AssistantAlertToday", L"#assistant_alerts"},
    };
    for (const struNoDataCase& c : cases) {
        SCOPED_TRACE(c.szBox);
        Load(c.szPage);
        Call(c.szFunc);
        EXPECT_EQ(Text(c.szBox), L"暂无数据");
        EXPECT_EQ(PageCalls(*m_pWin), CodePageToWide(c.szFunc) + L"()");
        m_pWin.reset();
    }
}

TEST_F(PageTest, AssessAndAssistantShowWhatTheirClassesHold) {
    Load(L"assess/default.htm");
    StandIn(L"assess", L"{ assessDate: 20261218, assessPoint_all: 78, assessRank_all: 3, assessPoint_type0: 80,"
                       L" assessRank_type0: 2, GetLastAssessNote: function () { return '您上次的健康评估得分良好。'; },"
                       L" GetLastAssessGraphData: function () { return ''; } }");
    Call("AssessRecentAssess");
    std::wstring last = Text(L"#assess_last");
    EXPECT_NE(last.find(L"总体得分：78分（第3级）"), std::wstring::npos) << last;
    EXPECT_NE(last.find(L"第1项：80分（第2级）"), std::wstring::npos) << last;
    EXPECT_EQ(Text(L"#assess_note"), L"您上次的健康评估得分良好。");

    Load(L"assistant/default.htm");
    StandIn(L"alert", L"{ GetToDayShowAlertInfo: function () { return [{ alertMinute: 805, message: '<i>起来活动</i>' },"
                      L" { alertMinute: 1400, message: '午休' }]; } }");
    Call("AssistantAlertToday");
    EXPECT_EQ(Text(L"#assistant_alerts"), L"08:05<i>起来活动</i>14:00午休");
}

TEST_F(PageTest, BandTipsAnswerTheirNextPeriodUnlessATestSetsOne) {
    Load(L"homepage/default.htm");
    EXPECT_EQ(Call("HomePageBandTips").GetInt(), 60);
    EXPECT_FALSE(Text(L"#home_tips").empty());
    Eval(L"SetPageAnswer('HomePageBandTips', 0)");
    EXPECT_EQ(Call("HomePageBandTips").GetInt(), 0);
}

} // namespace
