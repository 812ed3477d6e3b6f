// Edge cases of the watch thread's helpers, without the main frame: the
// start-up device check over a listed USB world (id spellings, hubs,
// unreadable ids, sources without ids), the memory-only source change of a
// page item without a sourceNo, the age refresh, and the numeric fallback of
// a value-formatting page function that gives no text.
#include "core/CxLog.h"
#include "core/global.h"
#include "health/ModuleBinder.h"
#include "health/UsbDeviceList.h"
#include "tests/common/WaitFor.h"
#include "tests/health/HealthFixture.h"

#include <gtest/gtest.h>

#include <tlhelp32.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

enum { DEVICE_SOURCE = 4, NO_ID_ABSENT_SOURCE = 5, NO_ID_PRESENT_SOURCE = 6 };
const int kVendorID = 0x1234;
const int kProductID = 0x1010;

class WatchEdgeCaseTest : public HealthTest {
protected:
    void SetUp() override {
        HealthTest::SetUp();
        m_pSavedBinder = g_pModuleBinder;
        g_pModuleBinder = nullptr; // no module is loaded for a present source here
        SetUsbDeviceList(&m_usb);
    }
    void TearDown() override {
        SetUsbDeviceList(nullptr);
        g_pModuleBinder = m_pSavedBinder;
        HealthTest::TearDown();
    }

    // A fresh engine over the loaded rows: the USB map is filled once per engine.
    void FreshEngine() {
        g_pHealthResources = nullptr;
        m_pHealth = std::make_unique<CHealthResources>();
        g_pHealthResources = m_pHealth.get();
        m_pHealth->ReadHealthElementFromDB();
    }

    int SourceTypeStatus(int nSourceNo) {
        HealthElementSourceTypePtr p = m_pSourceTypes->FindBySourceNo(nSourceNo);
        return p ? p->sourceStatus.load() : -1;
    }

    int ElementSourceStatus(const std::wstring& strID) {
        struHealthElementW r;
        if (!m_pHealth->GetHealthElementCopy(strID, r))
            return -1;
        return r.sourceStatus;
    }

    static CScriptValue Item(const std::wstring& strID) {
        CScriptValue item = CScriptValue::MakeMap();
        item.SetItem(L"healthElementID", strID);
        return item;
    }

    CFixedUsbList m_usb;
    CModuleBinder* m_pSavedBinder = nullptr;
};

// The start-up check marks the device source by the listed ids whatever
// their letter case, skips hubs and composite parents, and leaves sources
// without ids (-1, -1) at the status they had.
TEST_F(WatchEdgeCaseTest, StartUpCheckReadsIdsSkipsHubsAndLeavesSourcesWithoutIds) {
    AddSourceTypeRow(1, L"本机", L"1", -1, -1);
    AddSourceTypeRow(DEVICE_SOURCE, L"sensor", L"3", kVendorID, kProductID);
    AddSourceTypeRow(NO_ID_ABSENT_SOURCE, L"unknown absent", L"3", -1, -1);
    AddSourceTypeRow(NO_ID_PRESENT_SOURCE, L"unknown present", L"3", -1, -1);
    AddElementRow(L"computerUseSecond", 1, 1, 0);
    AddElementRow(L"devTemperature", 1, DEVICE_SOURCE, 1);
    AddElementRow(L"noIdAbsent", 1, NO_ID_ABSENT_SOURCE, 0);
    AddElementRow(L"noIdPresent", 1, NO_ID_PRESENT_SOURCE, 0);
    LoadAll();

    struct Case {
        const char* szName;
        std::vector<struUsbDeviceInfo> devices;
        int nDeviceStatus;
    } cases[] = {
        {"upper-case prefixes", {{L"HidUsb", L"USB\\VID_1234&PID_1010&REV_0100"}}, SOURCE_STATUS_PRESENT},
        {"mixed-case prefixes", {{L"HidUsb", L"USB\\Vid_1234&Pid_1010"}}, SOURCE_STATUS_PRESENT},
        {"lower-case prefixes", {{L"HidUsb", L"USB\\vid_1234&pid_1010&mi_00"}}, SOURCE_STATUS_PRESENT},
        {"interface name form", {{L"HidUsb", L"\\\\?\\usb#vid_1234&pid_1010#6&1a2b"}}, SOURCE_STATUS_PRESENT},
        {"other product", {{L"HidUsb", L"USB\\VID_1234&PID_1011"}}, SOURCE_STATUS_ABSENT},
        {"vendor only", {{L"HidUsb", L"USB\\VID_1234"}}, SOURCE_STATUS_ABSENT},
        {"hub with the ids", {{L"usbhub", L"USB\\VID_1234&PID_1010"}}, SOURCE_STATUS_ABSENT},
        {"composite parent with the ids", {{L"usbccgp", L"USB\\VID_1234&PID_1010"}}, SOURCE_STATUS_ABSENT},
        {"unreadable ids", {{L"HidUsb", L""}, {L"", L"USB\\ROOT_HUB30"}}, SOURCE_STATUS_ABSENT},
        {"hub beside the device",
         {{L"usbhub", L"USB\\ROOT_HUB20&VID8086&PID1E2D"}, {L"HidUsb", L"USB\\Vid_1234&Pid_1010"}},
         SOURCE_STATUS_PRESENT},
        {"nothing listed", {}, SOURCE_STATUS_ABSENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        // The device source starts opposite to what the case expects.
        int nStart = c.nDeviceStatus == SOURCE_STATUS_PRESENT ? SOURCE_STATUS_ABSENT : SOURCE_STATUS_PRESENT;
        FreshEngine();
        m_pSourceTypes->SetSourceTypeStatus(DEVICE_SOURCE, nStart);
        m_pSourceTypes->SetSourceTypeStatus(NO_ID_ABSENT_SOURCE, SOURCE_STATUS_ABSENT);
        m_pSourceTypes->SetSourceTypeStatus(NO_ID_PRESENT_SOURCE, SOURCE_STATUS_PRESENT);
        m_pSourceTypes->SetSourceTypeStatus(1, SOURCE_STATUS_PRESENT);
        m_pHealth->SetElementSourceStatus(NO_ID_ABSENT_SOURCE, SOURCE_STATUS_ABSENT);
        m_usb.m_vecDevices = c.devices;

        EXPECT_EQ(m_pHealth->CheckDevSourceStatus(), 0);

        EXPECT_EQ(SourceTypeStatus(DEVICE_SOURCE), c.nDeviceStatus);
        EXPECT_EQ(ElementSourceStatus(L"devTemperature"), c.nDeviceStatus);
        EXPECT_EQ(SourceTypeStatus(NO_ID_ABSENT_SOURCE), SOURCE_STATUS_ABSENT);
        EXPECT_EQ(ElementSourceStatus(L"noIdAbsent"), SOURCE_STATUS_ABSENT);
        EXPECT_EQ(SourceTypeStatus(NO_ID_PRESENT_SOURCE), SOURCE_STATUS_PRESENT);
        EXPECT_EQ(ElementSourceStatus(L"noIdPresent"), SOURCE_STATUS_PRESENT);
        EXPECT_EQ(SourceTypeStatus(1), SOURCE_STATUS_PRESENT);
        EXPECT_EQ(ElementSourceStatus(L"computerUseSecond"), SOURCE_STATUS_PRESENT);
    }

    // A device change whose name gave no ids touches nothing and starts no thread.
    m_link.Clear();
    EXPECT_FALSE(m_pHealth->DevChange(-1, -1, true));
    EXPECT_FALSE(m_pHealth->DevChange(-1, -1, false));
    EXPECT_EQ(SourceTypeStatus(NO_ID_ABSENT_SOURCE), SOURCE_STATUS_ABSENT);
    EXPECT_EQ(SourceTypeStatus(NO_ID_PRESENT_SOURCE), SOURCE_STATUS_PRESENT);
    EXPECT_EQ(m_pHealth->GetDevDataThreadCount(), 0);
    EXPECT_EQ(m_link.ElementListPosts(), 0);
}

// An item without a sourceNo moves its element to source -1 in memory only:
// the page list pushed for it is empty, and the element stays out of the
// page lists until a source is set again.
TEST_F(WatchEdgeCaseTest, SourceChangeWithoutSourceNoDropsTheElementFromPageLists) {
    AddSourceTypeRow(1, L"本机", L"1", -1, -1);
    AddElementRow(L"weight", 1, 1, 1);
    AddElementRow(L"height", 1, 1, 0);
    LoadAll();

    CScriptValue items = CScriptValue::MakeArray();
    items.Append(Item(L"weight"));
    items.Append(Item(L"noSuchElement"));
    EXPECT_EQ(m_pHealth->UpdateElementSourceNo(items), 0);

    EXPECT_EQ(m_pHealth->GetElementSourceNo(L"weight"), -1);
    EXPECT_EQ(m_pHealth->GetElementSourceNo(L"height"), 1);
    EXPECT_EQ(QueryInt(L"select sourceNo from tHealthElement where healthElementID='weight';"), 1);
    ASSERT_EQ(m_pHealth->GetElementListQueueSize(), 1u);
    EXPECT_EQ(m_pHealth->PopElementList().Length(), 0);

    EXPECT_EQ(m_pHealth->RefashAllElementList(-1), 0);
    CScriptValue all = m_pHealth->PopElementList();
    ASSERT_EQ(all.Length(), 1);
    EXPECT_EQ(all.GetItem(0).GetItem(L"healthElementID").GetString(), L"height");
    EXPECT_EQ(m_pHealth->PushElementList(m_pHealth->FindHealthElement(L"weight")), -1);
    EXPECT_EQ(m_pHealth->GetElementListQueueSize(), 0u);

    CScriptValue withSource = Item(L"weight");
    withSource.SetItem(L"sourceNo", 1);
    CScriptValue restore = CScriptValue::MakeArray();
    restore.Append(withSource);
    EXPECT_EQ(m_pHealth->UpdateElementSourceNo(restore), 0);
    EXPECT_EQ(m_pHealth->GetElementSourceNo(L"weight"), 1);
    CScriptValue shown = m_pHealth->PopElementList();
    ASSERT_EQ(shown.Length(), 1);
    EXPECT_EQ(shown.GetItem(0).GetItem(L"sourceNo").GetInt(), 1);
}

// The age element keeps the birth date as its valueNo and shows whole years;
// the page is told only when the shown age changes, and an element without a
// birth date is left alone.
TEST_F(WatchEdgeCaseTest, AgeRefreshShowsWholeYearsFromTheStoredBirthDate) {
    AddSourceTypeRow(1, L"本机", L"1", -1, -1);
    AddElementRow(L"age", 1, 1, 0);
    LoadAll();

    struct Case {
        int nBirthDate;
        const wchar_t* szShown;
        WORD wYear, wMonth, wDay;
        const wchar_t* szExpected;
        bool bPushed;
    } cases[] = {
        {19800615, L"", 2010, 6, 14, L"29", true},
        {19800615, L"29", 2010, 6, 15, L"30", true},
        {19800615, L"30", 2010, 6, 15, L"30", false},
        {20000229, L"1", 2001, 2, 28, L"0", true},
        {20000229, L"0", 2001, 3, 1, L"1", true},
        {NODATA_VALUE, L"", 2010, 6, 15, L"", false},
        {0, L"", 2010, 6, 15, L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nBirthDate);
        SCOPED_TRACE(c.wYear * 10000 + c.wMonth * 100 + c.wDay);
        HealthElementPtr p = m_pHealth->FindHealthElement(L"age");
        ASSERT_TRUE(p);
        {
            std::lock_guard<std::mutex> lock(m_pHealth->ElementLock());
            p->valueNo = c.nBirthDate;
            p->value = c.szShown;
        }
        m_clock->SetLocalTime(LocalTimeOf(c.wYear, c.wMonth, c.wDay, 12));
        while (m_pHealth->GetElementListQueueSize() > 0)
            m_pHealth->PopElementList();

        EXPECT_EQ(m_pHealth->RefashAgeValue(), 1);

        EXPECT_EQ(m_pHealth->GetHealthElementValue(L"age"), c.szExpected);
        EXPECT_EQ(m_pHealth->GetHealthElementValueNo(L"age"), c.nBirthDate);
        EXPECT_EQ(m_pHealth->GetElementListQueueSize(), c.bPushed ? 1u : 0u);
    }
    // Memory only: the stored row keeps its value.
    EXPECT_EQ(QueryText(L"select value from tHealthElement where healthElementID='age';"), L"");
}

// A value-formatting page function that gives no text (here: no main frame
// to run it on) leaves the engine's own numeric text, never an empty one.
TEST_F(WatchEdgeCaseTest, ValueTransFuncWithoutAnswerFallsBackToNumericText) {
    AddSourceTypeRow(1, L"本机", L"1", -1, -1);
    AddElementRow(L"weight", 1, 1, 1, L"valueTransFunc='formatWeight'");
    AddElementRow(L"steps", 1, 1, 0, L"valueTransFunc='noSuchFunction'");
    LoadAll();

    EXPECT_EQ(m_pHealth->GetElementValueByValueNo(L"weight", 653), L"65.3");
    EXPECT_EQ(m_pHealth->GetElementValueByValueNo(L"steps", 1200), L"1200");
    EXPECT_EQ(m_pHealth->GetElementValueByValueNo(L"weight", NODATA_VALUE), L"-2999.9");
    EXPECT_EQ(m_pHealth->GetElementValueByValueNo(L"noSuchElement", 1), L"");
}

// On a fresh database the catalogue arrives after the start-up check: a
// device source type the server adds is checked against the listed devices
// at once, so a sensor already plugged in is present without a re-plug.
TEST_F(WatchEdgeCaseTest, DeviceSourceTypeFromTheServerIsCheckedForPresence) {
    LoadAll();
    FreshEngine();
    m_pHealth->CheckDevSourceStatus();
    const std::wstring kSep(1, FIELD_SEPARATOR);
    auto record = [&](int nSourceNo, int nRecNo) {
        std::wstring out;
        for (const std::wstring& f :
             {std::to_wstring(nSourceNo), std::wstring(L"sensor"), std::wstring(L"3"), std::wstring(),
              std::wstring(), std::wstring(), std::to_wstring(kVendorID), std::to_wstring(kProductID),
              std::wstring(), std::wstring(L"1"), std::wstring(), std::wstring(), std::to_wstring(nRecNo),
              std::wstring(L"0"), std::wstring(L"1"), std::wstring()})
            out += f + kSep;
        return out;
    };
    m_usb.m_vecDevices = {{L"HidUsb", L"USB\\VID_1234&PID_1010&REV_0100"}};
    ASSERT_LE(0, m_pSourceTypes->BussDataProc(record(DEVICE_SOURCE, 1)));
    EXPECT_EQ(SourceTypeStatus(DEVICE_SOURCE), SOURCE_STATUS_PRESENT);
}

// A lower-numbered source of another kind with the device's ids does not
// hide the device from a device change.
TEST_F(WatchEdgeCaseTest, DeviceChangeFindsTheDeviceBehindAnotherKindWithTheSameIds) {
    AddSourceTypeRow(2, L"本机", L"1", kVendorID, kProductID);
    AddSourceTypeRow(DEVICE_SOURCE, L"sensor", L"3", kVendorID, kProductID);
    LoadAll();
    FreshEngine();
    m_pSourceTypes->SetSourceTypeStatus(DEVICE_SOURCE, SOURCE_STATUS_ABSENT);
    EXPECT_TRUE(m_pHealth->DevChange(kVendorID, kProductID, true));
    EXPECT_TRUE(WaitFor([this] { return m_pHealth->GetDevDataThreadCount() == 0; }));
    EXPECT_EQ(SourceTypeStatus(DEVICE_SOURCE), SOURCE_STATUS_PRESENT);
    EXPECT_EQ(SourceTypeStatus(2), SOURCE_STATUS_PRESENT);
    m_pHealth->DevChange(kVendorID, kProductID, false);
    EXPECT_EQ(SourceTypeStatus(DEVICE_SOURCE), SOURCE_STATUS_ABSENT);
    EXPECT_EQ(SourceTypeStatus(2), SOURCE_STATUS_PRESENT) << "the other kind is never switched";
}

// The threads of this process now.
int ProcessThreadCount() {
    HANDLE hSnap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (hSnap == INVALID_HANDLE_VALUE)
        return -1;
    int nCount = 0;
    THREADENTRY32 entry;
    entry.dwSize = sizeof entry;
    for (BOOL bMore = Thread32First(hSnap, &entry); bMore; bMore = Thread32Next(hSnap, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId())
            ++nCount;
    CloseHandle(hSnap);
    return nCount;
}

// An engine that goes away takes its watch thread with it: a watch left
// running would go on reading and writing the freed object.
TEST(HealthEngineEndTest, DestroyingTheEngineEndsItsWatchThread) {
    HLOG(LOG_LEVEL_MESSAGE, L"engine end test"); // the log's own thread runs before the count
    ASSERT_TRUE(WaitFor([] { return ProcessThreadCount() > 0; }, 100));
    int nBefore = ProcessThreadCount();
    ASSERT_GT(nBefore, 0);
    {
        CHealthResources engine;
        ASSERT_EQ(engine.StartWork(), 1);
        ASSERT_TRUE(WaitFor([nBefore] { return ProcessThreadCount() > nBefore; }, 5000));
    }
    EXPECT_TRUE(WaitFor([nBefore] { return ProcessThreadCount() == nBefore; }, 1000))
        << "the watch thread outlived its engine";
}

} // namespace
