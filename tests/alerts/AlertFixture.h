// The alert tests' fixture: a fresh copy of the default database as the user
// database, a virtual clock on Monday 2012-03-05 08:00, a recording alert
// link that sees every sink call, a missed-alert list and a fresh CAlert as
// g_pAlert. Rules are written as table rows and loaded as the login does.
#pragma once

#include "core/Config.h"
#include "core/MyDatabase.h"
#include "core/SQLParams.h"
#include "reminders/Alert.h"
#include "reminders/AlertExpiredList.h"
#include "reminders/AlertLink.h"
#include "tests/common/TempFolder.h"
#include "tests/common/TestUserDatabase.h"
#include "tests/common/VirtualClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Records what the engine hands to the windows and pages.
class CRecordingAlertLink : public CAlertLink {
public:
    bool MainFrameExists() override { return m_bMainFrame; }
    bool MainFrameReady() override { return m_bMainFrame; }
    bool PopupExists() override { return m_bPopup; }
    struAlertFigures ReadFigures() override;
    void ShowPopup(const CScriptValue& info) override;
    void ShowToast(const CScriptValue& message) override;
    void SetFlicker(bool bFlicker) override;
    void RefreshPages() override;
    void HideExpiredWindow() override;
    CAlertExpiredList* ExpiredList() override { return m_pList; }

    std::vector<CScriptValue> Popups();
    std::vector<CScriptValue> Toasts();
    // "on"/"off" per flicker call, in order.
    std::vector<std::string> Flickers();
    // The local time (hhmm) of every page refresh, in order.
    std::vector<int> Refreshes();
    // The local time (hhmm) of every evaluation (each reads the figures once).
    std::vector<int> Evaluations();
    int Hides();
    void Clear();
    void SetFigures(const struAlertFigures& figures);

    // Runs inside every pop-up and toast sink call, when set.
    std::function<void()> m_fnInSink;
    bool m_bMainFrame = true;
    bool m_bPopup = true;
    CAlertExpiredList* m_pList = nullptr;

private:
    std::mutex m_cs;
    struAlertFigures m_figures;
    std::vector<CScriptValue> m_vecPopups, m_vecToasts;
    std::vector<std::string> m_vecFlickers;
    std::vector<int> m_vecRefreshes, m_vecEvaluations;
    int m_nHides = 0;
};

class AlertTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The clock's local date and time (day of the week follows the date).
    void SetTime(int nDate, int nHhmm, int nSecond = 0);
    // A rule with one part: a tAlertConfig and a tAlertConfigDetail row;
    // strExtraSet ("col=value, ...") updates both after the insert.
    void AddPart(int nAlertNo, int nNo, int nAlertMinute, const std::wstring& strMessage,
                 const std::wstring& strExtraSet = L"");
    void AddItem(int nAlertNo, int nNo, const std::wstring& strName, const std::wstring& strOperator,
                 const std::wstring& strValue, int nDuraMinute = 0);
    // A part at nAlertMinute with a Time condition.
    void AddTimedPart(int nAlertNo, int nNo, int nAlertMinute, const std::wstring& strMessage = L"喝水");
    // Loads the tables as the login does (without the thread).
    void Load();
    // One evaluation with its firings and refresh, as the thread makes it.
    void Evaluate();
    // Today's list: "alertNo.no:flag:comedown:minute:message" per entry.
    std::vector<std::wstring> Today();
    struAlertConfigDetail Detail(int nAlertNo, int nNo);

    void Exec(const std::wstring& strSQL, const SQLParams& params = {});
    int QueryInt(const std::wstring& strSQL, const SQLParams& params = {});
    std::wstring QueryText(const std::wstring& strSQL, const SQLParams& params = {});

    CTempFolder m_folder;
    CScopedVirtualClock m_clock;
    CRecordingAlertLink m_link;
    CAlertExpiredList m_list;
    CTestUserDatabase m_userDB;
    std::unique_ptr<CAlert> m_pAlert;
};

// A pop-up info's or entry's message.
std::wstring MessageOf(const CScriptValue& value);
