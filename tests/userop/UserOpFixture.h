// The computer-use tests' fixture: a fresh copy of the default database as
// the user database (one path for the run), a virtual clock at a fixed local time, a scripted
// desktop probe (last input tick and foreground program), a recording link
// that sees every call out of the monitor, and a fresh monitor in
// g_pUserOperation.
#pragma once

#include "core/Config.h"
#include "engine/ScriptValue.h"
#include "reminders/UserInputProbe.h"
#include "reminders/UserOpLink.h"
#include "reminders/UserOperation.h"
#include "tests/common/TempFolder.h"
#include "tests/common/VirtualClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The desktop as a test scripts it.
class CScriptedProbe : public CUserInputProbe {
public:
    bool Bind() override { return true; }
    bool GetLastInputTick(uint64_t& nTick) override;
    eForegroundProgram GetForegroundProgram(std::wstring& strPath) override;

    void SetInput(uint64_t nTick);
    int InputReads() const { return m_nInputReads.load(); }
    void SetProgram(const std::wstring& strPath, eForegroundProgram eFound = FOREGROUND_OK);

private:
    std::mutex m_cs;
    std::atomic<int> m_nInputReads{0};
    bool m_bHasInput = false;
    uint64_t m_nInputTick = 0;
    std::wstring m_strPath;
    eForegroundProgram m_eFound = FOREGROUND_NO_WINDOW;
};

// Records what the monitor hands out; the chart "writer" joins its rows.
class CRecordingUserOpLink : public CUserOpLink {
public:
    int GetLoginUserNo() override { return m_nUserNo; }
    bool IsWorkReady() override { return m_bReady; }
    std::wstring FormatElementValue(const std::wstring& strID, int nValueNo) override;
    int RecordElementValues(const CScriptValue& list) override;
    void RefashAgeValue() override { Note(L"RefashAgeValue"); }
    int UploadUserOpData(const struUserOpData& data) override;
    void ResetRecordTimer() override { Note(L"ResetRecordTimer"); }
    bool IsChartShown() override { return m_bChartShown; }
    bool BuildUserOpGraphXML(const std::vector<std::vector<std::wstring>>& rows,
                             std::wstring& strXML) override;
    void PostUserOpGraph() override { Note(L"PostUserOpGraph"); }
    void PostFloatUserOpInfo() override {}

    std::vector<std::wstring> Calls();
    std::vector<struUserOpData> Uploads();
    std::vector<CScriptValue> ElementLists();
    int CountCalls(const std::wstring& strCall);

    int m_nUserNo = 7;
    bool m_bReady = true;
    bool m_bChartShown = true;

private:
    void Note(const std::wstring& strCall);

    std::mutex m_cs;
    std::vector<std::wstring> m_vecCalls;
    std::vector<struUserOpData> m_vecUploads;
    std::vector<CScriptValue> m_vecElementLists;
};

class UserOpTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void Exec(const std::wstring& strSql);
    std::wstring QueryText(const std::wstring& strSql);
    int QueryInt(const std::wstring& strSql);

    // A fresh monitor started as the login does (catalogue, reset, restore),
    // without its thread.
    void NewMonitor();
    // The user turns to strPath after a pause longer than the idle limit:
    // its first input is the new reference, nothing is credited.
    void SwitchTo(const std::wstring& strPath);
    // The user works on in the program in front for nMs: the clock moves in
    // steps of a second, one input per step, each sampled by the thread's
    // step; nMs is credited to that program.
    void Work(const std::wstring& strPath, uint64_t nMs);
    // One input at the current tick in strPath, sampled by the thread's step.
    void InputAt(const std::wstring& strPath);
    // Moves the clock without input, in thread steps of at most a second.
    void Idle(uint64_t nMs);
    // Moves the clock and the input by exactly nMs and samples once.
    void Gap(const std::wstring& strPath, uint64_t nMs);

    std::wstring m_strDB;
    CScopedVirtualClock m_clock;
    CScriptedProbe m_probe;
    CRecordingUserOpLink m_link;
    std::unique_ptr<CUserOperation> m_pMonitor;
};

// Local time on the test's day (2012-03-05) at hh:mm:ss.
SYSTEMTIME TestTime(int nHour, int nMinute, int nSecond, int nDay = 5);
