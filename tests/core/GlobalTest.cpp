// The shared helpers: the field splitter, trims, Base64, ReplaceAll, text
// conversion, the Run-key value and the sound slots.
#include "core/global.h"
#include "core/SoundInfo.h"

#include "tests/common/ProgramLog.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>

#include <mmsystem.h>

#include <string>
#include <vector>

namespace {

TEST(GetValue, FieldsOfARecord) {
    const std::wstring kRecord = L"a\x0002"
                                 L"bb\x0002\x0002"
                                 L"d";
    const struct {
        int n;
        const wchar_t* szExpected;
    } kCases[] = {{1, L"a"}, {2, L"bb"}, {3, L""}, {4, L"d"}, {5, L""}, {0, L""}, {-3, L""}};
    for (const auto& c : kCases) {
        wchar_t szField[FIELD_LIMIT];
        EXPECT_STREQ(GetValue(kRecord.c_str(), szField, c.n, FIELD_SEPARATOR, FIELD_LIMIT), c.szExpected)
            << c.n;
        EXPECT_EQ(GetValue(kRecord, c.n, FIELD_SEPARATOR), c.szExpected) << c.n;
    }
    EXPECT_EQ(GetValue(L"x\x0003y", 2, RECORD_SEPARATOR), L"y");
    EXPECT_EQ(GetValue(L"", 1, FIELD_SEPARATOR), L"");
    EXPECT_EQ(GetValue(L"3,4|5", 2, L','), L"4|5");
}

TEST(GetValue, AFieldIsCutAtTheLimitLessOne) {
    const struct {
        size_t nFieldLen;
        int nLimit;
        size_t nExpectedLen;
    } kCases[] = {{300, 260, 259}, {259, 260, 259}, {260, 260, 259}, {5, 3, 2}, {1, 1, 0}};
    for (const auto& c : kCases) {
        std::wstring strField(c.nFieldLen, L'x');
        std::wstring strRecord = L"head\x0002" + strField + L"\x0002tail";
        std::vector<wchar_t> buffer(c.nLimit + 8, L'#');
        GetValue(strRecord.c_str(), buffer.data(), 2, FIELD_SEPARATOR, c.nLimit);
        EXPECT_EQ(std::wstring(buffer.data()), strField.substr(0, c.nExpectedLen)) << c.nFieldLen;
        EXPECT_EQ(buffer[c.nLimit], L'#') << "nothing written past the limit";
    }
}

// The cut is logged with the field number, the limit and the record's
// length, never with the record's text (a record may hold the password).
TEST(GetValue, ACutIsLoggedWithoutTheRecord) {
    const std::wstring kSecret = L"SECRET-PASSWORD-4711";
    std::wstring strRecord = kSecret + L"\x0002" + std::wstring(300, L'z');
    wchar_t szField[FIELD_LIMIT];
    GetValue(strRecord.c_str(), szField, 2, FIELD_SEPARATOR, FIELD_LIMIT);
    const std::wstring kLine =
        L"GetValue(field 2) len > 260 (record of " + std::to_wstring(strRecord.size()) + L" characters)";
    ASSERT_TRUE(WaitForLog(kLine));
    EXPECT_EQ(ReadProgramLog().find(kSecret), std::wstring::npos);
}

TEST(GetValueA, TrimsTheNarrowField) {
    const struct {
        const char* szSource;
        int n;
        char chSeparator;
        const char* szExpected;
    } kCases[] = {{"1, 2 ", 2, ',', "2"},
                  {" a\r\n`b", 1, '`', "a"},
                  {"x|  y  |z", 2, '|', "y"},
                  {"x|y", 3, '|', ""},
                  {"   ", 1, ',', ""}};
    for (const auto& c : kCases) {
        char szField[FIELD_LIMIT];
        EXPECT_STREQ(GetValueA(c.szSource, szField, c.n, c.chSeparator, FIELD_LIMIT), c.szExpected)
            << c.szSource;
    }
    std::string strLong(400, 'q');
    char szField[FIELD_LIMIT];
    EXPECT_EQ(strlen(GetValueA(strLong.c_str(), szField, 1, ',', FIELD_LIMIT)), 259u);
}

TEST(Trim, BlanksAndLineBreaks) {
    const struct {
        const char* szIn;
        const char* szLeft;
        const char* szRight;
        const char* szBoth;
    } kCases[] = {{"  ab  ", "ab  ", "  ab", "ab"},
                  {"ab\r\n", "ab\r\n", "ab", "ab"},
                  {"\n", "\n", "\n", "\n"}, // the first character stays
                  {"", "", "", ""}};
    for (const auto& c : kCases) {
        char szLeft[16], szRight[16], szBoth[16];
        strcpy(szLeft, c.szIn);
        strcpy(szRight, c.szIn);
        strcpy(szBoth, c.szIn);
        TrimLeftA(szLeft);
        TrimRightA(szRight);
        TrimA(szBoth);
        EXPECT_STREQ(szLeft, c.szLeft);
        EXPECT_STREQ(szRight, c.szRight);
        EXPECT_STREQ(szBoth, c.szBoth);
    }
}

std::string Encode(const std::string& strBytes, int nLineLen) {
    std::vector<char> out(strBytes.size() * 2 + 16);
    int n = Base64Encode(reinterpret_cast<const unsigned char*>(strBytes.data()), out.data(),
                         static_cast<int>(strBytes.size()), nLineLen);
    EXPECT_EQ(n, static_cast<int>(strlen(out.data())));
    return std::string(out.data(), n);
}

int Decode(const std::string& strText, std::string& strBytes) {
    std::vector<unsigned char> out(strText.size() + 4, 0xEE);
    int n = Base64Decode(strText.c_str(), out.data(), static_cast<int>(strText.size()));
    if (n >= 0) {
        EXPECT_EQ(out[n], 0) << "a NUL follows the bytes";
        strBytes.assign(reinterpret_cast<const char*>(out.data()), n);
    }
    return n;
}

TEST(Base64, StandardVectorsBothWays) {
    const struct {
        const char* szBytes;
        const char* szText;
    } kCases[] = {{"", ""},
                  {"f", "Zg=="},
                  {"fo", "Zm8="},
                  {"foo", "Zm9v"},
                  {"foob", "Zm9vYg=="},
                  {"fooba", "Zm9vYmE="},
                  {"foobar", "Zm9vYmFy"}};
    for (const auto& c : kCases) {
        EXPECT_EQ(Encode(c.szBytes, 76), c.szText);
        std::string strBytes;
        EXPECT_EQ(Decode(c.szText, strBytes), static_cast<int>(strlen(c.szBytes)));
        EXPECT_EQ(strBytes, c.szBytes);
    }
    std::string strAll;
    for (int i = 0; i < 256; ++i)
        strAll += static_cast<char>(i);
    std::string strBack;
    EXPECT_EQ(Decode(Encode(strAll, 76), strBack), 256);
    EXPECT_EQ(strBack, strAll);
}

TEST(Base64, LineBreaksAfterFullLinesOnly) {
    std::string str57(57, 'a'), str58(58, 'a'), str114(114, 'a');
    std::string strLine = Encode(str57, 0);
    ASSERT_EQ(strLine.size(), 76u);
    EXPECT_EQ(Encode(str57, 76), strLine + "\r\n") << "a full line ends with a break, also at the end";
    EXPECT_EQ(Encode(str114, 76), strLine + "\r\n" + strLine + "\r\n");
    std::string strTail = Encode(str58, 76);
    EXPECT_EQ(strTail.substr(0, 78), strLine + "\r\n");
    EXPECT_EQ(strTail.substr(78), "YQ==") << "no break after the final partial group";
    std::string strBack;
    EXPECT_EQ(Decode(strTail, strBack), 58) << "the decoder skips line breaks";
}

TEST(Base64, ForeignOrMisplacedCharactersFail) {
    for (const char* szBad : {"Zm9v!A==", "Zg=a", "Z===", "=Zm9", "Zm9", "Zg==Zg==", "Zm 9v"}) {
        std::string strBytes;
        EXPECT_EQ(Decode(szBad, strBytes), -1) << szBad;
    }
    // Bounded by the given length, not by the NUL.
    unsigned char out[8];
    EXPECT_EQ(Base64Decode("Zm9vYmFy", out, 4), 3);
    EXPECT_EQ(memcmp(out, "foo", 4), 0);
}

TEST(ReplaceAll, ReplacesEveryOccurrenceOnce) {
    const struct {
        const wchar_t *szText, *szFrom, *szTo, *szExpected;
    } kCases[] = {{L"%WORKDIR%/a/%WORKDIR%", L"%WORKDIR%", L"C:/p", L"C:/p/a/C:/p"},
                  {L"aXb", L"X", L"XX", L"aXXb"}, // the replacement holds the searched text
                  {L"aaa", L"a", L"", L""},
                  {L"abc", L"", L"x", L"abc"},
                  {L"abc", L"z", L"x", L"abc"}};
    for (const auto& c : kCases) {
        std::wstring strText = c.szText;
        ReplaceAll(strText, c.szFrom, c.szTo);
        EXPECT_EQ(strText, c.szExpected) << c.szText;
    }
}

TEST(CodePage, ChineseTextRoundTrips) {
    const std::wstring kText = L"关心您的健康 abc";
    std::string strNarrow = WideToCodePage(kText);
    EXPECT_EQ(CodePageToWide(strNarrow), kText);
    EXPECT_EQ(CodePageToWide(WideToCodePage(kText, CP_UTF8), CP_UTF8), kText);
    EXPECT_EQ(WideToCodePage(L""), "");
}

TEST(SystemQueries, MacAddressAndFullScreen) {
    std::wstring strMac = L"unchanged";
    if (GetMacAddress(strMac)) {
        ASSERT_EQ(strMac.size(), 12u);
        EXPECT_EQ(strMac.find_first_not_of(L"0123456789ABCDEF"), std::wstring::npos) << strMac;
    } else {
        EXPECT_EQ(strMac, L"unchanged");
    }
    EXPECT_FALSE(IsForegroundFullScreen());
}

std::wstring RunValue() {
    wchar_t szValue[1024] = L"";
    DWORD nSize = sizeof szValue;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", L"Halvora",
                     RRF_RT_REG_SZ, nullptr, szValue, &nSize) != ERROR_SUCCESS)
        return L"<none>";
    return szValue;
}

TEST(SetAutoRun, WritesAndDeletesTheRunValue) {
    ASSERT_TRUE(SetAutoRun(true));
    wchar_t szPath[MAX_PATH];
    GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    EXPECT_EQ(RunValue(), L"\"" + std::wstring(szPath) + L"\" /autoRun");
    EXPECT_TRUE(SetAutoRun(false));
    EXPECT_EQ(RunValue(), L"<none>");
}

TEST(SoundInfo, FileResourceAndClear) {
    SetSoundInfo(L"C:\\sounds\\ding.wav", nullptr, 1, true);
    EXPECT_STREQ(g_SoundInfo[1].szFileName, L"C:\\sounds\\ding.wav");
    EXPECT_EQ(g_SoundInfo[1].pszSound, g_SoundInfo[1].szFileName);
    EXPECT_EQ(g_SoundInfo[1].nFlags,
              static_cast<UINT>(SND_NOWAIT | SND_NODEFAULT | SND_FILENAME | SND_ASYNC));
    HMODULE hModule = GetModuleHandleW(nullptr);
    EXPECT_EQ(SetSoundInfo(134, hModule, 0, false), 1);
    EXPECT_EQ(g_SoundInfo[0].pszSound, MAKEINTRESOURCEW(134));
    EXPECT_EQ(g_SoundInfo[0].hModule, hModule);
    EXPECT_EQ(g_SoundInfo[0].nFlags, static_cast<UINT>(SND_NOWAIT | SND_NODEFAULT | SND_RESOURCE));
    std::wstring strLong(400, L'w');
    SetSoundInfo(strLong.c_str(), nullptr, 7, false); // any nonzero selector is slot 1
    EXPECT_EQ(wcslen(g_SoundInfo[1].szFileName), 259u);
    SetSoundInfo(static_cast<LPCWSTR>(nullptr), nullptr, 1, false);
    struSoundInfo empty{};
    EXPECT_EQ(memcmp(&g_SoundInfo[1], &empty, sizeof empty), 0);
}

} // namespace
