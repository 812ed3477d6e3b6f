// The built program in a fresh copy of the install folder: its day log's
// first entry, and the warning box of a second instance.
#include "tests/common/TempFolder.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

// A copy of the install folder with the program started in it.
class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CopyFolder(WindowsPathOf(HALVORA_DIST_DIR), m_folder.Path())); }

    void TearDown() override {
        if (m_process.hProcess) {
            if (WaitForSingleObject(m_process.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(m_process.hProcess, 1);
            CloseHandle(m_process.hProcess);
            CloseHandle(m_process.hThread);
        }
    }

    void Start() {
        std::wstring exe = m_folder.File(L"halvora.exe");
        std::wstring command = L"\"" + exe + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        // Started from another folder: the program makes its own folder current.
        ASSERT_TRUE(CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                                   &m_process));
    }

    DWORD WaitExit(DWORD limitMs) {
        if (WaitForSingleObject(m_process.hProcess, limitMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
        DWORD code = 0;
        GetExitCodeProcess(m_process.hProcess, &code);
        return code;
    }

    // The first line of the day log, or empty while there is none.
    std::wstring FirstLogLine() {
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW(m_folder.File(L"Log\\*.log").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) return L"";
        FindClose(find);
        m_strLogName = data.cFileName;
        std::string bytes = ReadFileBytes(m_folder.File(L"Log\\") + data.cFileName);
        std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
        size_t end = text.find(L"\r\n");
        return end == std::wstring::npos ? L"" : text.substr(0, end);
    }

    CTempFolder m_folder;
    PROCESS_INFORMATION m_process{};
    std::wstring m_strLogName;
};

TEST_F(ProgramRun, AFreshInstallLogsItsStartFirst) {
    Start();
    std::wstring line;
    ASSERT_TRUE(WaitFor([&] { return !(line = FirstLogLine()).empty(); }, 30000));
    std::wsmatch match;
    ASSERT_TRUE(std::regex_match(
        line, match,
        std::wregex(L"(\\d{4})-(\\d{2})-(\\d{2}) \\d{2}:\\d{2}:\\d{2}\\.\\d{3} Message Halvora\\.cpp\\(wWinMain, "
                    L"\\d+\\): Start\\.{21}")))
        << std::string(line.begin(), line.end());
    EXPECT_EQ(m_strLogName, match[1].str() + match[2].str() + match[3].str() + L".log");
}

TEST_F(ProgramRun, ASecondInstanceWarnsAndEnds) {
    // This test plays the first instance: it holds the program's mutex.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, L"halvora.exe");
    ASSERT_NE(mutex, nullptr);
    ASSERT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "no other instance may run";
    Start();
    HWND box = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (box = FindWindowW(nullptr, L"警示")) != nullptr; }, 30000));
    wchar_t text[256] = {0};
    GetDlgItemTextW(box, 0xFFFF, text, 256);
    HWND ok = GetDlgItem(box, IDOK);
    ASSERT_NE(ok, nullptr);
    SendMessageW(ok, BM_CLICK, 0, 0);
    EXPECT_EQ(WaitExit(30000), 0u);
    EXPECT_EQ(GetFileAttributesW(m_folder.File(L"Log").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the second instance ends before anything else";
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << "the first instance still holds its mutex";
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

} // namespace
