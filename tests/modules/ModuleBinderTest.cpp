// The binding of device modules by the health engine: the binder's result
// codes, what a failed load leaves behind, the module file names it refuses,
// the element attributes it applies, and the calls it wraps, against stand-in
// modules built without one export each.
#include "health/ModuleBinder.h"
#include "core/MyDatabase.h"
#include "health/UsbDeviceList.h"
#include "tests/common/ProgramLog.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WaitFor.h"
#include "tests/health/HealthFixture.h"

#include <algorithm>
#include <atomic>
#include <thread>

extern "C" typedef int (*PFN_FakeInitCount)(void);

namespace {

std::wstring FakeRoot() {
    return WindowsPathOf(HALVORA_FAKE_MODULE_ROOT);
}
std::wstring FakePath(const std::wstring& strName) {
    return FakeRoot() + L"\\interface\\" + strName;
}

HealthElementSourceTypePtr SourceType(int nSourceNo, const std::wstring& strInterface) {
    auto pSourceType = std::make_shared<struHealthElementSourceTypeW>();
    pSourceType->sourceNo = nSourceNo;
    pSourceType->sourceType = L"3";
    pSourceType->interfaceName = strInterface;
    pSourceType->sourceStatus = SOURCE_STATUS_ABSENT;
    return pSourceType;
}

TEST(ModuleBinderCodes, TheFirstMissingExportDecidesTheCode) {
    struct {
        const wchar_t* pszFile;
        int nCode;
    } cases[] = {
        {L"modfake_none.dll", 0},
        {L"modfake_InitModule.dll", -101},
        {L"modfake_StartWork.dll", -102},
        {L"modfake_StopWork.dll", -103},
        {L"modfake_GetModuleState.dll", -105},
        {L"modfake_GetElementAttribute.dll", -106},
        {L"modfake_ReadModuleData.dll", -107},
        {L"modfake_ReadModuleHisData.dll", -108},
        {L"modfake_CloseModule.dll", -109},
    };
    for (const auto& c : cases) {
        struModuleDll module;
        module.hModule = LoadLibraryW(FakePath(c.pszFile).c_str());
        ASSERT_NE(nullptr, module.hModule) << c.pszFile;
        EXPECT_EQ(c.nCode, CModuleBinder::BindModuleFunc(&module)) << c.pszFile;
        FreeLibrary(module.hModule);
    }
}

TEST(ModuleBinderCodes, ModuleFileNamesMustBeBareDllNames) {
    struct {
        const wchar_t* pszName;
        bool bAccepted;
    } cases[] = {
        {L"halvmix.dll", true},
        {L"HALVAIR.DLL", true},
        {L"halv step.Dll", true},
        {L"", false},
        {L".dll", false},
        {L"halvmix.exe", false},
        {L"halvmix.dll.exe", false},
        {L"..\\halvmix.dll", false},
        {L"../halvmix.dll", false},
        {L"sub\\halvmix.dll", false},
        {L"sub/halvmix.dll", false},
        {L"C:halvmix.dll", false},
        {L"C:\\x\\halvmix.dll", false},
        {L"\\\\server\\m.dll", false},
        {L"a..dll", false},
        {L"halv\x01mix.dll", false},
        {L"halv*.dll", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.bAccepted, CModuleBinder::IsModuleFileName(c.pszName)) << c.pszName;
}

class ModuleBinderTest : public HealthTest {
protected:
    void SetUp() override {
        HealthTest::SetUp();
        // The catalogues read through the database layer; one for the whole run.
        if (!g_pMyDatabase) {
            static CMyDatabase* s_pDatabase = [] {
                auto* p = new CMyDatabase();
                p->Init();
                return p;
            }();
            g_pMyDatabase = s_pDatabase;
        }
        AddSourceTypeRow(7, L"fake device", L"3", 0x1111, 0x2222);
        Exec(L"update tHealthElementSourceType set interfaceName='modfake_none.dll' where sourceNo=7;");
        for (const wchar_t* pszID : {L"fakeSteps", L"fakeNoDisplay", L"fakeNoRecord", L"fakeOddState",
                                     L"fakeAttrFails", L"fakeOnlyFirst"})
            AddElementRow(pszID, 1, 7, 0);
        AddElementRow(L"otherSource", 1, 8, 0);
        AddElementRow(std::wstring(50, L'x'), 1, 7, 0);
        LoadAll();
    }
    HealthElementSourceTypePtr Seven() { return m_pSourceTypes->FindBySourceNo(7); }
    int InitCount() {
        HMODULE h = GetModuleHandleW(FakePath(L"modfake_none.dll").c_str());
        auto pfn =
            reinterpret_cast<PFN_FakeInitCount>(reinterpret_cast<void*>(GetProcAddress(h, "FakeInitCount")));
        return pfn ? pfn() : -1;
    }
    struHealthElementW Element(const std::wstring& strID) {
        struHealthElementW copy;
        EXPECT_TRUE(m_pHealth->GetHealthElementCopy(strID, copy)) << strID.size();
        return copy;
    }

    CModuleBinder m_binder{FakeRoot()};
};

TEST_F(ModuleBinderTest, BindsOnceAppliesTheAttributesAndInitialisesTheModule) {
    ASSERT_NE(nullptr, Seven());
    EXPECT_EQ(-1, m_binder.GetModuleValue(L"fakeSteps", nullptr)); // no module yet
    int nInitsBefore = std::max(InitCount(), 0); // the library may stay loaded from an earlier test
    ASSERT_EQ(0, m_binder.InitModuleInterface(Seven()));
    struModuleDll* pModule = Seven()->module.load();
    ASSERT_NE(nullptr, pModule);
    EXPECT_EQ(FakePath(L"modfake_none.dll"), pModule->path);
    EXPECT_EQ(nInitsBefore + 1, InitCount());
    struct {
        const wchar_t* pszID;
        int nReDispCycle;
        int nChangeCycle;
    } cases[] = {
        {L"fakeSteps", 5, 60},    {L"fakeNoDisplay", -1, 60}, {L"fakeNoRecord", 5, -1},
        {L"fakeOddState", 5, 60}, {L"fakeAttrFails", 5, 60},  {L"fakeOnlyFirst", 5, 60},
        {L"otherSource", 5, 60},
    };
    for (const auto& c : cases) {
        struHealthElementW element = Element(c.pszID);
        EXPECT_EQ(c.nReDispCycle, element.reDispCycle) << c.pszID;
        EXPECT_EQ(c.nChangeCycle, element.changeCycle) << c.pszID;
    }
    // An attribute 1 other than 1 applied the source's presence (absent) again.
    EXPECT_EQ(SOURCE_STATUS_ABSENT, Element(L"fakeSteps").sourceStatus);
    EXPECT_EQ(1, Element(L"otherSource").sourceStatus);

    EXPECT_EQ(0, m_binder.InitModuleInterface(Seven()));
    EXPECT_EQ(pModule, Seven()->module.load());
    // Another source type naming the same file shares the loaded module.
    HealthElementSourceTypePtr pTwin = SourceType(9, L"MODFAKE_NONE.DLL");
    EXPECT_EQ(0, m_binder.InitModuleInterface(pTwin));
    EXPECT_EQ(pModule, pTwin->module.load());
    EXPECT_EQ(nInitsBefore + 1, InitCount());
}

TEST_F(ModuleBinderTest, ThreadsBindingAtOnceLoadAndInitialiseTheModuleOnce) {
    int nInitsBefore = std::max(InitCount(), 0);
    HealthElementSourceTypePtr pSourceType = Seven();
    std::vector<std::thread> threads;
    std::atomic<int> nFailures{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            if (m_binder.InitModuleInterface(pSourceType) != 0)
                ++nFailures;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, nFailures.load());
    EXPECT_EQ(nInitsBefore + 1, InitCount());
    EXPECT_NE(nullptr, pSourceType->module.load());
}

TEST_F(ModuleBinderTest, WrapsTheModuleCalls) {
    ASSERT_EQ(0, m_binder.InitModuleInterface(Seven()));
    std::wstring strValue, strTime;
    EXPECT_EQ(0, m_binder.GetModuleValue(L"fakeSteps", &strValue));
    EXPECT_EQ(L"1009", strValue); // mode '1', id of 9 characters
    EXPECT_EQ(0, m_binder.ReadModuleValue(L"fakeNoRecord", '2', &strValue, &strTime));
    EXPECT_EQ(L"2012", strValue);
    EXPECT_EQ(L"2012-03-05 09:30:00.000", strTime);
    EXPECT_EQ(-1, m_binder.ReadModuleValue(L"fakeSteps", '3', &strValue, &strTime));
    EXPECT_EQ(5, m_binder.StartModuleWork(L"fakeSteps"));
    EXPECT_EQ(6, m_binder.StopModuleWork(L"fakeSteps"));
    std::wstring strHistory;
    EXPECT_EQ(2, m_binder.ReadModuleHistory(L"fakeSteps", L"", &strHistory));
    EXPECT_EQ(L"2012-03-04|0|2012-03-04|`2012-03-05|9|2012-03-05|`", strHistory);
    // Elements without a module, unknown ones, and an id too long for the request.
    for (const std::wstring& strID :
         {std::wstring(L"otherSource"), std::wstring(L"noSuchElement"), std::wstring(50, L'x')}) {
        EXPECT_EQ(-1, m_binder.GetModuleValue(strID, &strValue)) << strID.size();
        EXPECT_EQ(-1, m_binder.StartModuleWork(strID)) << strID.size();
        EXPECT_EQ(-1, m_binder.StopModuleWork(strID)) << strID.size();
        EXPECT_EQ(-1, m_binder.ReadModuleHistory(strID, L"", &strHistory)) << strID.size();
    }
}

TEST_F(ModuleBinderTest, AModuleWithoutAnExportIsUnloadedAndLogged) {
    HealthElementSourceTypePtr pSourceType = SourceType(11, L"modfake_ReadModuleHisData.dll");
    EXPECT_EQ(-1, m_binder.InitModuleInterface(pSourceType));
    EXPECT_EQ(nullptr, pSourceType->module.load());
    std::wstring strPath = FakePath(L"modfake_ReadModuleHisData.dll");
    EXPECT_EQ(nullptr, GetModuleHandleW(strPath.c_str()));
    EXPECT_TRUE(WaitForLog(L"加载func[" + strPath + L"]:[-108]失败"));
    // The next trigger tries again, and fails the same way.
    EXPECT_EQ(-1, m_binder.InitModuleInterface(pSourceType));
}

TEST_F(ModuleBinderTest, MissingOrRefusedFilesLoadNothing) {
    HealthElementSourceTypePtr pMissing = SourceType(12, L"modfake_absent.dll");
    EXPECT_EQ(-1, m_binder.InitModuleInterface(pMissing));
    EXPECT_TRUE(WaitForLog(L"加载dll[" + FakePath(L"modfake_absent.dll") + L"]失败"));
    // Names that would reach a loadable module outside "interface" are refused before loading.
    for (const wchar_t* pszName :
         {L"..\\..\\..\\dist\\interface\\halvstep.dll", L"../interface/modfake_none.dll",
          L"Z:modfake_none.dll", L"modfake_none.dll.exe"}) {
        HealthElementSourceTypePtr pRefused = SourceType(13, pszName);
        EXPECT_EQ(-1, m_binder.InitModuleInterface(pRefused)) << pszName;
        EXPECT_EQ(nullptr, pRefused->module.load());
        EXPECT_TRUE(WaitForLog(L"拒绝加载dll[" + std::wstring(pszName) + L"]")) << pszName;
    }
    EXPECT_EQ(-1, m_binder.InitModuleInterface(nullptr));
}

// A device already plugged in when the watch thread starts: the start-up
// check marks its source present and loads its module.
TEST_F(ModuleBinderTest, StartUpCheckLoadsTheModuleOfAPresentDevice) {
    CFixedUsbList usb;
    usb.m_vecDevices = {{L"HidUsb", L"USB\\VID_1111&PID_2222&REV_0100"}};
    SetUsbDeviceList(&usb);
    CModuleBinder* pSaved = g_pModuleBinder;
    g_pModuleBinder = &m_binder;
    m_pSourceTypes->SetSourceTypeStatus(7, SOURCE_STATUS_ABSENT);
    EXPECT_EQ(0, m_pHealth->CheckDevSourceStatus());
    ASSERT_NE(nullptr, Seven()->module.load());
    EXPECT_EQ(FakePath(L"modfake_none.dll"), Seven()->module.load()->path);
    EXPECT_EQ(SOURCE_STATUS_PRESENT, Seven()->sourceStatus.load());
    EXPECT_EQ(SOURCE_STATUS_PRESENT, Element(L"fakeSteps").sourceStatus);
    g_pModuleBinder = pSaved;
    SetUsbDeviceList(nullptr);
}

// The history import of an arriving device: each record of an element of a
// known type becomes one history object; an element of an unknown type and
// an element without history add none, and nothing is posted without any.
TEST_F(ModuleBinderTest, ArrivalImportsTheHistoryOfElementsOfAKnownType) {
    CModuleBinder* pSaved = g_pModuleBinder;
    g_pModuleBinder = &m_binder;
    Exec(L"update tHealthElement set healthElementType=10 where healthElementID='fakeSteps';");
    m_pHealth->ClearHealthElement();
    m_pHealth->ReadHealthElementFromDB();
    ASSERT_TRUE(m_pHealth->DevChange(0x1111, 0x2222, true));
    ASSERT_TRUE(WaitFor([this] { return m_pHealth->GetDevDataThreadCount() == 0; }));
    ASSERT_EQ(1u, m_pHealth->GetDevHisDataQueueSize());
    CScriptValue list = m_pHealth->PopDevHisDataList();
    ASSERT_EQ(2, list.Length()) << "two records of fakeSteps; the elements of type 1 have no type";
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(L"fakeSteps", list.GetItem(i).GetItem(L"healthElementID").GetString());
        EXPECT_EQ(7, list.GetItem(i).GetItem(L"sourceNo").GetInt());
    }
    EXPECT_EQ(0, list.GetItem(0).GetItem(L"valueNo").GetInt()); // the from-date's length: none given
    EXPECT_EQ(L"2012-03-04", list.GetItem(0).GetItem(L"valueGeneratedTime").GetString());
    EXPECT_EQ(9, list.GetItem(1).GetItem(L"valueNo").GetInt()); // the id's length
    EXPECT_EQ(L"2012-03-05", list.GetItem(1).GetItem(L"valueGeneratedTime").GetString());

    Exec(L"update tHealthElement set healthElementType=1;");
    m_pHealth->ClearHealthElement();
    m_pHealth->ReadHealthElementFromDB();
    ASSERT_TRUE(m_pHealth->DevChange(0x1111, 0x2222, true));
    ASSERT_TRUE(WaitFor([this] { return m_pHealth->GetDevDataThreadCount() == 0; }));
    EXPECT_EQ(0u, m_pHealth->GetDevHisDataQueueSize()) << "no history: nothing posted";
    g_pModuleBinder = pSaved;
}

// One watch pass after another on virtual time: the display period shows the
// module's latest value without storing it, the record period stores its
// average; an element whose module call fails keeps what it had.
TEST_F(ModuleBinderTest, WatchPassesKeepTheDisplayAndRecordPeriodsApart) {
    CModuleBinder* pSaved = g_pModuleBinder;
    g_pModuleBinder = &m_binder;
    std::wstring strLong(50, L'x');
    Exec(L"update tHealthElement set healthElementType=10;");
    m_pHealth->ClearHealthElement();
    m_pHealth->ReadHealthElementFromDB();
    ASSERT_EQ(0, m_binder.InitModuleInterface(Seven()));
    m_pSourceTypes->SetSourceTypeStatus(7, SOURCE_STATUS_PRESENT);
    auto row = [this](const std::wstring& strID) {
        return QueryInt(L"select valueNo from tHealthElement where healthElementID='" + strID + L"'");
    };
    auto history = [this](const std::wstring& strID) {
        return QueryInt(L"select count(*) from tHealthElementDataList where healthElementID='" + strID +
                        L"'");
    };

    // The module's readings run on its reader: each pass is followed by the
    // wait for them.
    auto pass = [this] {
        m_pHealth->WatchOnce();
        ASSERT_TRUE(WaitFor([this] { return !m_pHealth->IsDeviceReadingUnderWay(); }));
    };
    m_clock->Advance(6000); // past the display period (5 s), within the record period (60 s)
    pass();
    EXPECT_EQ(1009, Element(L"fakeSteps").valueNo) << "the latest value is shown";
    EXPECT_EQ(-29999, row(L"fakeSteps")) << "and not stored";
    EXPECT_EQ(0, history(L"fakeSteps"));
    EXPECT_EQ(-29999, Element(L"fakeNoDisplay").valueNo) << "no display period";

    m_clock->Advance(55000); // past the record period
    pass();
    EXPECT_EQ(2009, row(L"fakeSteps")) << "the average is stored";
    EXPECT_EQ(1, history(L"fakeSteps"));
    EXPECT_EQ(-29999, row(L"fakeNoRecord")) << "no record period";
    EXPECT_EQ(1012, Element(L"fakeNoRecord").valueNo) << "but shown";
    // The module answers nothing for an id it does not know.
    EXPECT_EQ(-29999, Element(strLong).valueNo);
    EXPECT_EQ(-29999, row(strLong));
    EXPECT_EQ(0, history(strLong));
    g_pModuleBinder = pSaved;
}

} // namespace
