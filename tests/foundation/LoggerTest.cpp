// The logger: exact line bytes, the line-break rule, long messages,
// concurrent writers and the final flush.
#include "core/CxLog.h"
#include "tests/common/TempFolder.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>
#include <vector>

namespace {

// The log file's text, checked to be UTF-16LE without a byte-order mark.
std::wstring ReadLog(const CxLog& log) {
    std::string bytes = ReadFileBytes(log.GetFileName());
    EXPECT_EQ(bytes.size() % 2, 0u);
    std::wstring text(bytes.size() / 2, L'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    if (!text.empty()) {
        EXPECT_NE(text[0], 0xFEFF) << "no byte-order mark, ever";
    }
    return text;
}

std::vector<std::wstring> Lines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "every line ends with \\r\\n";
    return lines;
}

const std::wregex kStamp(L"\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}");

struct LineCase {
    const char* file;
    const char* function;
    int line;
    int level;
    const wchar_t* message;
    const wchar_t* expectedTail; // the line after "<time stamp> "
};

TEST(Logger, WritesTheLineFormatExactly) {
    const LineCase cases[] = {
        {"C:\\src\\core\\Config.cpp", "InitConfig", 42, 0, L"hello", L"Message Config.cpp(InitConfig, 42): hello"},
        {"Halvora.cpp", "wWinMain", 7, 1, L"w", L"Warning Halvora.cpp(wWinMain, 7): w"},
        {"a\\b.cpp", "F", 1, 2, L"中文消息", L"Exception b.cpp(F, 1): 中文消息"},
        {"x.cpp", "G", 3, 3, L"", L"Error x.cpp(G, 3): "},
        {nullptr, "NoFile", 99, 0, L"m", L"Message (NoFile, 0): m"},
        {"y.cpp", "H", 5, 0, L"ends\r\n", L"Message y.cpp(H, 5): ends"},
    };
    CTempFolder folder;
    {
        CxLog log(folder.Path());
        for (const LineCase& c : cases) log.LogRaw(c.file, c.function, c.line, c.level, c.message);
        ASSERT_TRUE(log.FinalFlush(5000));
        std::vector<std::wstring> lines = Lines(ReadLog(log));
        ASSERT_EQ(lines.size(), sizeof cases / sizeof cases[0]);
        for (size_t i = 0; i < lines.size(); ++i) {
            ASSERT_GE(lines[i].size(), 24u);
            EXPECT_TRUE(std::regex_match(lines[i].substr(0, 23), kStamp)) << i;
            EXPECT_EQ(lines[i].substr(24), cases[i].expectedTail) << i;
        }
    }
}

TEST(Logger, CutsLongMessagesAndKeepsTheLineBreak) {
    CTempFolder folder;
    CxLog log(folder.Path());
    std::wstring huge(5000, L'x');
    log.Log("f.cpp", "Long", 1, 0, L"%ls", huge.c_str());
    log.LogRaw("f.cpp", "Raw", 2, 0, huge.c_str());
    ASSERT_TRUE(log.FinalFlush(5000));
    std::vector<std::wstring> lines = Lines(ReadLog(log));
    ASSERT_EQ(lines.size(), 2u);
    for (const std::wstring& line : lines) {
        EXPECT_EQ(line.size() + 2, static_cast<size_t>(LOG_LINE_CHARS - 1)) << "fills the line buffer";
        EXPECT_EQ(line.back(), L'x');
    }
}

TEST(Logger, ConcurrentWritersLoseNothingAndKeepEachThreadsOrder) {
    const int kThreads = 8, kEach = 400;
    CTempFolder folder;
    CxLog log(folder.Path());
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < kEach; ++i) log.Log("w.cpp", "Writer", t, 0, L"%d %d", t, i);
        });
    for (std::thread& thread : threads) thread.join();
    ASSERT_TRUE(log.FinalFlush(5000));
    std::vector<int> next(kThreads, 0);
    for (const std::wstring& line : Lines(ReadLog(log))) {
        int t = -1, i = -1;
        ASSERT_EQ(swscanf(line.c_str() + line.find(L": ") + 2, L"%d %d", &t, &i), 2);
        ASSERT_EQ(i, next[t]) << "thread " << t;
        ++next[t];
    }
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kEach);
}

TEST(Logger, FinalFlushWritesTheQueueAndDropsLaterCalls) {
    CTempFolder folder;
    CxLog log(folder.Path());
    for (int i = 0; i < 1000; ++i) log.Log("q.cpp", "Queue", i, 0, L"entry %d", i);
    EXPECT_TRUE(log.FinalFlush(500));
    EXPECT_FALSE(log.LogRaw("q.cpp", "After", 1, 0, L"dropped"));
    EXPECT_FALSE(log.FinalFlush(500)) << "a second flush has nothing to stop";
    std::vector<std::wstring> lines = Lines(ReadLog(log));
    ASSERT_EQ(lines.size(), 1000u);
    // The file is named after the day of the log's own first line.
    std::wstring day = lines[0].substr(0, 4) + lines[0].substr(5, 2) + lines[0].substr(8, 2);
    EXPECT_EQ(log.GetFileName(), folder.Path() + L"\\Log\\" + day + L".log");
}

TEST(Logger, ASecondRunOnTheSameDayAppends) {
    CTempFolder folder;
    std::wstring name;
    for (int run = 0; run < 2; ++run) {
        CxLog log(folder.Path());
        log.LogRaw("r.cpp", "Run", run, 0, L"run");
        ASSERT_TRUE(log.FinalFlush(5000));
        name = log.GetFileName();
    }
    std::string bytes = ReadFileBytes(name);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_FALSE(static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE);
    CxLog reader(folder.Path());
    EXPECT_EQ(Lines(ReadLog(reader)).size(), 2u);
    reader.FinalFlush(500);
}

} // namespace
