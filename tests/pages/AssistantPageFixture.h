// Pages on the program's own classes: a fresh copy of the
// default database as the user's database behind "nimboDb", the alert
// engine as "alert" (its reload thread loads the rule tables the page
// wrote), and the page in a window of its own thread, on the screen when
// a test asks for real input.
#pragma once

#include "core/SQLParams.h"
#include "reminders/Alert.h"
#include "tests/common/TempFolder.h"
#include "tests/common/TestUserDatabase.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

class PageDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads a page of the set (bOnScreen: a real window on the display).
    void LoadPage(bool bOnScreen = false, const wchar_t* szPage = L"assistant/default.htm");
    // Loads a page on the screen, above the other test programs' windows,
    // with the pointer arrived at the window (real input reaches it then).
    void ShowPage(const wchar_t* szPage);
    // An element's border box in client coordinates.
    RECT ElementBox(const std::wstring& strSelector);
    // Clicks the middle of an element with the real mouse once the window
    // shows there.
    void Click(const wchar_t* szSelector);
    // Clicks a field and types into it, until the page reads the text.
    void Type(const wchar_t* szSelector, const std::wstring& strText);
    // The screen pixels of a client box, sampled every second pixel across
    // and every row down, for which test(r, g, b) holds.
    int CountPixels(const RECT& rcClient, bool (*test)(int, int, int));
    static bool IsGreenText(int r, int g, int b) { return g > r + 40 && g > b + 40; }
    static bool IsDarkText(int r, int g, int b) { return r + g + b < 300; }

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

    // Makes the page's window (page path, message-only); null: a CTestWin.
    std::function<CTestWin*(const std::wstring&, bool)> m_fnMakeWin;

    CTempFolder m_folder;
    CTestUserDatabase m_userDB;
    CPageFolder m_pages;
    std::unique_ptr<CTestWin> m_pWin;
};

// The assistant page's own tests and the floating bar's panels on the same
// fixture.
class AssistantPageTest : public PageDatabaseTest {};
class FloatBarPageTest : public PageDatabaseTest {};
