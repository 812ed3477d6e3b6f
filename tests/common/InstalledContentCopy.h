// CInstalledContentCopy: the installed page set copied into a test's folder,
// which becomes the current folder and the content root while the copy is
// in use. Windows load the pages as the program loads them from its own
// folder, and the program's relative paths (the day log, chart data) land in
// the test's folder, never in the install folder. End (or the destructor)
// puts the old current folder and an empty content root back. Header only:
// the test executables link the content loader through the program's
// libraries.
#pragma once

#include "tests/common/TempFolder.h"
#include "ui/ContentLoader.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

class CInstalledContentCopy {
public:
    CInstalledContentCopy() = default;
    CInstalledContentCopy(const CInstalledContentCopy&) = delete;
    CInstalledContentCopy& operator=(const CInstalledContentCopy&) = delete;
    ~CInstalledContentCopy() { End(); }

    // Copies the installed "content" folder into folder and makes folder the
    // current folder and the content root. Use as ASSERT_TRUE(copy.Start(...)).
    ::testing::AssertionResult Start(const CTempFolder& folder) {
        wchar_t szOld[MAX_PATH] = {0};
        GetCurrentDirectoryW(MAX_PATH, szOld);
        if (!CopyFolder(WindowsPathOf(HALVORA_DIST_DIR) + L"\\content", folder.File(L"content")))
            return ::testing::AssertionFailure() << "the installed page set was not copied";
        if (!SetCurrentDirectoryW(folder.Path().c_str()))
            return ::testing::AssertionFailure() << "the test folder did not become the current folder";
        m_strOldFolder = szOld;
        m_bStarted = true;
        CContentLoader::SetContentRoot(folder.Path());
        return ::testing::AssertionSuccess();
    }
    void End() {
        if (!m_bStarted)
            return;
        m_bStarted = false;
        CContentLoader::SetContentRoot(L"");
        SetCurrentDirectoryW(m_strOldFolder.c_str());
    }

private:
    std::wstring m_strOldFolder;
    bool m_bStarted = false;
};
