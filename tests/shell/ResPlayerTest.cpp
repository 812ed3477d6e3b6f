// The media player: the XML its builder makes of the page's three lists
// (the resource to play, the classes, the resources, the address rules),
// and the player window on the test display opened, closed with a real
// click on its close button and opened again.
#include "ui/ResPlayer.h"
#include "core/Config.h"
#include "core/WindowThreadCall.h"
#include "tests/common/InstalledContentCopy.h"
#include "tests/common/ProgramLog.h"
#include "tests/common/ScreenInput.h"
#include "tests/common/ScriptValues.h"
#include "tests/common/TempFolder.h"
#include "tests/common/UIThreadTable.h"
#include "tests/common/WaitFor.h"
#include "ui/ContentLoader.h"
#include "ui/UIThreadList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <utility>

namespace {

CScriptValue Item(int nType, int nNo) {
    return ScriptMap({{L"mediaResourceType", nType}, {L"mediaResourceNo", nNo}});
}

// The text of the root element's start tag.
std::wstring RootTag(const std::wstring& xml) {
    return xml.substr(0, xml.find(L'>') + 1);
}

class ResPlayerBuildTest : public testing::Test {
protected:
    void SetUp() override {
        m_strOldLocal = g_Config.m_strLocalUrlHead;
        m_strOldRemote = g_Config.m_strRemoteUrlHead;
        g_Config.m_strLocalUrlHead = m_folder.Path() + L"\\";
        g_Config.m_strRemoteUrlHead = L"http://media.example/";
        CreateDirectoryW(m_folder.File(L"media").c_str(), nullptr);
        std::ofstream(m_folder.File(L"media\\a.mp4").c_str()) << "movie";
        std::ofstream(m_folder.File(L"media\\p1.jpg").c_str()) << "picture";
    }
    void TearDown() override {
        g_Config.m_strLocalUrlHead = m_strOldLocal;
        g_Config.m_strRemoteUrlHead = m_strOldRemote;
    }
    std::wstring Build(const CScriptValue& settings, const CScriptValue& classes, const CScriptValue& items) {
        std::wstring xml;
        EXPECT_EQ(m_player.BuildXMLData(settings, classes, items, xml), 0);
        return xml;
    }
    CTempFolder m_folder;
    CResPlayer m_player; // never started: no window
    std::wstring m_strOldLocal, m_strOldRemote;
};

TEST_F(ResPlayerBuildTest, WholeTextOfOneClassWithItsResource) {
    CScriptValue item = ScriptMap({{L"mediaResourceType", 7},
                                   {L"mediaResourceNo", 13},
                                   {L"mediaResourceName", L"晨练音乐"},
                                   {L"playType", L"2"},
                                   {L"fileUrl", L"media/a.mp4"},
                                   {L"iconUrl", L"https://cdn.example/i.png"},
                                   {L"audioImgNum", 3},
                                   {L"audioImgUrl", L"media/p###.jpg"},
                                   {L"audioImgDispGap", 5},
                                   {L"userRating", 4},
                                   {L"mediaResourceWidth", 320},
                                   {L"mediaResourceHeight", 240},
                                   {L"playLong", 600},
                                   {L"startPlayValid", 0},
                                   {L"endPlayValid", 590}});
    std::wstring xml = Build(
        ScriptList({ScriptMap(
            {{L"css", L"green"}, {L"playMode", L"2"}, {L"mediaResourceType", 7}, {L"mediaResourceNo", 13}})}),
        ScriptList({ScriptMap(
            {{L"mediaResourceType", 7}, {L"mediaResourceTypeName", L"音乐"}, {L"lastMediaResourceNo", 13}})}),
        ScriptList({item}));
    std::wstring local = m_folder.Path() + L"\\";
    EXPECT_EQ(
        xml,
        L"<halvora css=\"green\" playMode=\"2\" playResourceClassNo=\"1\" playResourceItemNo=\"1\">\n"
        L"    <resourceClass resourceClassNo=\"7\" resourceClassName=\"音乐\" "
        L"lastPlayResourceItemNo=\"13\">\n"
        L"        <resourceItem resourceItemNo=\"13\" resourceItemName=\"晨练音乐\" resourceItemType=\"3\" "
        L"fileUrl=\"" +
            local +
            L"media/a.mp4\" imgUrl=\"https://cdn.example/i.png\" picNum=\"3\" "
            L"picFile=\"" +
            local +
            L"media/p1.jpg\" picDispGap=\"5\" userRating=\"4\" "
            L"resourceItemWeight=\"320\" resourceItemHeight=\"240\" playLong=\"600\" startPlayValid=\"0\" "
            L"endPlayValid=\"590\"/>\n"
            L"    </resourceClass>\n"
            L"</halvora>\n");
}

TEST_F(ResPlayerBuildTest, DefaultsOfClassesAndItems) {
    std::wstring xml =
        Build(ScriptList({ScriptMap({})}), ScriptList({ScriptMap({})}), ScriptList({ScriptMap({})}));
    EXPECT_EQ(
        xml,
        L"<halvora css=\"blue\" playMode=\"1\" playResourceClassNo=\"1\" playResourceItemNo=\"1\">\n"
        L"    <resourceClass resourceClassNo=\"1\" resourceClassName=\"1\" lastPlayResourceItemNo=\"1\">\n"
        L"        <resourceItem resourceItemNo=\"1\" resourceItemName=\"\" resourceItemType=\"1\" "
        L"fileUrl=\"\" "
        L"imgUrl=\"\" picNum=\"0\" picFile=\"\" picDispGap=\"-1\" userRating=\"0\" "
        L"resourceItemWeight=\"-1\" resourceItemHeight=\"-1\" playLong=\"-1\" startPlayValid=\"-1\" "
        L"endPlayValid=\"-1\"/>\n"
        L"    </resourceClass>\n"
        L"</halvora>\n");
}

TEST_F(ResPlayerBuildTest, WhatToPlayTable) {
    const struct {
        const char* szCase;
        CScriptValue settings;
        CScriptValue classes;
        CScriptValue items;
        const wchar_t* szRoot;
    } cases[] = {
        {"nothing named: the first class and item", ScriptMap({}), ScriptList({Item(5, 0), Item(7, 0)}),
         ScriptList({Item(7, 1)}),
         L"<halvora css=\"blue\" playMode=\"1\" playResourceClassNo=\"1\" playResourceItemNo=\"1\">"},
        {"class type 7 is the second class", ScriptMap({{L"mediaResourceType", 7}}),
         ScriptList({Item(5, 0), Item(7, 0)}), ScriptList({Item(7, 1)}),
         L"<halvora css=\"blue\" playMode=\"1\" playResourceItemNo=\"1\" playResourceClassNo=\"2\">"},
        {"an item of another type starts the count again",
         ScriptMap({{L"mediaResourceType", 7}, {L"mediaResourceNo", 13}}), ScriptList({Item(7, 0)}),
         ScriptList({Item(7, 11), Item(5, 12), Item(7, 13)}),
         L"<halvora css=\"blue\" playMode=\"1\" playResourceClassNo=\"1\" playResourceItemNo=\"1\">"},
        {"counted within the run", ScriptMap({{L"mediaResourceType", 7}, {L"mediaResourceNo", 13}}),
         ScriptList({Item(7, 0)}), ScriptList({Item(5, 12), Item(7, 11), Item(7, 13)}),
         L"<halvora css=\"blue\" playMode=\"1\" playResourceClassNo=\"1\" playResourceItemNo=\"2\">"},
        {"a resource not listed: no item number",
         ScriptMap({{L"mediaResourceType", 7}, {L"mediaResourceNo", 99}}), ScriptList({Item(7, 0)}),
         ScriptList({Item(7, 11)}), L"<halvora css=\"blue\" playMode=\"1\" playResourceClassNo=\"1\">"},
    };
    for (const auto& c : cases) {
        std::wstring xml = Build(ScriptList({c.settings}), c.classes, c.items);
        EXPECT_EQ(RootTag(xml), c.szRoot) << c.szCase;
    }
}

TEST_F(ResPlayerBuildTest, ItemsGoUnderTheirOwnClassInListOrder) {
    std::wstring xml = Build(ScriptList({ScriptMap({})}), ScriptList({Item(5, 0), Item(7, 0)}),
                             ScriptList({Item(7, 11), Item(5, 12), Item(7, 13)}));
    size_t c5 = xml.find(L"resourceClassNo=\"5\""), c7 = xml.find(L"resourceClassNo=\"7\"");
    size_t i11 = xml.find(L"resourceItemNo=\"11\""), i12 = xml.find(L"resourceItemNo=\"12\""),
           i13 = xml.find(L"resourceItemNo=\"13\"");
    EXPECT_LT(c5, i12);
    EXPECT_LT(i12, c7);
    EXPECT_LT(c7, i11);
    EXPECT_LT(i11, i13);
}

TEST_F(ResPlayerBuildTest, AddressRules) {
    std::wstring local = m_folder.Path() + L"\\";
    const struct {
        const wchar_t* szIn;
        std::wstring expected;
    } addresses[] = {
        {L"", L""},
        {L"http://host/a.mp4", L"http://host/a.mp4"},
        {L"https://host/a.mp4", L"https://host/a.mp4"},
        {L"media/a.mp4", local + L"media/a.mp4"},
        {L"media/b.mp4", L"http://media.example/media/b.mp4"},
    };
    for (const auto& a : addresses)
        EXPECT_EQ(CResPlayer::ResolveAddress(a.szIn), a.expected) << a.szIn;
    const struct {
        const wchar_t* szIn;
        std::wstring expected;
    } lists[] = {
        {L"media/p###.jpg", local + L"media/p1.jpg"},
        {L"media/q###.jpg", L"http://media.example/media/q1.jpg"},
        {L"https://host/p###.jpg", L"https://host/p###.jpg"},
    };
    for (const auto& l : lists)
        EXPECT_EQ(CResPlayer::ResolvePictureList(l.szIn), l.expected) << l.szIn;
}

TEST_F(ResPlayerBuildTest, PlayTypesAndTheWindowsSize) {
    const struct {
        const wchar_t* szPlayType;
        const wchar_t* szWritten;
    } cases[] = {{L"1", L"resourceItemType=\"1\" "},
                 {L"2", L"resourceItemType=\"3\" "},
                 {L"3", L"resourceItemType=\"2\" "}};
    for (const auto& c : cases) {
        std::wstring xml = Build(ScriptList({ScriptMap({})}), ScriptList({ScriptMap({})}),
                                 ScriptList({ScriptMap({{L"playType", c.szPlayType}})}));
        EXPECT_NE(xml.find(c.szWritten), std::wstring::npos) << xml;
    }
    // Type 3 without a size takes the player window's, 0 x 0 without a window.
    std::wstring xml = Build(ScriptList({ScriptMap({})}), ScriptList({ScriptMap({})}),
                             ScriptList({ScriptMap({{L"playType", L"3"}})}));
    EXPECT_NE(xml.find(L"resourceItemWeight=\"0\" resourceItemHeight=\"0\""), std::wstring::npos) << xml;
}

TEST_F(ResPlayerBuildTest, AnEmptyListLeavesTheTextAsItWas) {
    CScriptValue one = ScriptList({ScriptMap({})});
    CScriptValue empty = CScriptValue::MakeArray();
    std::wstring xml = L"old";
    EXPECT_EQ(m_player.BuildXMLData(empty, one, one, xml), -1);
    EXPECT_EQ(m_player.BuildXMLData(one, empty, one, xml), -1);
    EXPECT_EQ(m_player.BuildXMLData(one, one, empty, xml), -1);
    EXPECT_EQ(m_player.BuildXMLData(one, one, CScriptValue(), xml), -1);
    EXPECT_EQ(xml, L"old");
}

// ---- the window ----

class ResPlayerWindowTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_content.Start(m_folder)); }
    void TearDown() override {
        if (CResPlayer* pPlayer = g_pResPlayer)
            if (pPlayer->m_hWnd)
                PostMessageW(pPlayer->m_hWnd, WM_COMMAND, ID_RESPLAYER_CLOSE, 0);
        EXPECT_TRUE(WaitFor([] { return g_pResPlayer == nullptr; }));
        m_content.End();
        ForgetEndedUIThreads();
    }
    static CScriptValue Classes() {
        return ScriptList({ScriptMap({{L"mediaResourceType", 7}, {L"mediaResourceTypeName", L"音乐"}})});
    }
    static CScriptValue Items(const wchar_t* szName) {
        return ScriptList({ScriptMap({{L"mediaResourceType", 7}, {L"mediaResourceName", szName}})});
    }
    // Opens the player and waits until its page shows the resource.
    CResPlayer* OpenAndWait(const wchar_t* szName) {
        EXPECT_TRUE(CResPlayer::OpenResPlayer(ScriptList({ScriptMap({})}), Classes(), Items(szName)));
        CResPlayer* pPlayer = g_pResPlayer;
        EXPECT_NE(pPlayer, nullptr);
        if (!pPlayer)
            return nullptr;
        EXPECT_TRUE(WaitFor([&] { return pPlayer->GetWinState() == 2 && IsWindowVisible(pPlayer->m_hWnd); }));
        return pPlayer;
    }
    CTempFolder m_folder;
    CInstalledContentCopy m_content;
};

TEST_F(ResPlayerWindowTest, OpenCloseWithItsButtonAndOpenAgain) {
    CResPlayer* pPlayer = OpenAndWait(L"晨练");
    ASSERT_NE(pPlayer, nullptr);
    EXPECT_NE(CResPlayer::GetOpenXMLData().find(L"resourceItemName=\"晨练\""), std::wstring::npos);
    // The page read the text while it loaded and shows what it lists.
    std::wstring shown;
    ASSERT_TRUE(CWindowThreadCall::Run(
        pPlayer->m_hWnd,
        [&] {
            shown = SciterGetElementText(
                SciterSelectElement(pPlayer->GetRootElement(), L"#homepage_flash_trend"));
        },
        5000));
    EXPECT_EQ(shown, L"音乐晨练") << "the class and its resource";
    // A second open keeps the player and replaces its text.
    EXPECT_TRUE(CResPlayer::OpenResPlayer(ScriptList({ScriptMap({})}), Classes(), Items(L"晚间")));
    EXPECT_EQ(g_pResPlayer, pPlayer);
    EXPECT_NE(CResPlayer::GetOpenXMLData().find(L"resourceItemName=\"晚间\""), std::wstring::npos);
    // An open with an empty list shows the player with the text it had.
    EXPECT_TRUE(CResPlayer::OpenResPlayer(ScriptList({ScriptMap({})}), Classes(), CScriptValue::MakeArray()));
    EXPECT_NE(CResPlayer::GetOpenXMLData().find(L"晚间"), std::wstring::npos);

    DWORD dwThreadId = pPlayer->GetThreadId();
    HANDLE hThread = OpenThread(SYNCHRONIZE, FALSE, dwThreadId);
    ASSERT_NE(hThread, nullptr);
    RECT rc;
    GetWindowRect(pPlayer->m_hWnd, &rc);
    POINT close{rc.left + 383, rc.top + 12};
    ASSERT_TRUE(
        WaitFor([&] { return GetAncestor(WindowFromPoint(close), GA_ROOT) == pPlayer->m_hWnd; }, 20000));
    // The display delivers the pointer to the window only once it mapped it,
    // which can come after the window reports itself shown: a click sent
    // before would land on whatever the display still shows there.
    ASSERT_TRUE(MovePointerUntil(close, [&] {
        UINT state = 0;
        return CWindowThreadCall::Run(
                   pPlayer->m_hWnd,
                   [&] {
                       state = SciterGetElementState(
                           SciterSelectElement(pPlayer->GetRootElement(), L"#window-close"));
                   },
                   1000) &&
               (state & NIMBO_STATE_HOVER) != 0;
    }));
    ClickAt(close);
    EXPECT_TRUE(WaitForLog(L"media player stopped")) << "the movie was stopped";
    EXPECT_EQ(WaitForSingleObject(hThread, 10000), WAIT_OBJECT_0) << "its thread ended";
    CloseHandle(hThread);
    EXPECT_EQ(g_pResPlayer, nullptr);
    EXPECT_EQ(CResPlayer::GetOpenXMLData(), L"");
    bool bListed = false;
    for (int i = 0; i < g_UIThreadList.GetCount(); ++i)
        bListed = bListed || (::GetThreadId(g_UIThreadList.GetThread(i)) == dwThreadId &&
                              WaitForSingleObject(g_UIThreadList.GetThread(i), 0) != WAIT_OBJECT_0);
    EXPECT_FALSE(bListed) << "no running thread of the player is left in the table";

    CResPlayer* pAgain = OpenAndWait(L"再来");
    ASSERT_NE(pAgain, nullptr);
    EXPECT_NE(pAgain->GetThreadId(), dwThreadId) << "a new player on a new thread";
    EXPECT_NE(CResPlayer::GetOpenXMLData().find(L"再来"), std::wstring::npos);
}

TEST_F(ResPlayerWindowTest, ShowRightAfterTheStartAndTheCaptionDrags) {
    // Two opens in a row: the second finds a window that may not exist yet.
    EXPECT_TRUE(CResPlayer::OpenResPlayer(ScriptList({ScriptMap({})}), Classes(), Items(L"a")));
    EXPECT_TRUE(CResPlayer::OpenResPlayer(ScriptList({ScriptMap({})}), Classes(), Items(L"b")));
    CResPlayer* pPlayer = g_pResPlayer;
    ASSERT_NE(pPlayer, nullptr);
    ASSERT_TRUE(WaitFor([&] { return pPlayer->GetWinState() == 2 && IsWindowVisible(pPlayer->m_hWnd); }));
    RECT rc;
    GetWindowRect(pPlayer->m_hWnd, &rc);
    EXPECT_EQ(SendMessageW(pPlayer->m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(rc.left + 100, rc.top + 10)),
              HTCAPTION);
    EXPECT_EQ(SendMessageW(pPlayer->m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(rc.left + 100, rc.top + 100)),
              HTCLIENT);
    EXPECT_EQ(SendMessageW(pPlayer->m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(rc.left + 383, rc.top + 12)),
              HTCLIENT)
        << "the close button is not the caption";
}

} // namespace
