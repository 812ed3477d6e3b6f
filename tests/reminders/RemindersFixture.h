// The reminder and assessment tests' fixture: a fresh copy of the default
// database as the user database, a virtual clock at a fixed local time, a
// recording reminder link, and a page script environment with the classes
// "testing" and "assess" bound.
#pragma once

#include "reminders/ReminderLink.h"
#include "tests/common/ScriptPage.h"
#include "tests/common/TempFolder.h"
#include "tests/common/VirtualClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CRecordingReminderLink : public CReminderLink {
public:
    bool IsMainFrameReady() override { return m_bReady.load(); }
    bool HasAssessGraph() override { return m_bGraph; }
    bool BuildAssessGraphXML(const std::vector<std::vector<std::wstring>>& rows,
                             std::wstring& strXML) override;
    void PostHomePageFlashTrend() override { Note(L"PostHomePageFlashTrend"); }
    void PostAssessDone() override { Note(L"PostAssessDone"); }
    void SetUserAssess(int nAssessPoint, int nAssessRank) override;
    std::vector<std::wstring> Posts();

    std::atomic<bool> m_bReady{true};
    bool m_bGraph = true;

private:
    void Note(const std::wstring& strPost);
    std::mutex m_cs;
    std::vector<std::wstring> m_vecPosts;
};

class RemindersTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A statement on the user database through the database layer; its changed rows.
    int Exec(const std::wstring& strSql);
    std::wstring QueryText(const std::wstring& strSql);

    // A page's script environment on this thread with the classes of the
    // objects that exist (g_pTesting, g_pAssessInfo) bound.
    void OpenPage();
    // The script's value as text ("<script error>" when it raised).
    std::wstring Eval(const std::wstring& strCode);

    CTempFolder m_folder;
    CScopedVirtualClock m_clock;
    CRecordingReminderLink m_link;
    CScriptPage m_page;
};

// Makes a fresh copy of the default database in the folder the logged-in
// user's database, as a login's loading takes it.
void UseFreshUserDatabase(const CTempFolder& folder);

// 2012-03-05 09:30 local time, plus nMinutes.
SYSTEMTIME TestTime(int nMinutes = 0);
