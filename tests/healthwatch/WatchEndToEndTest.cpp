// The main road of a device value, end to end: the main frame on its own
// thread with the monitor page, the health engine with its watch thread, the
// built environment-sensor module loaded from "interface" on a simulated
// device, and the server link against the test server. Plugging the sensor
// in (the USB list seam and a WM_DEVICECHANGE to the main frame) switches its
// source on; the watch thread's values reach the monitor page, the database
// and the server; unplugging it switches the source off and the value
// expires to -29999. Also the script class "healthResources" called from the
// monitor page's script, and the value formatting.
//
// Time: one paced virtual clock (WatchWorld.h) for the program's threads and
// the module DLL's reading thread; each sleep passes 1 ms of real time. The
// watch's pass pause is a wait, not a sleep, so the test itself moves the
// clock on while it waits for what needs time to pass (a period, a validity):
// minutes of virtual time pass in seconds, and every wait is on a condition.
#include "core/Config.h"
#include "core/Halvora.h"
#include "core/WindowThreadCall.h"
#include "health/ModuleBinder.h"
#include "health/UsbDeviceList.h"
#include "ui/AlertExpiredWin.h"
#include "ui/AlertMessageWin.h"
#include "server/CommProtocol.h"
#include "tests/common/InstalledContentCopy.h"
#include "tests/common/MainFrameTestStop.h"
#include "tests/healthwatch/WatchWorld.h"
#include "tests/common/VirtualClock.h"
#include "tests/common/WaitFor.h"
#include "tests/health/HealthFixture.h"
#include "tests/server/ServerLinkFixture.h"
#include "tools/devsim/ModuleSeamProvider.h"
#include "tools/devsim/SimEnvSensor.h"
#include "ui/ContentLoader.h"
#include "ui/FloatBarWin.h"
#include "ui/MainFrame.h"
#include "ui/MessageWin.h"
#include "ui/PopWin.h"
#include "ui/TrayIcon.h"

#include <dbt.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>

namespace {

const int kVendorID = struWatchWorld::kSensorVendorID;
const int kProductID = struWatchWorld::kSensorProductID;
const int kSourceNo = 7;
// Virtual time moved on per look at a condition that needs time: with the
// looks' own cost about the pace the watch's sleeps used to set.
const uint64_t kTimeStepMs = 100;

// The USB listing the platform would give: a root hub and, while plugged,
// the sensor under the id prefix style "VID_" (any case matches).
class CSimUsbList : public CUsbDeviceList {
public:
    bool ListDevices(std::vector<struUsbDeviceInfo>& devices) override {
        devices.push_back({L"usbhub", L"USB\\ROOT_HUB20&VID8086&PID1E2D"});
        if (m_bPlugged)
            devices.push_back({L"HidUsb", L"USB\\VID_FFFF&PID_0002&REV_0100"});
        return true;
    }
    bool RegisterNotification(HWND hWnd) override {
        m_hRegistered = hWnd;
        return true;
    }
    std::atomic<bool> m_bPlugged{false};
    std::atomic<HWND> m_hRegistered{nullptr};
};

} // namespace

HALVORA_DEFINE_MODULE_TEST_SEAM(&World()->sim, &World()->clock)

namespace {

TEST(ValueFormatting, ValueNoToTextAndBack) {
    struct Case {
        int nDecLen;
        int nValueNo;
        const wchar_t* szText;
    } cases[] = {
        {1, 253, L"25.3"},      {0, 253, L"253"},        {2, 253, L"2.53"}, {1, -29999, L"-2999.9"},
        {-1, 42, L"42"},        {3, 5, L"0.005"},        {2, -5, L"-0.05"}, {1, 0, L"0.0"},
        {9, 1, L"0.000000001"}, {12, 1, L"0.000000001"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CHealthResources::FormatValueNoText(c.nDecLen, c.nValueNo), c.szText)
            << c.nDecLen << " " << c.nValueNo;
    }

    struct Back {
        int nDecLen;
        const wchar_t* szText;
        int nValueNo;
    } backs[] = {
        {1, L"25.3", 253}, {2, L"0.29", 29},  {1, L"25.37", 253},       {0, L"253", 253}, {0, L"25.9", 25},
        {1, L"abc", 0},    {1, L"-2.5", -25}, {2, L"1e12", 2147483647}, {0, L"", 0},
    };
    for (const Back& b : backs) {
        EXPECT_EQ(CHealthResources::ValueToValueNo(b.nDecLen, b.szText), b.nValueNo)
            << b.nDecLen << " " << b.szText;
    }
}

class WatchEndToEndTest : public HealthTest {
protected:
    void SetUp() override {
        HealthTest::SetUp();
        SetClock(&World()->clock);
        World()->clock.SetLocalTime(LocalTimeOf(2012, 3, 5, 9, 30));
        World()->sim.Unplug(World()->nSensor);
        SetHealthLink(nullptr); // the program's own link: real posts and uploads
        SetUsbDeviceList(&m_usb);
        g_pModuleBinder = World()->pBinder;
        g_Config.SetLoadPageState(L"healthElement", 0);

        AddSourceTypeRow(1, L"本机", L"1", -1, -1, 1);
        AddSourceTypeRow(kSourceNo, L"环境传感器", L"3", kVendorID, kProductID, 2);
        AddElementRow(L"devTemperature", 30, kSourceNo, 0,
                      L"changeCycle=20,reDispCycle=5,valueValidity=1,syncFlag='1'");
        AddElementRow(L"roomNote", 30, 1, 0, L"valueTransFunc='FormatTenthsCelsius'");
        LoadAll();

        StartServer();
        StartMainFrame();
    }
    void TearDown() override {
        EXPECT_TRUE(m_pHealth->StopWatch(10000));
        EXPECT_TRUE(WaitFor([this] { return m_pHealth->GetDevDataThreadCount() == 0; }));
        StopTestMainFrame(m_pFrame);
        g_pCommunication = nullptr;
        if (m_pComm)
            m_pComm->StopSocketThreads(5000);
        m_pComm.reset();
        m_primary.Stop();
        m_backup.Stop();
        ExpectServerViolations(m_primary, 0);
        ExpectServerViolations(m_backup, 0);
        m_content.End();
        SetUsbDeviceList(nullptr);
        SetClock(nullptr);
        HealthTest::TearDown();
    }

    static std::wstring FixturePath() {
        std::string strPath = HALVORA_TESTSERVER_FIXTURE;
        return L"Z:" + std::wstring(strPath.begin(), strPath.end());
    }
    void StartServer() {
        ASSERT_TRUE(m_data.Open(L":memory:", FixturePath())) << m_data.LastError();
        ASSERT_TRUE(m_primary.Start(0));
        ASSERT_TRUE(m_backup.Start(0));
        m_pComm.reset(new CCommunication());
        m_pComm->SetHost(&m_host);
        m_pComm->SetSyncTables(&m_tables);
        ASSERT_EQ(0, m_pComm->CreateSocketThread(1));
        m_pComm->SetServerAddr(L"127.0.0.1", m_primary.PortText(), 1, 1500);
        m_pComm->SetServerAddrBak(L"127.0.0.1", m_backup.PortText(), 1, 1500);
        m_pComm->m_nLoginRetUserNo = 10001;
        m_pComm->m_nLoginRetAreaCodeNo = 101010100;
        g_pCommunication = m_pComm.get();
    }

    // The main frame as the program starts it, from a copy of the page set
    // whose monitor page is the one that takes element values.
    void StartMainFrame() {
        ASSERT_TRUE(m_content.Start(m_folder));
        std::wstring content = m_folder.File(L"content");
        for (const wchar_t* ext : {L".htm", L".uih"}) {
            std::wstring from = content + L"\\monitor\\health-watch" + ext;
            std::wstring to = content + L"\\monitor\\default" + ext;
            if (GetFileAttributesW(from.c_str()) != INVALID_FILE_ATTRIBUTES) {
                ASSERT_TRUE(CopyFileW(from.c_str(), to.c_str(), FALSE));
            }
        }
        m_pFrame = new CMainFrame();
        g_pMainFrame = m_pFrame;
        ASSERT_EQ(m_pFrame->StartWin(), 0);
        ASSERT_TRUE(WaitFor([this] { return m_pFrame->GetWinState() == 2 || m_pFrame->IsThreadEnded(); }));
        ASSERT_EQ(m_pFrame->GetWinState(), 2);
    }

    // A device arrival or removal as the system sends it to the main window.
    void SendDeviceChange(bool bArrival) {
        const wchar_t szName[] =
            L"\\\\?\\USB#Vid_ffff&Pid_0002#6&1a2b3c&0&1#{a5dcbf10-6530-11d2-901f-00c04fb951ed}";
        std::vector<BYTE> buffer(sizeof(DEV_BROADCAST_DEVICEINTERFACE_W) + sizeof szName, 0);
        auto* pHeader = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(buffer.data());
        pHeader->dbcc_size = static_cast<DWORD>(buffer.size());
        pHeader->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        memcpy(pHeader->dbcc_name, szName, sizeof szName);
        SendMessageW(m_pFrame->m_hWnd, WM_DEVICECHANGE,
                     bArrival ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE,
                     reinterpret_cast<LPARAM>(pHeader));
    }

    // The monitor page's script calls healthResources.<method>(args...):
    // answers {ok, result}, the result being the error text when it threw.
    CScriptValue PageTry(const char* szMethod, const CScriptValue& args) {
        CScriptValue packed = CScriptValue::MakeArray();
        packed.Append(CScriptValue(std::wstring(szMethod, szMethod + strlen(szMethod))));
        packed.Append(args);
        return CSciterWindow::CallScriptFunctionArg(m_pFrame->GetTarget(TARGET_MONITOR),
                                                    "TryHealthResourcesPacked", packed);
    }
    // The page calls of a name the monitor page recorded, with their first argument.
    std::vector<CScriptValue> MonitorCalls(const wchar_t* szName) {
        CScriptValue calls =
            CSciterWindow::CallScriptFunction(m_pFrame->GetTarget(TARGET_MONITOR), "GetPageCalls");
        std::vector<CScriptValue> found;
        for (int i = 0; i < calls.Length(); ++i)
            if (calls.GetItem(i).GetItem(L"name").GetString() == szName)
                found.push_back(calls.GetItem(i).GetItem(L"args").GetItem(0));
        return found;
    }
    // True when a RefashElementList call showed the element with that value and source status.
    bool MonitorShowed(const wchar_t* szID, int nValueNo, int nStatus) {
        for (const CScriptValue& list : MonitorCalls(L"RefashElementList"))
            for (int i = 0; i < list.Length(); ++i) {
                const CScriptValue& item = list.GetItem(i);
                if (item.GetItem(L"healthElementID").GetString() == szID &&
                    (nValueNo == INT_MIN || item.GetItem(L"valueNo").GetInt() == nValueNo) &&
                    item.GetItem(L"sourceStatus").GetInt() == nStatus)
                    return true;
            }
        return false;
    }
    // A query beside the engine's writers: waits for their locks instead of
    // failing (the fixture's helper treats a busy database as a bad query).
    std::wstring DbText(const std::wstring& strSql) {
        sqlite3* db = nullptr;
        std::wstring strResult;
        if (sqlite3_open16(m_strDB.c_str(), &db) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 10000);
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare16_v2(db, strSql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
                if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text16(st, 0))
                    strResult = static_cast<const wchar_t*>(sqlite3_column_text16(st, 0));
                sqlite3_finalize(st);
            }
        }
        sqlite3_close(db);
        return strResult;
    }
    int DbInt(const std::wstring& strSql) { return _wtoi(DbText(strSql).c_str()); }
    // Waits for a condition while the program's time moves on, as a user
    // waits for a period or a validity to pass.
    bool WaitAsTimePasses(const std::function<bool()>& condition, DWORD limitMs) {
        return WaitFor(
            [&] {
                if (condition())
                    return true;
                World()->clock.Advance(kTimeStepMs);
                return false;
            },
            limitMs);
    }
    // The fields of the value uploads the server received.
    std::vector<std::vector<std::string>> Uploads() {
        std::vector<std::vector<std::string>> uploads;
        for (const struServerRequest& r : m_primary.Requests())
            if (r.nCommand == COMMAND_ELEMENTVALUE_DATA)
                uploads.push_back(r.vecFields);
        return uploads;
    }
    void QueueReadings(int nTenths, int nCount) {
        struSimEnvReading reading;
        reading.temperatureTenths = nTenths;
        reading.humidity = 45;
        reading.airQuality = 400;
        for (int i = 0; i < nCount; ++i) {
            reading.reportNo = static_cast<uint32_t>(i + 1);
            World()->sim.QueueInput(World()->nSensor, CSimEnvSensor::MakeReport(reading));
        }
    }

    CSimUsbList m_usb;
    CMainFrame* m_pFrame = nullptr;
    CInstalledContentCopy m_content;
    CTestServerData m_data;
    CTestServer m_primary{&m_data};
    CTestServer m_backup{&m_data};
    CFakeHost m_host;
    CFakeTables m_tables;
    std::unique_ptr<CCommunication> m_pComm;
};

TEST_F(WatchEndToEndTest, APluggedSensorsValueReachesPageDatabaseAndServerAndExpiresWhenUnplugged) {
    m_pHealth->StartWork();
    // The monitor page set the load state through "share"; the watch thread
    // then registered the main window, found no sensor and listed the elements.
    ASSERT_EQ(g_Config.GetLoadPageState(L"healthElement"), 1);
    ASSERT_TRUE(
        WaitFor([this] { return MonitorShowed(L"devTemperature", INT_MIN, SOURCE_STATUS_ABSENT); }, 20000));
    EXPECT_EQ(m_usb.m_hRegistered.load(), m_pFrame->m_hWnd);
    EXPECT_EQ(World()->pBinder->ReadModuleValue(L"devTemperature", '1', nullptr, nullptr), -1);

    // Plugged in: the source switches on and the module loads from "interface".
    World()->sim.Plug(World()->nSensor);
    m_usb.m_bPlugged = true;
    CSimEnvSensor::EchoCommands(World()->sim, World()->nSensor);
    QueueReadings(235, 8);
    SendDeviceChange(true);
    HealthElementSourceTypePtr pSource = m_pSourceTypes->FindBySourceNo(kSourceNo);
    ASSERT_TRUE(pSource);
    EXPECT_EQ(pSource->sourceStatus.load(), SOURCE_STATUS_PRESENT);
    ASSERT_TRUE(WaitFor([&] { return pSource->module.load() != nullptr; }, 20000));
    EXPECT_NE(pSource->module.load()->path.find(L"interface\\halvair.dll"), std::wstring::npos);
    ASSERT_TRUE(WaitFor([this] { return m_pHealth->GetDevDataThreadCount() == 0; }));

    // The watch thread reads the sensor: the page shows it, and after the
    // change period the element row, a history row and the server hold it.
    ASSERT_TRUE(WaitAsTimePasses(
        [this] { return MonitorShowed(L"devTemperature", 23, SOURCE_STATUS_PRESENT); }, 30000));
    ASSERT_TRUE(WaitAsTimePasses(
        [this] { return DbInt(L"select count(*) from tHealthElementDataList where valueNo=23;") >= 1; },
        30000));
    EXPECT_EQ(DbInt(L"select valueNo from tHealthElement where healthElementID='devTemperature';"), 23);
    EXPECT_EQ(DbText(L"select value from tHealthElement where healthElementID='devTemperature';"), L"23");
    EXPECT_EQ(DbText(L"select sourceName from tHealthElementDataList where valueNo=23;"), L"环境传感器");
    // The floating bar's surroundings panel heard of the room value and shows it.
    CPopWin* pSurround = g_pFloatBarWin ? g_pFloatBarWin->m_pSurroundWin : nullptr;
    ASSERT_NE(pSurround, nullptr);
    std::wstring room;
    EXPECT_TRUE(WaitFor([&] {
        CWindowThreadCall::Run(
            m_pFrame->m_hWnd,
            [&] { room = SciterGetElementText(SciterSelectElement(pSurround->GetRoot(), L"#userenv_room")); },
            5000);
        return room.find(L"温度 23") != std::wstring::npos;
    }))
        << "panel shows: " << room.size();
    ASSERT_TRUE(m_primary.WaitForRequests(1, 20000));
    ASSERT_TRUE(WaitFor([this] { return !Uploads().empty(); }, 20000));
    std::vector<std::string> upload = Uploads().front();
    ASSERT_GE(upload.size(), 4u);
    EXPECT_EQ(upload[1], "devTemperature");
    EXPECT_EQ(upload[2], "23");
    EXPECT_EQ(upload[3], "23");

    // Unplugged: the source switches off, and after the validity period the
    // value becomes -29999, recorded the same way.
    World()->sim.Unplug(World()->nSensor);
    m_usb.m_bPlugged = false;
    SendDeviceChange(false);
    EXPECT_EQ(pSource->sourceStatus.load(), SOURCE_STATUS_ABSENT);
    EXPECT_EQ(m_pHealth->GetDevDataThreadCount(), 0);
    ASSERT_TRUE(WaitFor([this] { return MonitorShowed(L"devTemperature", INT_MIN, SOURCE_STATUS_ABSENT); }));
    // Both columns in one read: the server's stored-value reply may write the
    // row between two reads.
    ASSERT_TRUE(WaitAsTimePasses(
        [this] {
            return DbText(L"select valueNo||'/'||value from tHealthElement where "
                          L"healthElementID='devTemperature';") == L"-29999/-29999";
        },
        60000));
    EXPECT_GE(DbInt(L"select count(*) from tHealthElementDataList where valueNo=-29999;"), 1);
    ASSERT_TRUE(WaitFor(
        [this] {
            for (const auto& u : Uploads())
                if (u.size() > 2 && u[1] == "devTemperature" && u[2] == "-29999")
                    return true;
            return false;
        },
        20000));
    EXPECT_TRUE(MonitorShowed(L"devTemperature", NODATA_VALUE, SOURCE_STATUS_ABSENT));
}

TEST_F(WatchEndToEndTest, HealthResourcesFromThePageScript) {
    struct Case {
        const char* szMethod;
        CScriptValue args;
        bool bOk;
        std::wstring strResult; // ToString of the result, or a part of the error text
    };
    auto Args = [](std::initializer_list<CScriptValue> items) {
        CScriptValue a = CScriptValue::MakeArray();
        for (const CScriptValue& v : items)
            a.Append(v);
        return a;
    };
    CScriptValue valueItem = CScriptValue::MakeMap();
    valueItem.SetItem(L"healthElementID", L"devTemperature");
    valueItem.SetItem(L"valueNo", 212);
    valueItem.SetItem(L"value", L"21.2");
    CScriptValue valueList = Args({Args({valueItem})});
    std::vector<Case> cases = {
        {"GetHealthElementValueNo", Args({L"devTemperature"}), true, L"-29999"},
        {"GetHealthElementValueNo", Args({L"nowhere"}), true, L"-29999"},
        {"GetHealthElementValueNo", Args({5}), false, L"argument 1"},
        {"GetHealthElementValue", Args({}), false, L"argument 1"},
        {"GetElementValueByValueNo", Args({L"devTemperature", 253}), true, L"253"},
        {"GetElementValueByValueNo", Args({L"roomNote", 215}), true, L"21.5 °C"},
        {"GetElementValueByValueNo", Args({L"nowhere", 253}), true, L""},
        {"GetElementValueByValueNo", Args({L"devTemperature", L"x"}), false, L"argument 2"},
        {"UpdateElementValue", valueList, true, L"0"},
        {"GetHealthElementValue", Args({L"devTemperature"}), true, L"21.2"},
        {"UpdateElementValue", Args({L"no list"}), false, L"argument 1"},
        {"SetHealthElementValue", Args({5}), false, L"argument 1"},
        {"getValue", Args({L"devTemperature"}), true, L""},
        {"startWork", Args({L"roomNote"}), true, L"-1"},
        {"GenBmiGraphData", valueList, true,
         L"<halvora caption=\"体重指数\" sex=\"0\" weight=\"4.5\" height=\"165\"/>\n"},
        {"GenHealthElementGraphData", valueList, false, L"argument 2"},
        {"ReadHealthElementType", Args({L"30"}), false, L"argument 1"},
    };
    for (const Case& c : cases) {
        CScriptValue result = PageTry(c.szMethod, c.args);
        EXPECT_EQ(result.GetItem(L"ok").GetBool(), c.bOk) << c.szMethod << " " << result.ToString();
        std::wstring strResult = result.GetItem(L"result").ToString();
        if (c.bOk) {
            EXPECT_EQ(strResult, c.strResult) << c.szMethod;
        } else {
            EXPECT_NE(strResult.find(c.strResult), std::wstring::npos) << c.szMethod << " " << strResult;
        }
    }

    // The element table in load order, and one element by id.
    CScriptValue noID = CScriptValue::MakeArray();
    noID.Append(CScriptValue(L""));
    CScriptValue all = PageTry("ReadHealthElement", noID);
    CScriptValue list = all.GetItem(L"result");
    ASSERT_EQ(list.Length(), 2) << all.ToString();
    EXPECT_EQ(list.GetItem(0).GetItem(L"healthElementID").GetString(), L"devTemperature");
    EXPECT_EQ(list.GetItem(1).GetItem(L"valueTransFunc").GetString(), L"FormatTenthsCelsius");
    EXPECT_FALSE(list.GetItem(0).HasKey(L"valueValidity"));
}

// The watch thread waits for the monitor page's "healthElement" mark before
// its start-up (device check, first page list); a second start changes
// nothing.
TEST_F(WatchEndToEndTest, WatchWaitsForTheMonitorPageAndStartsOnce) {
    g_Config.SetLoadPageState(L"healthElement", 0);
    EXPECT_EQ(1, m_pHealth->StartWork());
    EXPECT_EQ(1, m_pHealth->StartWork());
    EXPECT_FALSE(WaitFor([this] { return m_pHealth->IsWatchRunning() == 1; }, 300)) << "ran before the page";
    EXPECT_EQ(nullptr, m_usb.m_hRegistered.load()) << "no start-up before the page";
    g_Config.SetLoadPageState(L"healthElement", 1);
    ASSERT_TRUE(WaitFor([this] { return m_pHealth->IsWatchRunning() == 1; }));
    EXPECT_EQ(m_pFrame->m_hWnd, m_usb.m_hRegistered.load());
    EXPECT_TRUE(
        WaitFor([this] { return MonitorShowed(L"devTemperature", INT_MIN, SOURCE_STATUS_ABSENT); }, 20000));
}

} // namespace
