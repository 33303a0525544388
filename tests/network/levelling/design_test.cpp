// The design: the a-priori unit error from the criterion, the weights, the
// points it holds, and the cases it refuses.
#include "network/levelling/run/levelling_run.h"
#include "tests/network/levelling/scripted_levelling_host.h"

#include <Eigen/Dense>

#include <gtest/gtest.h>

#include <cmath>

using namespace levelling;
using levelling::testing::LevellingGrids;
using levelling::testing::ScriptedLevellingHost;
using platform::DialogAnswer;

namespace {

// The run is built from data, state and scripted.host, so those members must stay declared above
// it. Each test fills the grids, calls design() and then reads the outcome from state or scripted.
struct DesignFixture : ::testing::Test {
    ScriptedLevellingHost scripted;
    SharedAdjustmentData data;
    LevellingState state;
    LevellingRun run{data, state, scripted.host};
    LevellingGrids grids;
    // A copy of the shared data taken inside the report callback, so a test sees the values as
    // they stood when the report was written, whatever the rest of the run does to them.
    SharedAdjustmentData atReport;

    DesignFixture()
    {
        scripted.config.task = LevellingTask::Design;
        scripted.config.designBasis = DesignBasis::Heights;
        grids.setLayout(LevellingLayout::General, true);
        scripted.host.writeDesignReport = [this](LevellingRun& r) { atReport = r.data; };
    }
    // Runs the whole network on the three grids and gives back the failure text. An empty string
    // means the run went through, which is why the tests compare it with QString() before looking
    // at results.
    QString design()
    {
        return levelling::testing::FailureText([&] {
            levelling::run::RunLevellingNetwork(run, {grids.fixedHeights, grids.differences, grids.routes});
        });
    }
    // Looks a point up by its name, not by its position. An unknown name gives a default result,
    // static because a reference is returned, so a missing point does not read past the list.
    const LevellingPointResult& point(const QString& name) const
    {
        for (const auto& p : state.results.points)
            if (p.name == name)
                return p;
        static LevellingPointResult none;
        return none;
    }
};

TEST_F(DesignFixture, TheCriterionIsTheUnitError)
{
    struct Case {
        Weighting weighting;
        QString criterion, weight;
        double error; // m
    };
    // P hangs on the held A by a single line, so its cofactor is the number in the last column:
    // 0.03 * sqrt(4) = 0.06 and 0.01 * sqrt(2.25) = 0.015. The empty criterion falls back to 0.03
    // m.
    const Case cases[] = {
        {Weighting::ByLength, "30mm", "1", 0.03},
        {Weighting::BySetups, "30mm", "4", 0.06},
        {Weighting::ByLength, "", "1", 0.03},
        {Weighting::ByLength, "10mm", "2.25", 0.015},
    };
    for (const Case& c : cases) {
        scripted.config.weighting = c.weighting;
        scripted.config.criterionText = c.criterion;
        // The layout depends on the weighting, so it is set again for each case, and the points,
        // the tick and the differences are entered after it.
        grids.setLayout(LevellingLayout::General, true, c.weighting == Weighting::ByLength);
        grids.setFixed({{"A", "10"}, {"P", "12"}});
        grids.tick(1);
        grids.setDifferences({{"A", "P", c.weight}});
        ASSERT_EQ(design(), QString());
        // left(2) cuts the digits out of "30mm", so a criterion added to the table needs exactly
        // two digits before the unit.
        EXPECT_NEAR(state.results.unitWeightError, c.criterion.isEmpty() ? 0.03 : c.criterion.left(2).toDouble() / 1000,
                    1e-15);
        EXPECT_NEAR(point("P").error, c.error, 1e-12) << c.criterion.toStdString() << " " << c.weight.toStdString();
        // The planned difference from the planned heights.
        EXPECT_NEAR(state.results.observations[0].measured, 2.0, 1e-12);
    }
}

TEST_F(DesignFixture, ALineBetweenTwoBasePointsWeighsMore)
{
    scripted.config.designMethod = LevellingMethod::Free;
    grids.setFixed({{"A", "10"}, {"B", "11"}, {"P", "12"}});
    grids.tick(1);
    grids.tick(2);
    grids.setDifferences({{"A", "B", "1"}, {"A", "P", "1"}, {"B", "P", "1"}});
    ASSERT_EQ(design(), QString());
    // Every point unknown (P, A, B), the datum on A and B with weight 1000.
    Eigen::Matrix3d N = Eigen::Matrix3d::Zero();
    // Adds one line of weight p to the normal matrix: p on both diagonals, -p on the two common
    // elements. Index 0 is P, 1 is A and 2 is B.
    auto line = [&](int a, int b, double p) {
        N(a, a) += p;
        N(b, b) += p;
        N(a, b) -= p;
        N(b, a) -= p;
    };
    // All three lines were entered with the same 1, yet the one between the base points A and B
    // counts 4.84 times as much as the others.
    line(1, 2, 4.84);
    line(1, 0, 1.0);
    line(2, 0, 1.0);
    // The block covers the rows and columns of A and B. Without it each row of N sums to zero (for
    // A: 5.84 - 4.84 - 1) and the matrix has no inverse.
    N.block<2, 2>(1, 1).array() += 1000.0;
    const Eigen::Matrix3d Q = N.inverse();
    EXPECT_NEAR(point("P").error, 0.03 * std::sqrt(Q(0, 0)), 1e-14);
    EXPECT_NEAR(point("A").error, 0.03 * std::sqrt(Q(1, 1)), 1e-14);
    // The free design leaves its errors in millimetres for the report.
    EXPECT_NEAR(atReport.UnitWeightError, 0.03, 1e-15);
    // P alone counts as new here, although A and B are solved as unknowns too.
    EXPECT_EQ(atReport.FigureNewCount, 1);
}

TEST_F(DesignFixture, TheTickedPointsAreTheHeldOnes)
{
    grids.setFixed({{"P1", "10"}, {"A", "12"}, {"P2", "11"}});
    // Ticks go by one-based table row, so this holds A, in the middle of the table. P1 and P2 then
    // each hang on A by one line, with cofactors 1 and 4.
    grids.tick(2);
    grids.setDifferences({{"A", "P1", "1"}, {"A", "P2", "4"}});
    ASSERT_EQ(design(), QString());
    EXPECT_TRUE(point("A").fixed);
    // A held point carries NaN as its error, not zero, so it needs isnan; a comparison with NaN
    // would fail.
    EXPECT_TRUE(std::isnan(point("A").error));
    EXPECT_NEAR(point("P1").error, 0.03, 1e-12);
    EXPECT_NEAR(point("P2").error, 0.06, 1e-12);
}

TEST_F(DesignFixture, NameOutsideThePointTable)
{
    grids.setFixed({{"A", "10"}, {"P", "12"}});
    grids.tick(1);
    // Q is missing from the heights table. A design by heights takes its differences from that
    // table, so the name is refused at row 2, column 2.
    grids.setDifferences({{"A", "P", "1"}, {"P", "Q", "1"}});
    EXPECT_EQ(design(), QStringLiteral("Tên chênh cao (điểm sau) dòng: 2, cột: 2 không hợp lệ"));
    EXPECT_EQ(grids.differences.cellColor(2, 2), platform::kGridRed);
}

TEST_F(DesignFixture, WithoutNewPointsTheFreeDesignIsOffered)
{
    // Both points get ticked, which leaves nothing to determine; that is what raises the question.
    grids.setFixed({{"A", "10"}, {"B", "12"}});
    grids.tick(1);
    grids.tick(2);
    grids.setDifferences({{"A", "B", "1"}, {"B", "A", "1"}});
    scripted.answers = {DialogAnswer::Yes};
    ASSERT_EQ(design(), QString());
    ASSERT_FALSE(scripted.asked.empty());
    EXPECT_EQ(scripted.asked[0].caption, QStringLiteral("THIẾT KẾ LƯỚI ĐỘ CAO PHỤ THUỘC"));
    EXPECT_EQ(scripted.switchedToFree, std::vector<LevellingTask>{LevellingTask::Design});
    EXPECT_NEAR(state.results.points[0].height, 10.0, 1e-9);
    // No: the design ends.
    scripted.answers = {DialogAnswer::No};
    // The method is put back to constrained so that the second run meets the same question,
    // whatever the Yes of the first run left behind.
    scripted.config.designMethod = LevellingMethod::Constrained;
    EXPECT_EQ(design(), QStringLiteral("Dừng tính toán thiết kế lưới"));
    EXPECT_EQ(scripted.host.errorText(), QStringLiteral("Cảnh báo: Dừng tính toán thiết kế lưới"));
}

TEST_F(DesignFixture, AFreeDesignNeedsABasePoint)
{
    scripted.config.designMethod = LevellingMethod::Free;
    grids.setFixed({{"A", "10"}, {"P", "12"}});
    // No row is ticked, so the free design has nothing to carry its datum.
    grids.setDifferences({{"A", "P", "1"}});
    EXPECT_EQ(design(),
              QStringLiteral("Thiết kế lưới tự do cần ít nhất một điểm gốc (mốc cơ sở): hãy đánh dấu điểm gốc"));
    EXPECT_EQ(scripted.stops, 1);
}

TEST_F(DesignFixture, ByHeightDifferences)
{
    scripted.config.designBasis = DesignBasis::Differences;
    grids.setLayout(LevellingLayout::General, false);
    grids.setFixed({{"A", "10"}});
    // With differences as the basis, P and Q need no row in the heights table. Their heights
    // follow the chain, 10 + 1.5 + 0.5 = 12 for Q, and two lines of cofactor 1 add up to 2 under
    // the root.
    grids.setDifferences({{"A", "P", "1.5", "1"}, {"P", "Q", "0.5", "1"}});
    ASSERT_EQ(design(), QString());
    EXPECT_NEAR(point("Q").error, 0.03 * std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(point("Q").height, 12.0, 1e-12);
}

} // namespace
