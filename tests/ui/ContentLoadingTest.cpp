// Content loading: pages and scripts come from their encoded twins when
// those exist and decode, else from the plain files; the main script never
// comes from a twin; a corrupt twin is logged and left to the plain file;
// nothing outside the content root is served.
#include "tests/ui/UiTestSupport.h"
#include "ui/ContentLoader.h"

#include <gtest/gtest.h>

namespace {

std::wstring Kind(CTestWin& win) {
    CScriptValue result;
    win.RunOnThread([&] { result = CSciterWindow::CallScriptFunction(win.GetRootElement(), "Kind"); });
    return result.GetString();
}

const char kTwinPage[] = "<html><head><script type='text/tiscript'>function Kind() { return 'twin'; }"
                         "</script></head><body></body></html>";

} // namespace

TEST(ContentLoading, TwinNamesFollowTheSuffixRules) {
    struct {
        const wchar_t* szUrl;
        const wchar_t* szTwin; // null: no twin
    } cases[] = {
        {L"file://C:/prog/content/a.htm", L"C:/prog/content/a.uih"},
        {L"file://C:/prog/content/lib/x.tis", L"C:/prog/content/lib/x.uis"},
        {L"file://C:/prog/content/halvora/main.tis", nullptr},
        {L"file://C:/prog/content/other/main.tis", L"C:/prog/content/other/main.uis"},
        {L"file://C:/prog/content/s.css", nullptr},
        {L"file://C:/prog/content/p.png", nullptr},
        {L"file://C:/prog/content/A.HTM", nullptr},
        {L"C:/direct.htm", L"C:/direct.uih"},
        {L"htm", nullptr},
        {L"", nullptr},
    };
    for (const auto& c : cases) {
        std::wstring twin;
        bool has = CContentLoader::TwinPathOf(c.szUrl, twin);
        EXPECT_EQ(has, c.szTwin != nullptr) << c.szUrl;
        if (has && c.szTwin) {
            EXPECT_EQ(twin, c.szTwin) << c.szUrl;
        }
    }
}

TEST(ContentLoading, APageLoadsFromItsPlainFileAndFromItsTwin) {
    CPageFolder pages;
    {
        CTestWin win(pages.Page(L"test/plain.htm"), true);
        ASSERT_TRUE(win.StartAndWait());
        EXPECT_EQ(Kind(win), L"plain");
    }
    pages.WriteTwin(L"test/plain.htm", kTwinPage);
    {
        CTestWin win(pages.Page(L"test/plain.htm"), true);
        ASSERT_TRUE(win.StartAndWait());
        EXPECT_EQ(Kind(win), L"twin") << "the twin wins over the plain file";
    }
    pages.WriteTwin(L"test/only.htm", kTwinPage);
    {
        CTestWin win(pages.Page(L"test/only.htm"), true);
        ASSERT_TRUE(win.StartAndWait()) << "a page installed only as its twin";
        EXPECT_EQ(Kind(win), L"twin");
    }
}

TEST(ContentLoading, ScriptsComeFromTwinsExceptTheMainScript) {
    CPageFolder pages;
    pages.Write(L"test/scripts.htm", "<html><script type='text/tiscript' src='lib.tis'></script>"
                                     "<script type='text/tiscript' src='halvora/main.tis'></script>"
                                     "<script>function Kind() { return lib + '/' + main; }</script></html>");
    pages.Write(L"test/lib.tis", "var lib = 'plain';");
    pages.WriteTwin(L"test/lib.tis", "var lib = 'twin';");
    pages.Write(L"test/halvora/main.tis", "var main = 'plain';");
    pages.WriteTwin(L"test/halvora/main.tis", "var main = 'twin';");
    CTestWin win(pages.Page(L"test/scripts.htm"), true);
    ASSERT_TRUE(win.StartAndWait());
    EXPECT_EQ(Kind(win), L"twin/plain");
}

TEST(ContentLoading, ACorruptTwinIsLoggedAndThePlainFileIsUsed) {
    CPageFolder pages;
    struct {
        const wchar_t* szPage;
        std::string strTwin;
        int nSize;
    } cases[] = {
        {L"test/short.htm", std::string(143, 'x'), 143},
        {L"test/badtrailer.htm", std::string(300, 'y'), 300},
        {L"test/empty.htm", std::string(), 0},
    };
    for (const auto& c : cases) {
        pages.Write(c.szPage, "<html><script>function Kind() { return 'plain'; }</script></html>");
        std::wstring twin = std::wstring(c.szPage).substr(0, wcslen(c.szPage) - 4) + L".uih";
        pages.Write(twin, c.strTwin);
        CTestWin win(pages.Page(c.szPage), true);
        ASSERT_TRUE(win.StartAndWait()) << c.szPage;
        EXPECT_EQ(Kind(win), L"plain") << c.szPage;
        std::wstring path = pages.Page(twin);
        for (wchar_t& ch : path)
            if (ch == L'\\')
                ch = L'/';
        EXPECT_TRUE(
            WaitForLog(L"PellixScriptDecode len[" + std::to_wstring(c.nSize) + L"][" + path + L"]fail!"))
            << c.szPage;
    }
    // A corrupt twin without a plain file: the load fails, logged, no crash.
    pages.Write(L"test/nothing.uih", std::string(200, 'z'));
    CTestWin win(pages.Page(L"test/nothing.htm"), true);
    EXPECT_FALSE(win.StartAndWait());
    EXPECT_EQ(win.GetWinState(), 1);
    EXPECT_TRUE(WaitForLog(L"SciterLoadFile[0][" + pages.Page(L"test/nothing.htm") + L"]"));
}

TEST(ContentLoading, NothingOutsideTheContentRootIsServed) {
    CPageFolder pages;
    CTempFolder outside;
    std::wstring foreign = outside.File(L"foreign.tis");
    HANDLE file = CreateFileW(foreign.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, "var foreign = 1;", 16, &written, nullptr);
    CloseHandle(file);
    std::wstring foreignUrl = L"file://" + foreign;
    for (wchar_t& c : foreignUrl)
        if (c == L'\\')
            c = L'/';
    std::string url(foreignUrl.begin(), foreignUrl.end());
    pages.Write(L"test/reach.htm", "<html><script src='" + url +
                                       "'></script>"
                                       "<script>function Kind() { return typeof foreign; }</script></html>");
    EXPECT_TRUE(CContentLoader::IsAllowedUrl(L"file://" + pages.Page(L"test/reach.htm")));
    EXPECT_FALSE(CContentLoader::IsAllowedUrl(foreignUrl));
    EXPECT_FALSE(CContentLoader::IsAllowedUrl(L"file://" + pages.Root() + L"\\..\\x.htm"));
    EXPECT_FALSE(CContentLoader::IsAllowedUrl(L"http://example.com/a.htm"));
    CTestWin win(pages.Page(L"test/reach.htm"), true);
    ASSERT_TRUE(win.StartAndWait());
    EXPECT_EQ(Kind(win), L"undefined");
    EXPECT_TRUE(WaitForLog(L"refused content outside the program folder"));
}

TEST(ContentLoading, TheInstalledSpecimensLoadInTheirThreeForms) {
    CTempFolder install;
    ASSERT_TRUE(CopyFolder(WindowsPathOf(HALVORA_DIST_DIR "/content"), install.File(L"content")));
    CContentLoader::SetContentRoot(install.Path());
    struct {
        const wchar_t* szPage;
        const wchar_t* szKind;
    } cases[] = {
        {L"twin-only.htm", L"twin-only"},
        {L"corrupt.htm", L"plain-after-corrupt-twin"},
        {L"plain-only.htm", L"plain-only"},
    };
    for (const auto& c : cases) {
        CTestWin win(install.File(L"content\\specimen\\") + c.szPage, true);
        ASSERT_TRUE(win.StartAndWait()) << c.szPage;
        EXPECT_EQ(Kind(win), c.szKind);
    }
    EXPECT_EQ(GetFileAttributesW(install.File(L"content\\specimen\\twin-only.htm").c_str()),
              INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(WaitForLog(L"specimen/corrupt.uih]fail!"));
    // The pages of the windows are installed with their twins.
    EXPECT_NE(GetFileAttributesW(install.File(L"content\\user-login\\default.uih").c_str()),
              INVALID_FILE_ATTRIBUTES);
    CContentLoader::SetContentRoot(L"");
}

TEST(ContentLoading, DecodedTextMustBeTextOfItsEncodingAndAPageMustOpenWithMarkup) {
    struct {
        const char* szName;
        std::string strBytes;
        bool bPage;
        bool bUsable;
    } cases[] = {
        {"page", "<html></html>", true, true},
        {"page after blanks and a UTF-8 mark", "\xEF\xBB\xBF \r\n\t<html>\xE4\xB8\xAD</html>", true, true},
        {"UTF-16LE page", std::string("\xFF\xFE<\0h\0>\0\x2D\x4E", 10), true, true},
        {"script", "var a = '\xE4\xB8\xAD';\n", false, true},
        {"page without markup", "just text", true, false},
        {"bad UTF-8 lead", "<html>\xFF</html>", true, false},
        {"cut UTF-8 sequence", "<html>\xE4\xB8", true, false},
        {"overlong UTF-8", "<html>\xC0\xBC</html>", false, false},
        {"UTF-8 surrogate", "<a>\xED\xA0\x80", false, false},
        {"control character", std::string("<html>\x01</html>"), true, false},
        {"NUL", std::string("<a>\0<b>", 7), false, false},
        {"odd UTF-16LE", std::string("\xFF\xFE<\0h", 5), true, false},
        {"lone UTF-16LE surrogate", std::string("\xFF\xFE<\0\x00\xD8", 6), true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.bUsable,
                  CContentLoader::IsUsableText(reinterpret_cast<const unsigned char*>(c.strBytes.data()),
                                               c.strBytes.size(), c.bPage))
            << c.szName;
}

// The probe: a twin whose body is damaged while its trailer is intact decodes
// "successfully" into garbage; it counts as a failed twin and the intact
// plain file is used.
TEST(ContentLoading, ATwinWithADamagedBodyIsLoggedAndThePlainFileIsUsed) {
    CPageFolder pages;
    struct {
        const wchar_t* szPage;
        size_t nAt; // where in the encoded file the damage starts
    } cases[] = {{L"test/dmgstart.htm", 0}, {L"test/dmgmiddle.htm", 150}, {L"test/dmgend.htm", 260}};
    for (const auto& c : cases) {
        pages.Write(c.szPage, "<html><script>function Kind() { return 'plain'; }</script></html>");
        pages.WriteTwin(c.szPage, std::string(kTwinPage) + std::string(200, ' '));
        std::wstring twin = std::wstring(c.szPage).substr(0, wcslen(c.szPage) - 4) + L".uih";
        std::string encoded = ReadFileBytes(pages.Page(twin));
        ASSERT_GT(encoded.size(), c.nAt + 40 + 16);
        for (size_t i = 0; i < 40; ++i)
            encoded[c.nAt + i] = static_cast<char>(0x80 | (i * 37));
        pages.Write(twin, encoded);
        CTestWin win(pages.Page(c.szPage), true);
        ASSERT_TRUE(win.StartAndWait());
        EXPECT_EQ(Kind(win), L"plain");
        std::wstring path = pages.Page(twin);
        for (wchar_t& ch : path)
            if (ch == L'\\')
                ch = L'/';
        EXPECT_TRUE(WaitForLog(L"PellixScriptDecode text[" + std::to_wstring(encoded.size()) + L"][" + path +
                               L"]fail!"));
    }
    // A script twin damaged the same way: the plain script runs.
    pages.Write(L"test/dmgscript.htm", "<html><script type='text/tiscript' src='dmg.tis'></script>"
                                       "<script>function Kind() { return lib; }</script></html>");
    pages.Write(L"test/dmg.tis", "var lib = 'plain';");
    pages.WriteTwin(L"test/dmg.tis", "var lib = 'twin';");
    std::string encoded = ReadFileBytes(pages.Page(L"test/dmg.uis"));
    for (size_t i = 0; i < 40; ++i)
        encoded[60 + i] = static_cast<char>(0x80 | (i * 37));
    pages.Write(L"test/dmg.uis", encoded);
    CTestWin win(pages.Page(L"test/dmgscript.htm"), true);
    ASSERT_TRUE(win.StartAndWait());
    EXPECT_EQ(Kind(win), L"plain");
}
