// The element store: loading, lookups, the value formatting and the
// element-list queue.
#include "tests/common/WaitFor.h"
#include "tests/health/HealthFixture.h"

#include <atomic>
#include <thread>

namespace {

using HealthStoreTest = HealthTest;

TEST_F(HealthStoreTest, LoadsActiveRowsInBothOrders) {
    AddElementRow(L"zeta", 1, 1, 0, L"dispNo=2");
    AddElementRow(L"alpha", 3, 1, 0, L"dispNo=1");
    AddElementRow(L"mid", 1, 1, 0, L"dispNo=1");
    AddElementRow(L"off", 1, 1, 0, L"status='0'");
    EXPECT_EQ(m_pHealth->ReadHealthElementFromDB(), 3);
    std::vector<std::wstring> byId, byLoad;
    for (const auto& p : m_pHealth->GetHealthElementList())
        byId.push_back(p->healthElementID);
    for (const auto& p : m_pHealth->GetHealthElementOrderList())
        byLoad.push_back(p->healthElementID);
    EXPECT_EQ(byId, (std::vector<std::wstring>{L"alpha", L"mid", L"zeta"}));
    EXPECT_EQ(byLoad, (std::vector<std::wstring>{L"mid", L"zeta", L"alpha"})) << "type, then dispNo";
    EXPECT_FALSE(m_pHealth->FindHealthElement(L"off"));
    EXPECT_FALSE(m_pHealth->FindHealthElement(L"ALPHA")) << "ids are compared exactly";
}

TEST_F(HealthStoreTest, NullColumnsAndRunTimeFields) {
    Exec(L"insert into tHealthElement (healthElementID, status) values ('bare', '1');");
    m_clock->Advance(5000);
    EXPECT_EQ(m_pHealth->ReadHealthElementFromDB(), 1);
    struHealthElementW e;
    ASSERT_TRUE(m_pHealth->GetHealthElementCopy(L"bare", e));
    EXPECT_EQ(e.userNo, 0);
    EXPECT_EQ(e.valueNo, 0);
    EXPECT_EQ(e.decLen, 0);
    EXPECT_EQ(e.value, L"");
    EXPECT_EQ(e.note, L"");
    EXPECT_EQ(e.sourceStatus, 1);
    EXPECT_EQ(e.lastRecordTick, m_clock->Tick64());
    EXPECT_EQ(e.lastDispTick, m_clock->Tick64());
}

TEST_F(HealthStoreTest, RepeatedIdKeepsTheFirstRowInBothMaps) {
    // A table made outside the program may repeat an id.
    Exec(L"create table t2 as select * from tHealthElement; drop table tHealthElement;"
         L"alter table t2 rename to tHealthElement;");
    AddElementRow(L"dup", 1, 1, 0, L"dispNo=1");
    Exec(L"insert into tHealthElement (healthElementID,healthElementName,healthElementType,dispNo,status) "
         L"values ('dup','second',1,2,'1');");
    EXPECT_EQ(m_pHealth->ReadHealthElementFromDB(), 1);
    auto order = m_pHealth->GetHealthElementOrderList();
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0], m_pHealth->FindHealthElement(L"dup"));
    EXPECT_EQ(order[0]->healthElementName, L"name of dup");
}

TEST_F(HealthStoreTest, LookupsOfAMissingIdAndTheVersion) {
    AddElementRow(L"devTemperature", 30, 7, 1, L"valueNo=253, value='25.3'");
    EXPECT_EQ(m_pHealth->ReadMaxRecNoFromDB(), 0);
    Exec(L"update tDictHealthElementOpList set recNo=41;");
    m_pHealth->ReadHealthElementFromDB();
    EXPECT_EQ(m_pHealth->ReadMaxRecNoFromDB(), 41);
    EXPECT_EQ(m_pHealth->GetHealthElementValueNo(L"devTemperature"), 253);
    EXPECT_EQ(m_pHealth->GetHealthElementValue(L"devTemperature"), L"25.3");
    EXPECT_EQ(m_pHealth->GetElementSourceNo(L"devTemperature"), 7);
    EXPECT_EQ(m_pHealth->GetHealthElementValueNo(L"nothing"), NODATA_VALUE);
    EXPECT_EQ(m_pHealth->GetHealthElementValue(L"nothing"), L"");
    EXPECT_EQ(m_pHealth->GetElementSourceNo(L"nothing"), -1);
    Exec(L"delete from tDictHealthElementOpList;");
    EXPECT_EQ(m_pHealth->ReadMaxRecNoFromDB(), 0);
}

TEST_F(HealthStoreTest, DatabaseErrorAndEmptyTable) {
    EXPECT_EQ(m_pHealth->ReadHealthElementFromDB(), 0);
    Exec(L"drop table tHealthElement;");
    EXPECT_EQ(m_pHealth->ReadHealthElementFromDB(), -1);
}

TEST_F(HealthStoreTest, RemovedRecordStaysAliveForItsHolder) {
    AddElementRow(L"devTemperature", 30, 7, 1);
    m_pHealth->ReadHealthElementFromDB();
    HealthElementPtr p = m_pHealth->FindHealthElement(L"devTemperature");
    EXPECT_TRUE(m_pHealth->RemoveHealthElement(L"devTemperature"));
    EXPECT_FALSE(m_pHealth->FindHealthElement(L"devTemperature"));
    EXPECT_TRUE(m_pHealth->GetHealthElementOrderList().empty());
    EXPECT_EQ(p->healthElementID, L"devTemperature");
}

TEST(HealthFormat, ValueNoToText) {
    struct {
        int decLen, valueNo;
        const wchar_t* text;
    } cases[] = {
        {1, 253, L"25.3"},
        {0, 253, L"253"},
        {2, 253, L"2.53"},
        {1, NODATA_VALUE, L"-2999.9"},
        {-1, 253, L"253"},
        {3, -5, L"-0.005"},
        {2, 2147483647, L"21474836.47"}, // a float would show 21474836.00
        {9, 2147483647, L"2.147483647"},
        {12, 1500000000, L"1.500000000"}, // decimals bounded to 9
        {0, -2147483647 - 1, L"-2147483648"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CHealthResources::FormatValueNoText(c.decLen, c.valueNo), c.text)
            << c.decLen << " " << c.valueNo;
}

class CTransLink : public CRecordingLink {
public:
    bool CallValueTransFunc(const std::wstring& strFunc, int nValueNo, std::wstring& strText) override {
        if (strFunc != L"toSex")
            return false;
        strText = nValueNo == 1 ? L"男" : L"女";
        return true;
    }
};

TEST_F(HealthStoreTest, FormatUsesThePageFunctionOnlyWhenItAnswers) {
    CTransLink link;
    SetHealthLink(&link);
    AddElementRow(L"sex", 10, 1, 0, L"valueTransFunc='toSex'");
    AddElementRow(L"odd", 10, 1, 1, L"valueTransFunc='missing'");
    m_pHealth->ReadHealthElementFromDB();
    EXPECT_EQ(m_pHealth->FormatValueNo(m_pHealth->FindHealthElement(L"sex"), 1), L"男");
    EXPECT_EQ(m_pHealth->FormatValueNo(m_pHealth->FindHealthElement(L"odd"), 12), L"1.2")
        << "falls back to numbers";
    EXPECT_EQ(m_pHealth->FormatValueNo(nullptr, 12), L"");
}

TEST_F(HealthStoreTest, ElementListQueuePushAndPop) {
    AddSourceTypeRow(7, L"环境传感器", L"3", 1, 2);
    AddElementRow(L"devTemperature", 30, 7, 1, L"valueNo=253, value='25.3'");
    AddElementRow(L"devHumidity", 30, 7, 0, L"valueNo=40, value='40'");
    AddElementRow(L"orphan", 30, 99, 0);
    LoadAll();
    EXPECT_TRUE(m_pHealth->PopElementList().IsUndefined()) << "empty queue";

    EXPECT_EQ(m_pHealth->RefashElement(L"devTemperature"), 0);
    EXPECT_EQ(m_pHealth->RefashElement(L"devHumidity"), 0);
    EXPECT_EQ(m_pHealth->RefashElement(L"orphan"), -1) << "its source type is missing";
    EXPECT_EQ(m_pHealth->RefashElement(L"nothing"), -1);
    EXPECT_EQ(m_link.ElementListPosts(), 2);

    CScriptValue list = m_pHealth->PopElementList();
    ASSERT_EQ(list.Length(), 1);
    CScriptValue expected = CScriptValue::MakeMap();
    expected.SetItem(L"healthElementID", L"devTemperature");
    expected.SetItem(L"healthElementName", L"name of devTemperature");
    expected.SetItem(L"value", L"25.3");
    expected.SetItem(L"valueNo", 253);
    expected.SetItem(L"unitName", L"u");
    expected.SetItem(L"decLen", 1);
    expected.SetItem(L"valueTransFunc", L"");
    expected.SetItem(L"elementManageFunc", L"");
    expected.SetItem(L"changeCycle", 60);
    expected.SetItem(L"sourceNo", 7);
    expected.SetItem(L"sourceName", L"环境传感器");
    expected.SetItem(L"sourceStatus", static_cast<int>(SOURCE_STATUS_ABSENT));
    EXPECT_EQ(list.GetItem(0), expected) << list.GetItem(0).ToString().c_str();
    list = m_pHealth->PopElementList();
    EXPECT_EQ(list.GetItem(0).GetItem(L"healthElementID").GetString(), L"devHumidity");
    EXPECT_TRUE(m_pHealth->PopElementList().IsUndefined());
}

TEST_F(HealthStoreTest, ListWhosePostFailsIsTakenBack) {
    AddSourceTypeRow(7, L"s", L"1", 1, 2);
    AddElementRow(L"devTemperature", 30, 7, 1);
    LoadAll();
    m_link.m_bPostOk = false;
    EXPECT_EQ(m_pHealth->RefashElement(L"devTemperature"), 0);
    EXPECT_EQ(m_pHealth->GetElementListQueueSize(), 0u);
    m_link.m_bPostOk = true;
    EXPECT_EQ(m_pHealth->RefashElement(L"devTemperature"), 0);
    EXPECT_EQ(m_pHealth->GetElementListQueueSize(), 1u);
}

TEST_F(HealthStoreTest, QueueKeepsEveryListUnderConcurrentPushes) {
    AddSourceTypeRow(7, L"s", L"1", 1, 2);
    AddElementRow(L"devTemperature", 30, 7, 1);
    LoadAll();
    const int kThreads = 4, kPushes = 250;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this] {
            for (int i = 0; i < kPushes; ++i)
                m_pHealth->RefashElement(L"devTemperature");
        });
    int nPopped = 0;
    bool bAll = WaitFor([&] {
        while (!m_pHealth->PopElementList().IsUndefined())
            ++nPopped;
        return nPopped == kThreads * kPushes;
    });
    for (auto& t : threads)
        t.join();
    EXPECT_TRUE(bAll) << nPopped;
    EXPECT_TRUE(m_pHealth->PopElementList().IsUndefined());
    EXPECT_EQ(m_link.ElementListPosts(), kThreads * kPushes);
}

// A push whose post fails while another thread pushes, posts and pops: each
// pop meets the list of its own post, and the failed one is taken back, so
// no later pop delivers a stale list.
class CFailingFirstPostLink : public CRecordingLink {
public:
    bool PostElementListData() override {
        if (m_nPosts++ > 0)
            return true;
        // The other thread's whole push and pop, while this post is under way.
        std::thread other([this] {
            m_pHealth->RefashElement(L"devHumidity");
            m_other = m_pHealth->PopElementList();
            m_bOtherDone = true;
        });
        WaitFor([this] { return m_bOtherDone.load(); }, 300);
        other.detach();
        return false;
    }
    CHealthResources* m_pHealth = nullptr;
    std::atomic<int> m_nPosts{0};
    std::atomic<bool> m_bOtherDone{false};
    CScriptValue m_other;
};

TEST_F(HealthStoreTest, FailedPostTakesBackOnlyItsOwnList) {
    AddSourceTypeRow(7, L"s", L"1", 1, 2);
    AddElementRow(L"devTemperature", 30, 7, 1);
    AddElementRow(L"devHumidity", 30, 7, 0);
    LoadAll();
    CFailingFirstPostLink link;
    link.m_pHealth = m_pHealth.get();
    SetHealthLink(&link);
    m_pHealth->RefashElement(L"devTemperature");
    ASSERT_TRUE(WaitFor([&] { return link.m_bOtherDone.load(); }));
    SetHealthLink(&m_link);
    EXPECT_EQ(link.m_other.GetItem(0).GetItem(L"healthElementID").GetString(), L"devHumidity");
    EXPECT_EQ(m_pHealth->GetElementListQueueSize(), 0u);
    // The next push and pop meet each other.
    m_pHealth->RefashElement(L"devTemperature");
    EXPECT_EQ(m_pHealth->PopElementList().GetItem(0).GetItem(L"healthElementID").GetString(),
              L"devTemperature");
}

} // namespace
