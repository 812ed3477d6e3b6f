// The health tests' fixture: a fresh copy of the default database as the
// user database, fresh catalogue objects in the program's globals, a virtual
// clock, and a recording health link that sees every upload and post.
#pragma once

#include "core/Config.h"
#include "health/HealthElementSource.h"
#include "health/HealthElementSourceType.h"
#include "health/HealthElementType.h"
#include "health/HealthLink.h"
#include "health/HealthResources.h"
#include "health/UsbDeviceList.h"
#include "tests/common/TempFolder.h"
#include "tests/common/VirtualClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A fixed USB listing: whatever the test puts in it.
class CFixedUsbList : public CUsbDeviceList {
public:
    bool ListDevices(std::vector<struUsbDeviceInfo>& devices) override {
        devices = m_vecDevices;
        return true;
    }
    bool RegisterNotification(HWND) override { return true; }
    std::vector<struUsbDeviceInfo> m_vecDevices;
};

// Records what the engine hands to the rest of the program.
class CRecordingLink : public CHealthLink {
public:
    int GetLoginUserNo() override { return m_nUserNo; }
    int UploadElementValue(const struHealthElementW& record) override;
    bool PostElementListData() override;
    bool PostDevHisDataList() override { return m_bPostOk; }
    void PostScriptCallW(const std::wstring& strFunc) override;
    void PostHomePageRealWeather() override { Note(L"PostHomePageRealWeather"); }
    void PostFloatUserEnvRealWeather() override { Note(L"PostFloatUserEnvRealWeather"); }
    void PostHomePageUserInfo() override { Note(L"PostHomePageUserInfo"); }

    std::vector<struHealthElementW> Uploads();
    std::vector<std::wstring> Posts();
    int ElementListPosts();
    void Clear();

    int m_nUserNo = 7;
    bool m_bPostOk = true;

private:
    void Note(const std::wstring& strPost);

    std::mutex m_cs;
    std::vector<struHealthElementW> m_vecUploads;
    std::vector<std::wstring> m_vecPosts;
    int m_nElementListPosts = 0;
};

// The recording link with a main frame that is up, so the watch thread runs.
class CReadyLink : public CRecordingLink {
public:
    bool IsMainFrameReady() override { return true; }
    HWND GetMainFrameWindow() override { return nullptr; }
};

class HealthTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs statements on the user database directly (set-up and faults).
    void Exec(const std::wstring& strSql);
    // The first column of the first row as text ("" when no row).
    std::wstring QueryText(const std::wstring& strSql);
    int QueryInt(const std::wstring& strSql);

    // A tHealthElement row with the usual test values; extra is appended as
    // "col=value" updates after the insert (e.g. L"syncFlag='1'").
    void AddElementRow(const std::wstring& strID, int nType, int nSourceNo, int nDecLen,
                       const std::wstring& strExtraSet = L"");
    void AddSourceTypeRow(int nSourceNo, const std::wstring& strName, const std::wstring& strType, int nVid,
                          int nPid, int nDispNo = 1);
    // Loads source types, sources, types and elements, as the login does
    // (without starting the watch thread).
    void LoadAll();

    CTempFolder m_folder;
    std::wstring m_strDB;
    CScopedVirtualClock m_clock;
    CRecordingLink m_link;
    std::unique_ptr<CHealthElementSourceType> m_pSourceTypes;
    std::unique_ptr<CHealthElementSource> m_pSources;
    std::unique_ptr<CHealthElementType> m_pTypes;
    std::unique_ptr<CHealthResources> m_pHealth;
};
