// Value recording: the element's row, the history row with its serial
// number, memory, the page lists, the posts and the upload, for single
// values and batches, and what a failure leaves behind.
#include "core/global.h"
#include "tests/common/ScriptValues.h"
#include "tests/common/WaitFor.h"
#include "tests/health/HealthFixture.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

namespace {

// A page's value item; the batch's optional keys only when given.
CScriptValue ValueItem(const std::wstring& strID, int nValueNo, int nRecord = 1,
                       const std::wstring& strTime = L"") {
    CScriptValue item = CScriptValue::MakeMap();
    item.SetItem(L"healthElementID", strID);
    item.SetItem(L"valueNo", nValueNo);
    item.SetItem(L"value", std::to_wstring(nValueNo));
    if (nRecord != 1)
        item.SetItem(L"recordDataList", nRecord);
    if (!strTime.empty())
        item.SetItem(L"valueGeneratedTime", strTime);
    return item;
}

CScriptValue SourceItem(const std::wstring& strID, int nSourceNo) {
    CScriptValue item = CScriptValue::MakeMap();
    item.SetItem(L"healthElementID", strID);
    item.SetItem(L"sourceNo", nSourceNo);
    return item;
}

class RecordTest : public HealthTest {
protected:
    void SetUp() override {
        HealthTest::SetUp();
        AddSourceTypeRow(1, L"本机", L"1", 0, 0, 1);
        AddSourceTypeRow(7, L"环境传感器", L"3", 0x1234, 0x5678, 2);
        AddElementRow(L"devTemperature", 30, 7, 1, L"syncFlag='1'");
        AddElementRow(L"devHumidity", 30, 7, 0);
        AddElementRow(L"computerUseSecond", 50, 1, 0, L"syncFlag='1'");
        AddElementRow(L"age", 10, 1, 0);
        AddElementRow(L"outTemperature", 40, 1, 1);
        AddElementRow(L"refreshed", 30, 1, 0, L"refreshFunc='RefreshMe', syncFlag='1'");
        AddElementRow(L"untyped", 99, 1, 0, L"syncFlag='1'");
        LoadAll();
        m_nSerial = NextSerial();
    }

    int NextSerial() { return QueryInt(L"select serialNo from tSerialNo where serialCode=5010"); }
    int HistoryRows(const std::wstring& strID) {
        return QueryInt(L"select count(*) from tHealthElementDataList where healthElementID='" + strID +
                        L"'");
    }
    std::wstring History(const std::wstring& strColumn, const std::wstring& strID) {
        return QueryText(L"select " + strColumn + L" from tHealthElementDataList where healthElementID='" +
                         strID + L"' order by recNo desc");
    }
    std::wstring Row(const std::wstring& strColumn, const std::wstring& strID) {
        return QueryText(L"select " + strColumn + L" from tHealthElement where healthElementID='" + strID +
                         L"'");
    }
    struHealthElementW Memory(const std::wstring& strID) {
        struHealthElementW e;
        EXPECT_TRUE(m_pHealth->GetHealthElementCopy(strID, e)) << strID.c_str();
        return e;
    }
    size_t Pushed() {
        size_t n = 0;
        while (!m_pHealth->PopElementList().IsUndefined())
            ++n;
        return n;
    }

    int m_nSerial = 0; // the serial counter's next number before the test
};

TEST_F(RecordTest, RecordedValueHasItsRowHistoryRowAndSerialNumber) {
    EXPECT_EQ(m_pHealth->SetHealthElementValueNo(L"devTemperature", 253, true, false), 0);
    EXPECT_EQ(Row(L"valueNo", L"devTemperature"), L"253");
    EXPECT_EQ(Row(L"value", L"devTemperature"), L"25.3");
    EXPECT_EQ(Row(L"syncNo", L"devTemperature"), L"1");
    EXPECT_EQ(Row(L"valueGeneratedTime", L"devTemperature"), L"2012-03-05 09:30:00.000");
    EXPECT_FALSE(Row(L"modifyTime", L"devTemperature").empty());

    ASSERT_EQ(HistoryRows(L"devTemperature"), 1);
    EXPECT_EQ(History(L"recNo", L"devTemperature"), std::to_wstring(m_nSerial));
    EXPECT_EQ(NextSerial(), m_nSerial + 1);
    struct {
        const wchar_t* column;
        const wchar_t* value;
    } cols[] = {
        {L"userNo", L"7"},
        {L"recDate", L"20120305"},
        {L"valueNo", L"253"},
        {L"lastValueNo", L"-29999"},
        {L"value", L"25.3"},
        {L"lastValue", L""},
        {L"unitName", L"u"},
        {L"healthElementName", L"name of devTemperature"},
        {L"healthElementType", L"30"},
        {L"healthElementTypeName", L"室内环境"},
        {L"sourceNo", L"7"},
        {L"sourceName", L"环境传感器"},
        {L"valueGeneratedTime", L"2012-03-05 09:30:00.000"},
        {L"lastRecNo", L"-1"},
        {L"lastOpCode", L"0"},
        {L"status", L"1"},
        {L"note", L"note of devTemperature"},
    };
    for (const auto& c : cols)
        EXPECT_EQ(History(c.column, L"devTemperature"), c.value) << c.column;

    struHealthElementW e = Memory(L"devTemperature");
    EXPECT_EQ(e.valueNo, 253);
    EXPECT_EQ(e.value, L"25.3");
    EXPECT_EQ(e.valueGeneratedTime, L"2012-03-05 09:30:00.000");
    auto uploads = m_link.Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].healthElementID, L"devTemperature");
    EXPECT_EQ(uploads[0].valueNo, 253);
    EXPECT_EQ(uploads[0].value, L"25.3");

    // The next value chains to this one.
    m_clock->Advance(1000);
    EXPECT_EQ(m_pHealth->SetHealthElementValueNo(L"devTemperature", 260, true, false), 0);
    EXPECT_EQ(History(L"lastValueNo", L"devTemperature"), L"253");
    EXPECT_EQ(History(L"lastValue", L"devTemperature"), L"25.3");
    EXPECT_EQ(History(L"recNo", L"devTemperature"), std::to_wstring(m_nSerial + 1));
}

TEST_F(RecordTest, ElementWithoutSyncIsStoredButNotUploaded) {
    EXPECT_EQ(m_pHealth->SetHealthElementValueNo(L"devHumidity", 40, true, false), 0);
    EXPECT_EQ(Row(L"valueNo", L"devHumidity"), L"40");
    EXPECT_EQ(Row(L"syncNo", L"devHumidity"), L"0");
    EXPECT_EQ(HistoryRows(L"devHumidity"), 1);
    EXPECT_TRUE(m_link.Uploads().empty());
}

TEST_F(RecordTest, ValueOfAnElementWithoutTypeOrSourceIsRefused) {
    HealthElementPtr p = m_pHealth->FindHealthElement(L"untyped");
    EXPECT_EQ(m_pHealth->RecordElementValueNo(p, 5, L"2012-03-05 09:30:00.000", true), -1);
    EXPECT_EQ(m_pHealth->RecordElementValueUpdate(m_pHealth->FindHealthElement(L"devHumidity"), 5, L"5", 42,
                                                  L"2012-03-05 09:30:00.000", true),
              -1)
        << "source 42 is not in the catalogue";
    EXPECT_EQ(m_pHealth->RecordElementValueNo(nullptr, 5, L"", true), -1);
    EXPECT_EQ(m_pHealth->SetHealthElementValueNo(L"untyped", 5, true, true), -1);
    EXPECT_EQ(Row(L"valueNo", L"untyped"), L"-29999");
    EXPECT_EQ(QueryInt(L"select count(*) from tHealthElementDataList"), 0);
    EXPECT_EQ(NextSerial(), m_nSerial) << "no number reserved";
    EXPECT_EQ(Memory(L"untyped").valueNo, NODATA_VALUE);
    EXPECT_TRUE(m_link.Uploads().empty());
    EXPECT_EQ(Pushed(), 0u);
}

TEST_F(RecordTest, ComputerUseGetsNoHistoryRowFromTheSinglePath) {
    EXPECT_EQ(m_pHealth->SetHealthElementValueNo(L"computerUseSecond", 3600, true, false), 0);
    EXPECT_EQ(Row(L"valueNo", L"computerUseSecond"), L"3600");
    EXPECT_EQ(HistoryRows(L"computerUseSecond"), 0);
    EXPECT_EQ(NextSerial(), m_nSerial);
    EXPECT_EQ(m_link.Uploads().size(), 1u);
}

TEST_F(RecordTest, ValueFromAnotherSourceNotesThePreviousOne) {
    EXPECT_EQ(m_pHealth->SetHealthElementValue(L"devTemperature", 300, L"30.0", 1, true, false), 0);
    EXPECT_EQ(History(L"note", L"devTemperature"), L"原sourceNo[7] note of devTemperature");
    EXPECT_EQ(History(L"sourceNo", L"devTemperature"), L"1");
    EXPECT_EQ(History(L"sourceName", L"devTemperature"), L"本机");
    EXPECT_EQ(Row(L"sourceNo", L"devTemperature"), L"1");
    EXPECT_EQ(Memory(L"devTemperature").sourceNo, 1);
    EXPECT_EQ(Memory(L"devTemperature").value, L"30.0");
    // A source of 0 or less means the element's own.
    EXPECT_EQ(m_pHealth->SetHealthElementValue(L"devTemperature", 310, L"31.0", 0, true, false), 0);
    EXPECT_EQ(History(L"note", L"devTemperature"), L"note of devTemperature");
    EXPECT_EQ(History(L"sourceNo", L"devTemperature"), L"1");
}

TEST_F(RecordTest, LongNoteIsCutTo259Characters) {
    Exec(L"update tHealthElement set note='" + std::wstring(300, L'n') +
         L"' where healthElementID='devHumidity';");
    LoadAll();
    EXPECT_EQ(m_pHealth->SetHealthElementValue(L"devHumidity", 1, L"1", 1, true, false), 0);
    EXPECT_EQ(History(L"note", L"devHumidity").size(), 259u);
}

TEST_F(RecordTest, FailureInTheMiddleLeavesNeitherRowAndMemoryUnchanged) {
    Exec(L"create trigger tFail before insert on tHealthElementDataList begin select raise(abort,'x'); end;");
    EXPECT_EQ(m_pHealth->SetHealthElementValueNo(L"refreshed", 9, true, true), -1);
    EXPECT_EQ(Row(L"valueNo", L"refreshed"), L"-29999") << "the update rolled back";
    EXPECT_EQ(HistoryRows(L"refreshed"), 0);
    struHealthElementW e = Memory(L"refreshed");
    EXPECT_EQ(e.valueNo, NODATA_VALUE);
    EXPECT_EQ(e.value, L"");
    EXPECT_TRUE(m_link.Uploads().empty());
    EXPECT_TRUE(m_link.Posts().empty()) << "no refresh after a failed recording";
    EXPECT_EQ(Pushed(), 0u);

    EXPECT_NE(m_pHealth->RecordElementValueUpdate(m_pHealth->FindHealthElement(L"devTemperature"), 1, L"0.1",
                                                  7, L"2012-03-05 09:30:00.000", true),
              0);
    EXPECT_EQ(Memory(L"devTemperature").valueNo, NODATA_VALUE);
}

TEST_F(RecordTest, UpdateOfAMissingRowIsAFailure) {
    Exec(L"delete from tHealthElement where healthElementID='devHumidity';");
    EXPECT_EQ(m_pHealth->SetHealthElementValueNo(L"devHumidity", 40, true, false), -1);
    EXPECT_EQ(HistoryRows(L"devHumidity"), 0);
    EXPECT_EQ(Memory(L"devHumidity").valueNo, NODATA_VALUE);
}

TEST_F(RecordTest, FailedSerialNumberLeavesOutOnlyTheHistoryRow) {
    Exec(L"drop table tSerialNo;");
    EXPECT_EQ(m_pHealth->SetHealthElementValueNo(L"devHumidity", 40, true, false), 0);
    EXPECT_EQ(Row(L"valueNo", L"devHumidity"), L"40");
    EXPECT_EQ(HistoryRows(L"devHumidity"), 0);
    EXPECT_EQ(Memory(L"devHumidity").valueNo, 40);
}

TEST_F(RecordTest, CachedValueWithoutRecording) {
    m_clock->Advance(2500);
    EXPECT_EQ(m_pHealth->SetHealthElementValueNo(L"devTemperature", 199, false, false), 0);
    struHealthElementW e = Memory(L"devTemperature");
    EXPECT_EQ(e.valueNo, 199);
    EXPECT_EQ(e.value, L"19.9");
    EXPECT_EQ(e.valueGeneratedTime, L"2012-03-05 09:30:02.500");
    EXPECT_EQ(Row(L"valueNo", L"devTemperature"), L"-29999");
    EXPECT_EQ(HistoryRows(L"devTemperature"), 0);
    EXPECT_TRUE(m_link.Uploads().empty());
}

TEST_F(RecordTest, RefreshPostsOfEachKindOfElement) {
    struct {
        const wchar_t* id;
        std::vector<std::wstring> posts;
        size_t lists; // element lists pushed with bRefashDisp
    } cases[] = {
        {L"age", {L"PostHomePageUserInfo"}, 2},
        {L"outTemperature", {L"PostHomePageRealWeather", L"PostFloatUserEnvRealWeather"}, 2},
        {L"devHumidity", {}, 2},
        {L"refreshed", {L"PostScriptCallW:RefreshMe"}, 2},
    };
    for (const auto& c : cases) {
        m_link.Clear();
        Pushed();
        EXPECT_EQ(m_pHealth->SetHealthElementValueNo(c.id, 1, true, true), 0) << c.id;
        EXPECT_EQ(m_link.Posts(), c.posts) << c.id;
        EXPECT_EQ(Pushed(), c.lists) << c.id;
    }
    // The other value paths post none of them.
    m_link.Clear();
    EXPECT_EQ(m_pHealth->SetHealthElementValue(L"age", 30, L"30", -1, true, true), 0);
    EXPECT_TRUE(m_link.Posts().empty());
    EXPECT_EQ(Pushed(), 1u);
}

TEST_F(RecordTest, SetValueWithoutRecordingOnlyRefreshes) {
    EXPECT_EQ(m_pHealth->SetHealthElementValue(L"devHumidity", 40, L"40", 1, false, true), 0);
    EXPECT_EQ(Memory(L"devHumidity").valueNo, NODATA_VALUE);
    EXPECT_EQ(Pushed(), 1u);
    EXPECT_EQ(m_pHealth->SetHealthElementValue(L"nothing", 40, L"40", 1, true, true), -1);
}

TEST_F(RecordTest, ValueListStoresEachItemAndReportsAFailedOne) {
    CScriptValue items =
        ScriptList({ValueItem(L"devHumidity", 41), ValueItem(L"nothing", 1), ValueItem(L"age", 33)});
    EXPECT_EQ(m_pHealth->SetHealthElementValueList(items), -1);
    EXPECT_EQ(Row(L"valueNo", L"devHumidity"), L"41");
    EXPECT_EQ(Row(L"valueNo", L"age"), L"33");
    EXPECT_EQ(m_pHealth->SetHealthElementValueList(ScriptList({ValueItem(L"devHumidity", 42)})), 0);
    EXPECT_EQ(m_pHealth->SetHealthElementValueList(CScriptValue(5)), -1) << "no array";
    EXPECT_EQ(m_pHealth->SetHealthElementValue_Batch(CScriptValue(L"x")), -1) << "no array";
}

TEST_F(RecordTest, BatchReservesOneNumberPerHistoryRowAndUsesThemInOrder) {
    CScriptValue items = ScriptList({
        ValueItem(L"computerUseSecond", 100, 1, L"2012-03-05 08:00:00.000"),
        ValueItem(L"untyped", 5),
        ValueItem(L"devHumidity", 45),
        ValueItem(L"refreshed", 7),
        ValueItem(L"age", 31, 0),
    });
    EXPECT_EQ(m_pHealth->SetHealthElementValue_Batch(items), 0);
    EXPECT_EQ(NextSerial(), m_nSerial + 4) << "four items asked for history rows";
    EXPECT_EQ(History(L"recNo", L"computerUseSecond"), std::to_wstring(m_nSerial));
    EXPECT_EQ(History(L"valueGeneratedTime", L"computerUseSecond"), L"2012-03-05 08:00:00.000");
    EXPECT_EQ(History(L"recNo", L"devHumidity"), std::to_wstring(m_nSerial + 1))
        << "the skipped item's number goes to no row";
    EXPECT_EQ(History(L"recNo", L"refreshed"), std::to_wstring(m_nSerial + 2));
    EXPECT_EQ(QueryInt(L"select count(*) from tHealthElementDataList"), 3);
    EXPECT_EQ(Row(L"valueNo", L"age"), L"31");
    EXPECT_EQ(HistoryRows(L"age"), 0);
    EXPECT_EQ(Row(L"valueGeneratedTime", L"devHumidity").substr(0, 20), L"2012-03-05 09:30:00.") << "now";

    EXPECT_EQ(Memory(L"untyped").valueNo, NODATA_VALUE) << "not stored, so not in memory";
    EXPECT_EQ(Memory(L"devHumidity").valueNo, 45);
    EXPECT_EQ(Memory(L"computerUseSecond").valueGeneratedTime, L"2012-03-05 08:00:00.000");
    std::vector<std::wstring> uploaded;
    for (const auto& r : m_link.Uploads())
        uploaded.push_back(r.healthElementID);
    EXPECT_EQ(uploaded, (std::vector<std::wstring>{L"computerUseSecond", L"refreshed"}));
    EXPECT_EQ(m_link.Posts(), (std::vector<std::wstring>{L"PostScriptCallW:RefreshMe"}));
    EXPECT_EQ(Pushed(), 4u) << "one list per stored element";
}

TEST_F(RecordTest, BatchSourceItemsChangeOnlyMemory) {
    m_pSourceTypes->SetSourceTypeStatus(7, SOURCE_STATUS_ABSENT);
    CScriptValue items = ScriptList({SourceItem(L"age", 7), SourceItem(L"devHumidity", 1)});
    EXPECT_EQ(m_pHealth->SetHealthElementValue_Batch(items), 0);
    EXPECT_EQ(Memory(L"age").sourceNo, 7);
    EXPECT_EQ(Memory(L"age").sourceStatus, SOURCE_STATUS_ABSENT) << "a device source's status";
    EXPECT_EQ(Memory(L"devHumidity").sourceNo, 1);
    EXPECT_EQ(Memory(L"devHumidity").sourceStatus, 1);
    EXPECT_EQ(Row(L"sourceNo", L"age"), L"1");
    EXPECT_EQ(NextSerial(), m_nSerial);
    EXPECT_TRUE(m_link.Uploads().empty());
    EXPECT_EQ(Pushed(), 2u);
}

TEST_F(RecordTest, FailedBatchLeavesDatabaseAndMemory) {
    Exec(L"create trigger tFail before insert on tHealthElementDataList begin select raise(abort,'x'); end;");
    CScriptValue items = ScriptList({ValueItem(L"devHumidity", 45), ValueItem(L"refreshed", 7)});
    EXPECT_NE(m_pHealth->SetHealthElementValue_Batch(items), 0);
    EXPECT_EQ(Row(L"valueNo", L"devHumidity"), L"-29999");
    EXPECT_EQ(Memory(L"devHumidity").valueNo, NODATA_VALUE);
    EXPECT_EQ(Memory(L"refreshed").valueNo, NODATA_VALUE);
    EXPECT_TRUE(m_link.Uploads().empty());
    EXPECT_TRUE(m_link.Posts().empty());
    EXPECT_EQ(Pushed(), 0u);
}

TEST_F(RecordTest, BatchWithoutSerialNumbersStillStoresTheValues) {
    Exec(L"drop table tSerialNo;");
    CScriptValue items = ScriptList({ValueItem(L"devHumidity", 45), ValueItem(L"refreshed", 7)});
    EXPECT_EQ(m_pHealth->SetHealthElementValue_Batch(items), 0);
    EXPECT_EQ(Row(L"valueNo", L"devHumidity"), L"45");
    EXPECT_EQ(QueryInt(L"select count(*) from tHealthElementDataList"), 0);
    EXPECT_EQ(Memory(L"refreshed").valueNo, 7);
}

TEST_F(RecordTest, ValuesAreBoundNotSpliced) {
    std::wstring strValue = L"1'); drop table tHealthElement; --";
    EXPECT_EQ(m_pHealth->SetHealthElementValue(L"devHumidity", 1, strValue, 1, true, false), 0);
    EXPECT_EQ(Row(L"value", L"devHumidity"), strValue);
    EXPECT_EQ(History(L"value", L"devHumidity"), strValue);
}

} // namespace

namespace {

class ConcurrentRecordTest : public RecordTest {};

TEST_F(ConcurrentRecordTest, DatabaseAndMemoryTakeTheValuesInOneOrder) {
    const int kPerThread = 15;
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < kPerThread; ++i)
                m_pHealth->SetHealthElementValueNo(L"devHumidity", t * 1000 + i, true, false);
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(HistoryRows(L"devHumidity"), 2 * kPerThread);
    EXPECT_EQ(QueryInt(L"select count(distinct recNo) from tHealthElementDataList"), 2 * kPerThread);
    EXPECT_EQ(Row(L"valueNo", L"devHumidity"), std::to_wstring(Memory(L"devHumidity").valueNo));
    // Each history row chains to the one before it.
    EXPECT_EQ(QueryInt(L"select count(*) from tHealthElementDataList a join tHealthElementDataList b "
                       L"on b.recNo = a.recNo + 1 where b.lastValueNo <> a.valueNo"),
              0);
}

// Holds a recording inside its recording step (the history row asks for the
// login user) until the test lets it go on.
class CHeldRecordingLink : public CRecordingLink {
public:
    int GetLoginUserNo() override {
        if (std::this_thread::get_id() == m_recorder) {
            m_bHeld = true;
            WaitFor([this] { return m_bGoOn.load(); });
        }
        return CRecordingLink::GetLoginUserNo();
    }
    std::thread::id m_recorder;
    std::atomic<bool> m_bHeld{false};
    std::atomic<bool> m_bGoOn{false};
};

// The server's value and dictionary replies wait for a recording under way,
// as recordings wait for each other, so the row and the record of an element
// take the values in one order.
TEST_F(ConcurrentRecordTest, ServerRepliesWaitForARecordingUnderWay) {
    const std::wstring kSep(1, FIELD_SEPARATOR);
    const std::wstring strValueReply = L"7" + kSep + L"devHumidity" + kSep + L"2000" + kSep + L"2000" + kSep +
                                       L"7" + kSep + L"2012-03-05 09:30:00" + kSep;
    std::vector<std::wstring> dict = {L"devHumidity", L"新名字", L"30"};
    dict.resize(37);
    dict[31] = L"9"; // lastRecNo
    dict[32] = L"1"; // update
    std::wstring strDictReply;
    for (const std::wstring& f : dict)
        strDictReply += f + kSep;
    struct struReply {
        const char* szName;
        std::function<void()> apply;
    } replies[] = {
        {"value reply", [&] { m_pHealth->BussDataProc_HealthElementValue(strValueReply); }},
        {"dictionary reply", [&] { m_pHealth->BussDataProc_DictHealthElement(strDictReply); }},
    };
    for (const struReply& r : replies) {
        SCOPED_TRACE(r.szName);
        CHeldRecordingLink link;
        SetHealthLink(&link);
        std::thread recorder([&] {
            link.m_recorder = std::this_thread::get_id();
            m_pHealth->SetHealthElementValueNo(L"devHumidity", 1000, true, false);
        });
        ASSERT_TRUE(WaitFor([&] { return link.m_bHeld.load(); }));
        std::atomic<bool> bReplied{false};
        std::thread server([&] {
            r.apply();
            bReplied = true;
        });
        EXPECT_FALSE(WaitFor([&] { return bReplied.load(); }, 300)) << "the reply went past the recording";
        link.m_bGoOn = true;
        recorder.join();
        server.join();
        SetHealthLink(&m_link);
        EXPECT_EQ(Row(L"valueNo", L"devHumidity"), std::to_wstring(Memory(L"devHumidity").valueNo));
        EXPECT_EQ(Row(L"healthElementName", L"devHumidity"), Memory(L"devHumidity").healthElementName);
    }
}

} // namespace
