// The health assessment: the advice of the recent reports, the newest
// report as the pages see it, the rank tables and their jitter, the items,
// and a finished assessment handed over by a page script.
#include "reminders/assessInfo.h"
#include "tests/reminders/RemindersFixture.h"

#include <deque>

namespace {

const wchar_t kNoReport[] = L"您还没有做过健康评估，建议您立即进行健康评估的体验。";
const wchar_t kOneLow[] = L"您最近的健康评估得分不理想，希望您能积极改善哦。";
const wchar_t kOneGood[] = L"您上次的健康评估得分良好，希望您继续保持。";
const wchar_t kOneVeryGood[] = L"您上次的健康评估得分非常好，希望您继续保持。";
const wchar_t kTwoUp[] = L"您最近的健康评估得分上升，希望您继续保持。";
const wchar_t kTwoDown[] = L"您最近的健康评估得分下降，希望您能积极改善。";
const wchar_t kStillLow[] = L"最近您的健康评估得分持续低分，希望您能积极改善。";
const wchar_t kSteady[] = L"最近您的健康评估得分比较稳定，请继续保持。";
const wchar_t kRising[] = L"最近您的健康评估得分稳步提升，请继续保持。";
const wchar_t kFalling[] = L"最近您的健康评估得分持续下降，希望您能积极改善。";
const wchar_t kNowUp[] = L"最近您的健康评估得分正在提升，请继续保持。";
const wchar_t kNowDown[] = L"最近您的健康评估得分正在下降，希望您能积极改善。";

const wchar_t* const kTables[] = {L"assessPoint_all",   L"assessPoint_type0", L"assessPoint_type1",
                                  L"assessPoint_type2", L"assessPoint_type3", L"assessPoint_type4",
                                  L"assessPoint_type5", L"assessPoint_type6", L"assessPoint_type7",
                                  L"assessPoint_type8", L"assessPoint_type9"};

class AssessTest : public RemindersTest {
protected:
    void SetUp() override {
        RemindersTest::SetUp();
        g_pAssessInfo = &m_assess;
    }
    void TearDown() override {
        g_pAssessInfo = nullptr;
        RemindersTest::TearDown();
    }
    // A report row as the assessment page writes it.
    void AddReport(int nDate, int nScore, int nSyncNo = 0, int nRank = 40) {
        std::wstring strSql = L"insert into tUserAssessReport values (10001, " + std::to_wstring(nDate) +
                              L", " + std::to_wstring(nScore) + L", " + std::to_wstring(nRank) + L", '总评" +
                              std::to_wstring(nScore) + L"'";
        for (int i = 0; i < 10; ++i)
            strSql += L", " + std::to_wstring(nScore + i) + L", " + std::to_wstring(nRank + i);
        strSql += L", " + std::to_wstring(nSyncNo) + L", '1', '', '');";
        ASSERT_EQ(Exec(strSql), 1);
    }
    // Reports of the scores, oldest first, then the advice they give.
    std::wstring AdviceOf(const std::vector<int>& scores) {
        Exec(L"delete from tUserAssessReport;");
        for (size_t i = 0; i < scores.size(); ++i)
            AddReport(20120301 + static_cast<int>(i), scores[i]);
        m_assess.RefashLastAssessInfo();
        return m_assess.GetLastAssessNote();
    }
    // The random source plays these draws and counts them.
    void ScriptDraws(std::initializer_list<int> draws) {
        m_draws.assign(draws);
        m_assess.SetRandomSource([this] {
            ++m_nDrawn;
            int n = m_draws.empty() ? 0 : m_draws.front();
            if (!m_draws.empty())
                m_draws.pop_front();
            return n;
        });
    }
    // The ranks 0..100 of a table, all nRank.
    static std::wstring Ranks(int nRank, int nCount = 101) {
        std::wstring s;
        for (int i = 0; i < nCount; ++i)
            s += (i ? L"," : L"") + std::to_wstring(nRank);
        return s;
    }

    CAssessInfo m_assess;
    std::deque<int> m_draws;
    int m_nDrawn = 0;
};

TEST_F(AssessTest, TheAdviceFollowsTheNewestReports) {
    struct {
        std::vector<int> scores; // oldest first
        const wchar_t* advice;
    } cases[] = {
        {{}, kNoReport},
        {{59}, kOneLow},
        {{60}, kOneGood},
        {{80}, kOneGood},
        {{81}, kOneVeryGood},
        {{70, 70}, kTwoDown},
        {{60, 70}, kTwoUp},
        {{70, 60}, kTwoDown},
        {{70, 70, 70}, kSteady},
        {{60, 60, 60}, kSteady},
        {{59, 59, 59}, kStillLow},
        {{50, 60, 70}, kRising},
        {{70, 60, 50}, kFalling},
        {{70, 60, 80}, kNowUp},
        {{70, 80, 60}, kNowDown},
        // Reports older than the three newest do not matter.
        {{10, 99, 0, 50, 60, 70}, kRising},
        {{90, 20, 59, 59, 59}, kStillLow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.scores));
        EXPECT_EQ(AdviceOf(c.scores), c.advice);
    }
}

TEST_F(AssessTest, WithoutAReportThePagesSeeMinusOneAndNoChart) {
    ASSERT_EQ(m_assess.LoadFromDB(), 1);
    m_assess.RefashLastAssessInfo();
    OpenPage();
    EXPECT_EQ(Eval(L"assess.userNo + ',' + assess.assessDate + ',' + assess.assessPoint_all"), L"-1,-1,-1");
    EXPECT_EQ(Eval(L"assess.GetLastAssessNote() == assess.lastAssessNote"), L"true");
    EXPECT_EQ(Eval(L"assess.lastAssessNote"), kNoReport);
    EXPECT_EQ(Eval(L"assess.GetLastAssessGraphData()"), L"");
    EXPECT_EQ(Eval(L"typeof assess.syncNo"), L"undefined");
    EXPECT_EQ(m_assess.GetLastAssessReport().syncNo, -1);
    // One report gives no chart either.
    AddReport(20120301, 70);
    m_assess.RefashLastAssessInfo();
    EXPECT_EQ(Eval(L"assess.GetLastAssessGraphData()"), L"");
}

TEST_F(AssessTest, TheNewestReportLoadsForThePagesAndTheChartTakesTheReports) {
    AddReport(20120301, 50, 3);
    AddReport(20120303, 70, 5, 20);
    AddReport(20120302, 60, 4);
    ASSERT_EQ(m_assess.LoadFromDB(), 1);
    struUserAssessReport r = m_assess.GetLastAssessReport();
    EXPECT_EQ(r.userNo, 10001);
    EXPECT_EQ(r.assessDate, 20120303);
    EXPECT_EQ(r.assessPoint_all, 70);
    EXPECT_EQ(r.assessNote_all, L"总评70");
    EXPECT_EQ(r.assessPoint_type9, 79);
    EXPECT_EQ(r.assessRank_type9, 29);
    EXPECT_EQ(r.syncNo, 5);
    m_assess.RefashLastAssessInfo();
    OpenPage();
    EXPECT_EQ(Eval(L"assess.assessRank_all + ',' + assess.assessPoint_type2 + ',' + assess.status"),
              L"20,72,1");
    EXPECT_EQ(Eval(L"assess.GetLastAssessGraphData()"), L"<chart rows='3'/>");
    EXPECT_EQ(m_link.Posts(), (std::vector<std::wstring>{L"PostHomePageFlashTrend"}));
}

TEST_F(AssessTest, TheRankOfAScoreCarriesAClampedJitter) {
    struct {
        int nEntry;
        int nFirst, nSecond; // the draws: parity gives the sign, the second % 5 the size
        int nRank;
    } cases[] = {
        {50, 1, 3, 53}, {50, 2, 3, 47}, {50, 7, 9, 54}, {50, 4, 10, 50},
        {99, 1, 3, 99}, {1, 2, 3, 0},   {0, 2, 4, 0},   {97, 3, 2, 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nEntry << " " << c.nFirst << " " << c.nSecond);
        for (const wchar_t* szTable : kTables) {
            ASSERT_EQ(m_assess.SetAssessOrder(szTable, Ranks(c.nEntry)), 0);
            ScriptDraws({c.nFirst, c.nSecond});
            EXPECT_EQ(m_assess.GetAssessOrder(szTable, 42), c.nRank) << std::wstring(szTable).c_str();
        }
    }
}

TEST_F(AssessTest, ScoresOutsideTheTablesAndUnknownTablesAnswerMinusOneWithoutADraw) {
    ScriptDraws({1, 1, 1, 1});
    for (int nScore : {-1, 101})
        EXPECT_EQ(m_assess.GetAssessOrder(L"assessPoint_all", nScore), -1);
    EXPECT_EQ(m_assess.GetAssessOrder(L"assessPoint_type10", 50), -1);
    EXPECT_EQ(m_nDrawn, 0);
    EXPECT_EQ(m_assess.SetAssessOrder(L"assessPoint_type10", Ranks(5)), -1);
    EXPECT_EQ(m_assess.SetAssessOrder(L"", Ranks(5)), -1);
    // Scores 0 and 100 are the tables' ends.
    ScriptDraws({2, 0, 2, 0});
    EXPECT_EQ(m_assess.GetAssessOrder(L"assessPoint_all", 0), 0);
    EXPECT_EQ(m_assess.GetAssessOrder(L"assessPoint_all", 100), 0);
    EXPECT_EQ(m_nDrawn, 4);
}

TEST_F(AssessTest, TablesStartZeroedAndAShortParameterLeavesZeros) {
    ScriptDraws({2, 0});
    EXPECT_EQ(m_assess.GetAssessOrder(L"assessPoint_type2", 70), 0);
    ASSERT_EQ(m_assess.SetAssessOrder(L"assessPoint_type2", L"10,11,12"), 0);
    ScriptDraws({2, 0, 2, 0, 2, 0});
    EXPECT_EQ(m_assess.GetAssessOrder(L"assessPoint_type2", 0), 10);
    EXPECT_EQ(m_assess.GetAssessOrder(L"assessPoint_type2", 2), 12);
    EXPECT_EQ(m_assess.GetAssessOrder(L"assessPoint_type2", 3), 0);
    // Each table is its own: the others stay as they were.
    ScriptDraws({2, 0});
    EXPECT_EQ(m_assess.GetAssessOrder(L"assessPoint_type1", 0), 0);
    // The pages ask through the script class.
    OpenPage();
    ScriptDraws({2, 0});
    EXPECT_EQ(Eval(L"assess.GetAssessOrder('assessPoint_type2', 1)"), L"11");
    EXPECT_EQ(Eval(L"assess.GetAssessOrder(1, 'assessPoint_type2')"), L"<script error>");
}

TEST_F(AssessTest, ItemsLoadInItemOrder) {
    ASSERT_EQ(Exec(L"insert into tAssessItem values (2, 'sleep', '睡眠', 1, 'sleep.htm', 's.png', '', '');"),
              1);
    ASSERT_EQ(Exec(L"insert into tAssessItem values (1, 'diet', '饮食', 0, 'diet.htm', 'd.png', '注', '');"),
              1);
    ASSERT_EQ(m_assess.LoadFromDB(), 1);
    ASSERT_EQ(m_assess.GetAssessItemNum(), 2);
    struAssessItem item;
    ASSERT_TRUE(m_assess.GetAssessItem(0, item));
    EXPECT_EQ(item.assessItemNo, 1);
    EXPECT_EQ(item.assessItemName, L"饮食");
    EXPECT_EQ(item.assessNote, L"注");
    EXPECT_EQ(item.lastPoint, -1);
    EXPECT_EQ(item.lastRank, 0);
    ASSERT_TRUE(m_assess.GetAssessItem(1, item));
    EXPECT_EQ(item.assessType, 1);
    EXPECT_FALSE(m_assess.GetAssessItem(2, item));
}

TEST_F(AssessTest, AFinishedAssessmentFromThePageRefreshesTheReportAndTheAdvice) {
    AddReport(20120301, 60);
    AddReport(20120302, 70);
    ASSERT_EQ(m_assess.LoadFromDB(), 1);
    m_assess.RefashLastAssessInfo();
    EXPECT_EQ(m_assess.GetLastAssessNote(), kTwoUp);
    OpenPage();
    // The page writes its row, then hands the assessment over.
    AddReport(20120305, 80, 0, 12);
    EXPECT_EQ(
        Eval(L"assess.AssessAfterProc({assessDate: 20120305, assessPoint_all: '80', assessRank_all: 12, "
             L"assessNote_all: '总评80', status: '1'})"),
        L"0");
    EXPECT_EQ(Eval(L"assess.assessDate + ',' + assess.assessPoint_all + ',' + assess.userNo"),
              L"20120305,80,10001");
    EXPECT_EQ(Eval(L"assess.lastAssessNote"), kRising);
    EXPECT_EQ(Eval(L"assess.GetLastAssessGraphData()"), L"<chart rows='3'/>");
    std::vector<std::wstring> posts = m_link.Posts();
    EXPECT_EQ(posts, (std::vector<std::wstring>{L"PostHomePageFlashTrend", L"SetUserAssess:80,12",
                                                L"PostHomePageFlashTrend", L"PostAssessDone"}));
    EXPECT_EQ(Eval(L"assess.AssessAfterProc('x')"), L"<script error>");
}

} // namespace
