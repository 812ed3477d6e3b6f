// The element dictionary reply (4432) by lastOpCode and the value reply
// (4242), applied to tHealthElement, the operation list, the local version
// and the element records; memory changes only after the commit.
#include "tests/login/LoginFixture.h"

#include "core/global.h"
#include "health/HealthElementSource.h"
#include "health/HealthLink.h"
#include "health/HealthResources.h"

#include <atomic>
#include <functional>

namespace {

const std::wstring kSep(1, FIELD_SEPARATOR);
const std::wstring kRec(1, RECORD_SEPARATOR);

class CCountingLink : public CHealthLink {
public:
    int GetLoginUserNo() override { return 7; }
    bool PostElementListData() override { return true; }
    void PostMonitorPageInit() override { ++m_nMonitorInits; }
    std::atomic<int> m_nMonitorInits{0};
};

// A dictionary record: the given id, name, operation and record number; the
// value 123, change cycle 300 and source 3.
std::wstring Dict(const std::wstring& strID, const std::wstring& strName, const std::wstring& strOp,
                  int nRecNo) {
    std::vector<std::wstring> f = {
        strID,  strName, L"30",   L"123", L"12.3",  L"-29999", L"0",        L"100",
        L"℃",   L"int",  L"1",    L"",    L"label", L"1",      L"1",        L"1",
        L"300", L"300",  L"1",    L"10",  L"10",    L"3",      L"0",        L"",
        L"",    L"",     L"note", L"",    L"10",    L"8",      L"icon.png", std::to_wstring(nRecNo),
        strOp,  L"1",    L"0",    L"1",   L""};
    std::wstring out;
    for (const std::wstring& s : f)
        out += s + kSep;
    return out;
}

std::wstring Value(int nUserNo, const std::wstring& strID, int nValueNo) {
    return std::to_wstring(nUserNo) + kSep + strID + kSep + std::to_wstring(nValueNo) + kSep +
           std::to_wstring(nValueNo) + kSep + L"3" + kSep + L"2012-03-05 09:30:00" + kSep;
}

class DictReplyTest : public LoginTest {
protected:
    bool InitDatabaseAtOnce() override { return true; }
    void SetUp() override {
        LoginTest::SetUp();
        SetHealthLink(&m_link);
        m_pHealth.reset(new CHealthResources());
        g_pHealthResources = m_pHealth.get();
    }
    void TearDown() override {
        g_pHealthResources = nullptr;
        SetHealthLink(nullptr);
        LoginTest::TearDown();
    }
    std::wstring Query(const std::wstring& strSql) { return QueryText(g_Config.m_strUserDBName, strSql); }
    std::wstring Name(const std::wstring& strID) {
        return Query(L"select healthElementName from tHealthElement where healthElementID='" + strID + L"';");
    }

    CCountingLink m_link;
    std::unique_ptr<CHealthResources> m_pHealth;
};

} // namespace

TEST_F(DictReplyTest, OperationCodesInsertUpdateAndDelete) {
    struct struStep {
        const char* szName;
        std::wstring strReply;
        std::wstring strRowName; // "" no row afterwards
        bool bInMemory;
        int nVersion;
    };
    const struStep steps[] = {
        {"update code for a new id inserts", Dict(L"devX", L"甲", L"1", 3), L"甲", true, 3},
        {"insert code for an existing id updates", Dict(L"devX", L"乙", L"0", 4), L"乙", true, 4},
        {"delete for a missing id writes only the list", Dict(L"devY", L"丙", L"2", 5), L"", false, 5},
        {"unknown code changes no element", Dict(L"devX", L"丁", L"9", 6), L"乙", true, 6},
        {"delete removes row and element", Dict(L"devX", L"乙", L"2", 7), L"", false, 7},
    };
    for (const struStep& s : steps) {
        SCOPED_TRACE(s.szName);
        EXPECT_EQ(0, m_pHealth->BussDataProc(s.strReply));
        std::wstring strID = GetValue(s.strReply, 1, FIELD_SEPARATOR);
        EXPECT_EQ(s.strRowName, Name(strID));
        EXPECT_EQ(s.bInMemory, m_pHealth->FindHealthElement(strID) != nullptr);
        EXPECT_EQ(s.nVersion, m_pHealth->GetLocalVersion());
        EXPECT_EQ(std::to_wstring(s.nVersion), Query(L"select recNo from tDictHealthElementOpList;"));
        EXPECT_EQ(L"1", Query(L"select count(*) from tDictHealthElementOpList;"));
    }
}

TEST_F(DictReplyTest, NothingNewerChangesNothing) {
    ASSERT_EQ(0, m_pHealth->BussDataProc(Dict(L"devX", L"甲", L"0", 4)));
    EXPECT_EQ(0, m_pHealth->BussDataProc(L"-99999" + kSep));
    EXPECT_EQ(L"4", Query(L"select recNo from tDictHealthElementOpList;"));
    EXPECT_EQ(4, m_pHealth->GetLocalVersion());
    EXPECT_EQ(0, m_pHealth->BussDataProc_HealthElementValue(L"-99999" + kSep));
    EXPECT_EQ(0, m_link.m_nMonitorInits.load());
}

TEST_F(DictReplyTest, InsertTakesTheLoginUserAndUpdateKeepsTheUsersValues) {
    ASSERT_EQ(0, m_pHealth->BussDataProc(Dict(L"devX", L"甲", L"0", 1)));
    EXPECT_EQ(L"7", Query(L"select userNo from tHealthElement where healthElementID='devX';"));
    EXPECT_EQ(0u, m_pHealth->GetElementListQueueSize()); // no source type 3: not listed
    ASSERT_TRUE(
        Exec(g_Config.m_strUserDBName, L"update tHealthElement set valueNo=55, changeCycle=60, sourceNo=2;"));
    HealthElementPtr p = m_pHealth->FindHealthElement(L"devX");
    ASSERT_TRUE(p);
    {
        std::lock_guard<std::mutex> lock(m_pHealth->ElementLock());
        p->valueNo = 55;
        p->changeCycle = 60;
        p->sourceNo = 2;
    }
    ASSERT_EQ(0, m_pHealth->BussDataProc(Dict(L"devX", L"乙", L"1", 2)));
    EXPECT_EQ(L"55", Query(L"select valueNo from tHealthElement where healthElementID='devX';"));
    EXPECT_EQ(L"60", Query(L"select changeCycle from tHealthElement where healthElementID='devX';"));
    EXPECT_EQ(L"2", Query(L"select sourceNo from tHealthElement where healthElementID='devX';"));
    struHealthElementW copy;
    ASSERT_TRUE(m_pHealth->GetHealthElementCopy(L"devX", copy));
    // Memory holds exactly what the row holds.
    EXPECT_EQ(L"乙", copy.healthElementName);
    EXPECT_EQ(55, copy.valueNo);
    EXPECT_EQ(60, copy.changeCycle);
    EXPECT_EQ(2, copy.sourceNo);
}

namespace {

// A source type record of number 3 named "传感器": the computer's own kind
// (1), or with bDevice a USB device (kind 3) that is not plugged in.
std::wstring SourceType3(bool bDevice = false) {
    std::wstring strSource;
    for (const wchar_t* f : {L"3", L"传感器", bDevice ? L"3" : L"1", L"", L"", L"", bDevice ? L"65000" : L"-1",
                             bDevice ? L"65001" : L"-1", L"", L"1", L"", L"", L"1", L"0", L"1", L""})
        strSource += std::wstring(f) + kSep;
    return strSource;
}

// The sourceStatus of an element's full object (what the monitor page lists).
int ListedSourceStatus(CHealthResources& health, const std::wstring& strID) {
    CScriptValue list = health.MakeHealthElementList(strID);
    return list.Length() == 1 ? list.GetItem(0).GetItem(L"sourceStatus").GetInt(-1) : -1;
}

// The one element of the front page list, by its id, name and source name.
std::wstring ListedElement(CHealthResources& health) {
    CScriptValue list = health.PopElementList();
    if (list.Length() != 1)
        return L"lists " + std::to_wstring(list.Length()) + L" elements";
    const CScriptValue& e = list.GetItem(0);
    return e.GetItem(L"healthElementID").GetString() + L" " + e.GetItem(L"healthElementName").GetString() +
           L" " + e.GetItem(L"sourceName").GetString();
}

class DictListTest : public DictReplyTest {
protected:
    void SetUp() override {
        DictReplyTest::SetUp();
        g_pHealthElementSourceType = &m_sourceTypes;
    }
    void TearDown() override {
        g_pHealthElementSourceType = nullptr;
        DictReplyTest::TearDown();
    }
    CHealthElementSourceType m_sourceTypes;
};

} // namespace

// The monitor page shows the dictionary's elements while it is shown (the
// first login brings the whole dictionary): an inserted element joins the
// load order and is listed at once, an update lists its new definition.
TEST_F(DictListTest, InsertAndUpdatePushTheElementsPageList) {
    ASSERT_LE(0, m_sourceTypes.BussDataProc(SourceType3()));
    ASSERT_EQ(0, m_pHealth->BussDataProc(Dict(L"devX", L"甲", L"0", 1)));
    ASSERT_EQ(1u, m_pHealth->GetElementListQueueSize());
    EXPECT_EQ(L"devX 甲 传感器", ListedElement(*m_pHealth));
    auto order = m_pHealth->GetHealthElementOrderList();
    ASSERT_EQ(1u, order.size());
    EXPECT_EQ(L"devX", order[0]->healthElementID);
    ASSERT_EQ(0, m_pHealth->BussDataProc(Dict(L"devX", L"乙", L"1", 2)));
    ASSERT_EQ(1u, m_pHealth->GetElementListQueueSize());
    EXPECT_EQ(L"devX 乙 传感器", ListedElement(*m_pHealth));
}

// Elements of a source type that arrives after them are listed once it is
// stored; a delete of the element takes it out of the load order.
TEST_F(DictListTest, ASourceTypeStoredLaterListsItsElements) {
    ASSERT_EQ(0, m_pHealth->BussDataProc(Dict(L"devX", L"甲", L"0", 1)));
    EXPECT_EQ(0u, m_pHealth->GetElementListQueueSize()) << "no source type yet";
    ASSERT_LE(0, m_sourceTypes.BussDataProc(SourceType3()));
    ASSERT_EQ(1u, m_pHealth->GetElementListQueueSize());
    EXPECT_EQ(L"devX 甲 传感器", ListedElement(*m_pHealth));
    ASSERT_EQ(0, m_pHealth->BussDataProc(Dict(L"devX", L"甲", L"2", 2)));
    EXPECT_TRUE(m_pHealth->GetHealthElementOrderList().empty());
}

// An element that arrives after its device's source type shows the device's
// state (absent here), not "present".
TEST_F(DictListTest, AnElementOfAnAbsentDeviceIsListedAsAbsent) {
    ASSERT_LE(0, m_sourceTypes.BussDataProc(SourceType3(true)));
    ASSERT_EQ(0, m_pHealth->BussDataProc(Dict(L"devX", L"甲", L"0", 1)));
    EXPECT_EQ(SOURCE_STATUS_ABSENT, ListedSourceStatus(*m_pHealth, L"devX"));
    CScriptValue list = m_pHealth->PopElementList();
    ASSERT_EQ(1, list.Length());
    EXPECT_EQ(SOURCE_STATUS_ABSENT, list.GetItem(0).GetItem(L"sourceStatus").GetInt(-1));
}

TEST_F(DictReplyTest, FailedTransactionChangesNothing) {
    ASSERT_EQ(0, m_pHealth->BussDataProc(Dict(L"devX", L"甲", L"0", 1)));
    ASSERT_TRUE(Exec(g_Config.m_strUserDBName, L"drop table tDictHealthElementOpList;"));
    EXPECT_LT(m_pHealth->BussDataProc(Dict(L"devX", L"乙", L"1", 2)), 0);
    EXPECT_EQ(L"甲", Name(L"devX"));
    EXPECT_EQ(1, m_pHealth->GetLocalVersion());
    struHealthElementW copy;
    ASSERT_TRUE(m_pHealth->GetHealthElementCopy(L"devX", copy));
    EXPECT_EQ(L"甲", copy.healthElementName);
}

TEST_F(DictReplyTest, ValueReplyStoresTheLoginUsersValues) {
    ASSERT_EQ(0, m_pHealth->BussDataProc(Dict(L"devA", L"甲", L"0", 1)));
    ASSERT_EQ(0, m_pHealth->BussDataProc(Dict(L"devB", L"乙", L"0", 2)));
    ASSERT_EQ(0, m_pHealth->BussDataProc(Dict(L"devC", L"丙", L"0", 3)));
    m_pHealth->RemoveHealthElement(L"devC"); // a row without a loaded element
    std::wstring strReply =
        Value(7, L"devA", 11) + kRec + Value(7, L"devB", 22) + kRec + Value(7, L"devC", 33);
    EXPECT_EQ(3, m_pHealth->BussDataProc_HealthElementValue(strReply));
    EXPECT_EQ(11, m_pHealth->GetHealthElementValueNo(L"devA"));
    EXPECT_EQ(22, m_pHealth->GetHealthElementValueNo(L"devB"));
    EXPECT_EQ(L"33", Query(L"select valueNo from tHealthElement where healthElementID='devC';"));
    EXPECT_EQ(1, m_link.m_nMonitorInits.load());

    // Another user's record ends the walk; the records before it are stored.
    strReply = Value(7, L"devA", 44) + kRec + Value(8, L"devB", 55) + kRec + Value(7, L"devC", 66);
    EXPECT_EQ(1, m_pHealth->BussDataProc_HealthElementValue(strReply));
    EXPECT_EQ(44, m_pHealth->GetHealthElementValueNo(L"devA"));
    EXPECT_EQ(22, m_pHealth->GetHealthElementValueNo(L"devB"));
    EXPECT_EQ(L"33", Query(L"select valueNo from tHealthElement where healthElementID='devC';"));

    // A failed transaction leaves memory as it was.
    ASSERT_TRUE(Exec(g_Config.m_strUserDBName, L"drop table tHealthElement;"));
    EXPECT_EQ(-1, m_pHealth->BussDataProc_HealthElementValue(Value(7, L"devA", 77)));
    EXPECT_EQ(44, m_pHealth->GetHealthElementValueNo(L"devA"));
}

// The stored version of every server-fed catalogue is the largest recNo of
// its operation list, and it never goes down: neither a garbled reply nor an
// older record lowers the stored row.
TEST_F(DictReplyTest, GarbledOrOlderRecordsNeverLowerTheStoredVersions) {
    CHealthElementSourceType sourceTypes;
    CHealthElementSource sources;
    g_pHealthElementSourceType = &sourceTypes;
    g_pHealthElementSource = &sources;
    auto fields = [](std::vector<std::wstring> f) {
        std::wstring out;
        for (const std::wstring& s : f)
            out += s + kSep;
        return out;
    };
    auto sourceType = [&](int nRecNo) {
        return fields({L"9", L"s", L"1", L"", L"", L"", L"-1", L"-1", L"", L"1", L"", L"",
                       std::to_wstring(nRecNo), L"0", L"1", L""});
    };
    auto source = [&](int nRecNo) {
        return fields({L"devX", L"9", L"1", std::to_wstring(nRecNo), L"0", L"1", L""});
    };
    struct struTable {
        const char* szName;
        const wchar_t* szOpList;
        std::function<int(const std::wstring&)> apply;
        std::function<std::wstring(int)> record;
    } tables[] = {
        {"dictionary", L"tDictHealthElementOpList",
         [this](const std::wstring& s) { return m_pHealth->BussDataProc_DictHealthElement(s); },
         [](int n) { return Dict(L"devX", L"甲", L"1", n); }},
        {"source types", L"tHealthElementSourceTypeOpList",
         [&](const std::wstring& s) { return sourceTypes.BussDataProc(s); }, sourceType},
        {"sources", L"tHealthElementSourceOpList",
         [&](const std::wstring& s) { return sources.BussDataProc(s); }, source},
    };
    for (const struTable& t : tables) {
        SCOPED_TRACE(t.szName);
        std::wstring strStored = L"select max(recNo) from " + std::wstring(t.szOpList) + L";";
        ASSERT_LE(0, t.apply(t.record(5)));
        ASSERT_EQ(L"5", Query(strStored));
        for (const std::wstring& strReply : {std::wstring(L"-1") + kSep, t.record(3), std::wstring(L"abc")}) {
            t.apply(strReply);
            EXPECT_EQ(L"5", Query(strStored)) << strReply.c_str();
        }
        ASSERT_LE(0, t.apply(t.record(6)));
        EXPECT_EQ(L"6", Query(strStored));
    }
    g_pHealthElementSourceType = nullptr;
    g_pHealthElementSource = nullptr;
}
