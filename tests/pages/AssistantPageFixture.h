// The assistant page on the program's own classes: a fresh copy of the
// default database as the user's database behind "nimboDb", the alert
// engine as "alert" (its reload thread loads the rule tables the page
// wrote), and the page in a window of its own thread, on the screen when
// a test asks for real input.
#pragma once

#include "core/MyDatabase.h"
#include "core/SQLValue.h"
#include "reminders/Alert.h"
#include "tests/common/TempFolder.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class AssistantPageTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the assistant page (bOnScreen: a real window on the display).
    void LoadPage(bool bOnScreen = false);
    CScriptValue Eval(const std::wstring& strScript) { return m_pWin->Eval(strScript); }
    std::wstring Text(const std::wstring& strSelector);

    // Marks the alert engine's minute, so that WaitForReload sees the next
    // load of the rule tables finish (a load sets the mark to -1).
    void ExpectReload();
    bool WaitForReload();

    void Exec(const std::wstring& strSQL, const SQLParams& params = {});
    int QueryInt(const std::wstring& strSQL, const SQLParams& params = {});
    std::wstring QueryText(const std::wstring& strSQL, const SQLParams& params = {});
    // The rows of the three rule tables, counted together.
    int RuleRows();

    // The engine lives as long as the process: a reload thread still
    // running after a test never meets a freed object.
    static CAlert* Alert();

    CTempFolder m_folder;
    std::unique_ptr<CMyDatabase> m_pDatabase;
    CPageFolder m_pages;
    std::unique_ptr<CTestWin> m_pWin;
};
