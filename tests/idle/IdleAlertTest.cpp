// The alert thread's page refreshes while the program sits idle: each
// minute's evaluation refreshes the three alert boxes only when what they
// show of today's list changed, not when only a coming part's count-down
// moved on.
#include "tests/alerts/AlertFixture.h"

TEST_F(AlertTest, AnEvaluationRefreshesThePagesOnlyWhenTheirListChanged) {
    AddTimedPart(1, 1, 830);
    Load();
    const int kMinutes[] = {810, 811, 812, 829, 830};
    for (int nHhmm : kMinutes) {
        SetTime(20120305, nHhmm);
        m_pAlert->RunAlertOnce();
    }
    EXPECT_EQ(m_link.Evaluations().size(), 5u);
    EXPECT_EQ(m_link.Refreshes(), (std::vector<int>{810, 830}))
        << "the first list, and the part coming due; the count-down alone moves in between";
}
