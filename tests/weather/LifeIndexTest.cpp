// The life indexes: the changed records of a reply written in one
// transaction, what a failed transaction leaves, the empty reply, and the
// loader of the program's local date.
#include "core/global.h"
#include "tests/weather/WeatherFixture.h"

namespace {

const wchar_t* const kIndexIDs[] = {L"ct", L"gm", L"yd", L"xc", L"uv", L"ls"};

class LifeIndexTest : public WeatherTest {
protected:
    // A reply of the six indexes; index i's number is 1, or 2 when i < nChanged.
    static std::wstring Reply(int nChanged, int nDate = kToday) {
        std::vector<std::wstring> records;
        for (int i = 0; i < 6; ++i)
            records.push_back(LifeIndexRecord(kArea, nDate, kIndexIDs[i], i < nChanged ? 2 : 1,
                                              i < nChanged ? L"新" : L"旧"));
        return JoinRecords(records);
    }
    int Untouched() { return QueryInt(L"select count(*) from tLiveIndex where modifyTime='untouched';"); }
};

} // namespace

TEST_F(LifeIndexTest, FourOfSixChangedAreWrittenInOneTransactionAndAllSixSlotsRefreshed) {
    ASSERT_EQ(6, m_pLifeIndex->BussDataProc(Reply(0)));
    EXPECT_EQ(6, QueryInt(L"select count(*) from tLiveIndex;"));
    Exec(L"update tLiveIndex set modifyTime='untouched';");
    m_link.Clear();

    // One of the four statements fails: none of them is kept, nor any slot.
    Exec(L"create trigger tFail before update on tLiveIndex when new.indexID='xc' begin "
         L"select raise(abort,'x'); end;");
    EXPECT_EQ(6, m_pLifeIndex->BussDataProc(Reply(4)));
    EXPECT_EQ(6, Untouched());
    EXPECT_EQ(L"旧", QueryText(L"select indexLevel from tLiveIndex where indexID='ct';"));
    for (const auto& slot : m_pLifeIndex->GetLifeIndex())
        EXPECT_EQ(1, slot.liveIndexMessNo) << slot.indexID;
    EXPECT_EQ((std::vector<std::wstring>{L"HomePageLifeIndex", L"FloatUserEnvLifeIndex"}), m_link.Posts())
        << "the pages are told all the same";

    Exec(L"drop trigger tFail;");
    EXPECT_EQ(6, m_pLifeIndex->BussDataProc(Reply(4)));
    EXPECT_EQ(2, Untouched());
    EXPECT_EQ(4, QueryInt(L"select count(*) from tLiveIndex where indexLevel='新' and liveIndexMessNo=2;"));
    EXPECT_EQ(6, QueryInt(L"select count(*) from tLiveIndex;"));
    std::vector<struLifeIndex> slots = m_pLifeIndex->GetLifeIndex();
    ASSERT_EQ(6u, slots.size());
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(kIndexIDs[i], slots[i].indexID);
        EXPECT_EQ(i < 4 ? 2 : 1, slots[i].liveIndexMessNo) << i;
    }
    EXPECT_EQ(2, m_pLifeIndex->GetLocalVersion());
}

TEST_F(LifeIndexTest, AReplyWithoutIndexesEmptiesTheList) {
    ASSERT_EQ(6, m_pLifeIndex->BussDataProc(Reply(0)));
    Exec(L"update tLiveIndex set modifyTime='untouched';");
    m_link.Clear();
    EXPECT_EQ(0, m_pLifeIndex->BussDataProc(LifeIndexRecord(0, kToday, L"ct", 5)));
    EXPECT_TRUE(m_pLifeIndex->GetLifeIndex().empty());
    EXPECT_EQ(6, Untouched());
    EXPECT_EQ((std::vector<std::wstring>{L"HomePageLifeIndex", L"FloatUserEnvLifeIndex"}), m_link.Posts());
}

TEST_F(LifeIndexTest, RecordsBeyondSixAndOverlongRecordsAreNotRead) {
    std::wstring strSeven = Reply(0) + RECORD_SEPARATOR + LifeIndexRecord(kArea, kToday, L"zz", 1);
    EXPECT_EQ(6, m_pLifeIndex->BussDataProc(strSeven));
    EXPECT_EQ(0, QueryInt(L"select count(*) from tLiveIndex where indexID='zz';"));
    std::wstring strLong = JoinRecords({LifeIndexRecord(kArea, kToday, L"ct", 3),
                                        LifeIndexRecord(kArea, kToday, L"gm", 3) + std::wstring(800, L'x')});
    EXPECT_EQ(1, m_pLifeIndex->BussDataProc(strLong));
    EXPECT_EQ(1u, m_pLifeIndex->GetLifeIndex().size());
}

TEST_F(LifeIndexTest, LoadingTakesTheIndexesOfTheLocalDate) {
    ASSERT_EQ(6, m_pLifeIndex->BussDataProc(Reply(0, 20261219)));
    ASSERT_EQ(6, m_pLifeIndex->BussDataProc(Reply(6, 20261220)));
    struct {
        const char* what;
        int nDay, nHour, nMinute;
        size_t nCount;
        int nMessNo;
    } cases[] = {
        {"the 19th", 19, 23, 59, 6, 1},
        // At UTC+8 the UTC date is still the 19th at 00:30 on the 20th.
        {"just after local midnight", 20, 0, 30, 6, 2},
        {"a day without indexes", 21, 9, 0, 0, -1},
    };
    for (const auto& c : cases) {
        SetLocalTime(2026, 12, c.nDay, c.nHour, c.nMinute);
        EXPECT_EQ(0, m_pLifeIndex->LoadFromDB(kArea)) << c.what;
        EXPECT_EQ(c.nCount, m_pLifeIndex->GetLifeIndex().size()) << c.what;
        EXPECT_EQ(c.nMessNo, m_pLifeIndex->GetLocalVersion()) << c.what;
    }
}
