// The numeric core: numbering, approximate heights, the normal equations
// with the datum constraint, their solution and the cofactors.
#include "network/levelling/levelling_equations.h"
#include "tests/network/levelling/scripted_levelling_host.h"

#include <gtest/gtest.h>

#include <random>

using namespace levelling;
using levelling::testing::LevellingGrids;
using levelling::testing::ScriptedLevellingHost;

namespace {

// Drives the steps of the adjustment one by one on hand-filled arrays instead of grids. The arrays
// count from 1 with a filler at index 0, and the new points are numbered before the fixed ones.
struct CoreFixture : ::testing::Test {
    ScriptedLevellingHost scripted;
    SharedAdjustmentData data;
    LevellingState state;
    LevellingRun run{data, state, scripted.host};

    // Points 1..n new, then the fixed points, with their heights.
    void points(const NameList& names, const RealList& heights, int fixed)
    {
        // The filler at index 0 is not counted: {"", "P1", "A"} with one fixed point gives
        // PointCount 2 and NewCount 1, so A is number 2.
        data.PointName = names;
        data.PointH = heights;
        data.PointCount = int(names.size()) - 1;
        data.FixedCount = fixed;
        data.NewCount = data.PointCount - fixed;
    }
    void observe(int from, int to, double dh)
    {
        // Resizing to the old count plus one creates the filler slot on the first call and cuts
        // off leftovers once a test has set ObservationCount back to 0. The new entry then lands
        // at the index equal to the raised count, so the resizing must come before the increment.
        data.DistanceFrom.resize(data.ObservationCount + 1);
        data.DistanceTo.resize(data.ObservationCount + 1);
        data.HeightDifference.resize(data.ObservationCount + 1);
        ++data.ObservationCount;
        data.DistanceFrom.push_back(from);
        data.DistanceTo.push_back(to);
        data.HeightDifference.push_back(dh);
    }
    QString failure(const std::function<void()>& step) { return levelling::testing::FailureText(step); }
};

TEST_F(CoreFixture, OneUnknown)
{
    points({"", "P1", "A"}, {0, 11.5, 10.0}, 1);
    observe(2, 1, 1.52);
    LevellingNormals normals(1);
    const ObservationRow row = BuildHeightDifferenceRow(data, 1);
    // The free term is the difference of the approximate heights minus the measured one, here 1.5
    // - 1.52 = -0.02. The correction is therefore +0.02 and lifts P1 to 11.52.
    EXPECT_DOUBLE_EQ(row.l, 11.5 - 10.0 - 1.52);
    normals.add(row, 2.0);
    SolveLevellingNormalEquations(run, normals);
    // x = -[pl]/(1,1) with [pl] = 2 * (+1) * l and (1,1) = 2.
    EXPECT_NEAR(state.Corrections[1], -(2.0 * row.l) / 2.0, 1e-15);
    // One observation for one unknown leaves no residual.
    EXPECT_NEAR(state.Pvv, 0.0, 1e-15);
    // The inversion receives only the run, not the normals, so it works on what the solution left
    // there and has to come after it.
    InvertLevellingNormalMatrix(run);
    EXPECT_DOUBLE_EQ(LevellingCofactor(run, 1, 1), 0.5);
}

TEST_F(CoreFixture, HeldPointsAddToTheFreeTermsAndToPll)
{
    // A fixed-to-fixed difference only adds to [pll]; a fixed-to-new one to
    // the new point's diagonal and free term.
    points({"", "P1", "A", "B"}, {0, 11.0, 10.0, 12.0}, 2);
    observe(2, 3, 2.01); // A -> B: l = -0.01
    observe(2, 1, 1.0); // A -> P1: l = 0
    LevellingNormals normals(1);
    normals.add(BuildHeightDifferenceRow(data, 1), 4.0);
    normals.add(BuildHeightDifferenceRow(data, 2), 1.0);
    SolveLevellingNormalEquations(run, normals);
    EXPECT_NEAR(state.Corrections[1], 0.0, 1e-15);
    // The whole sum comes from the line A to B, 4 * 0.0001 = 0.0004, because no correction can
    // change a difference between two held points.
    EXPECT_NEAR(state.Pvv, 4.0 * 0.01 * 0.01, 1e-15);
    InvertLevellingNormalMatrix(run);
    // The weight 4 of the line A to B stays out of the matrix; only the line to P1, weight 1, is
    // on its diagonal.
    EXPECT_DOUBLE_EQ(LevellingCofactor(run, 1, 1), 1.0);
    // Held points bring no cofactor of their own, so the difference A to P1 has just that of P1.
    EXPECT_DOUBLE_EQ(HeightDifferenceCofactor(run, 2, 1, 1), 1.0); // one end held
    EXPECT_DOUBLE_EQ(HeightDifferenceCofactor(run, 2, 3, 1), 0.0); // both held
}

TEST_F(CoreFixture, TheDatumConstraintOfTwoStableBasePoints)
{
    // Two base points, both unknown, one line of weight p between them: the
    // constraint adds 1000 to both diagonals and to their common element.
    points({"", "A", "B"}, {0, 10.0, 12.0}, 0);
    observe(1, 2, 2.0);
    const double p = 2.5;
    LevellingNormals normals(2);
    normals.add(BuildHeightDifferenceRow(data, 1), p);
    normals.addBaseDatumConstraint(2, 0, 0, IntList{0, 0, 0});
    SolveLevellingNormalEquations(run, normals);
    InvertLevellingNormalMatrix(run);
    // With p = 2.5 this is a = 1002.5, b = 997.5 and det = (a - b)(a + b) = 5 * 2000 = 10000, so
    // the cofactors are 0.10025 and -0.09975. Without the 1000 the determinant would be zero.
    const double a = p + 1000, b = -p + 1000, det = a * a - b * b;
    EXPECT_NEAR(LevellingCofactor(run, 1, 1), a / det, 1e-15);
    EXPECT_NEAR(LevellingCofactor(run, 1, 2), -b / det, 1e-15);
    // The unstable one stays out: a single base point left, and the other's
    // height is then free to follow the line.
    LevellingNormals held(2);
    held.add(BuildHeightDifferenceRow(data, 1), p);
    // The list now names point 2 as left out, so the 1000 goes to the diagonal of point 1 only.
    // The matrix is {1002.5, -2.5; -2.5, 2.5} with determinant 2500, and 2.5 / 2500 = 0.001.
    held.addBaseDatumConstraint(2, 0, 1, IntList{0, 2, 0});
    SolveLevellingNormalEquations(run, held);
    InvertLevellingNormalMatrix(run);
    EXPECT_NEAR(LevellingCofactor(run, 1, 1), 1.0 / 1000, 1e-15);
}

TEST_F(CoreFixture, ANewPointWithoutObservationsIsSingular)
{
    points({"", "P1", "P2", "A"}, {0, 11, 12, 10}, 1);
    // Only P1 is observed. The row and column of P2 stay zero, which makes the matrix singular.
    observe(3, 1, 1.0);
    LevellingNormals normals(2);
    normals.add(BuildHeightDifferenceRow(data, 1), 1.0);
    // The run kind selects the wording of the message: with 0 both the caption and the text name
    // the constrained adjustment.
    state.LevellingRunKind = 0;
    EXPECT_EQ(failure([&] { SolveLevellingNormalEquations(run, normals); }), QStringLiteral("Dừng chạy"));
    ASSERT_EQ(scripted.asked.size(), 1u);
    EXPECT_EQ(scripted.asked[0].caption, QStringLiteral("BÌNH SAI LƯỚI ĐỘ CAO PHỤ THUỘC"));
    EXPECT_EQ(scripted.asked[0].text,
              QStringLiteral("Lỗi: ma trận suy biến, do chọn phương pháp sai hoặc đồ hình không đúng [Đang chọn phương "
                             "pháp bình sai là phụ thuộc]"));
    EXPECT_EQ(scripted.asked[0].buttons, platform::DialogButtons::Ok);
    EXPECT_EQ(scripted.stops, 1);
    EXPECT_EQ(data.PointCount, 0); // reset
}

TEST_F(CoreFixture, NumberingAndItsFaults)
{
    LevellingGrids grids;
    run.setGrids(&grids.fixedHeights, &grids.differences, &grids.routes);
    // Refills everything the numbering reads before each call, since a call uses up the
    // candidates. With ObservationGridRow emptied, the row named in a message equals the
    // observation number.
    auto prepare = [&](const NameList& from, const NameList& to) {
        data.FixedCount = 1;
        data.FixedName = {QString(), "A"};
        data.DistanceFromName = from;
        data.DistanceToName = to;
        data.ObservationCount = int(from.size()) - 1;
        state.CandidateName = {QString(), "P2", "P1", "P2", "P3"};
        state.CandidateCount = 4;
        state.ObservationGridRow.clear();
    };
    prepare({QString(), "A", "P2", "P1"}, {QString(), "P2", "P1", "P3"});
    ASSERT_EQ(failure([&] { IndexLevellingObservations(run); }), QString());
    // P2 stands twice among the candidates but gets one number. New points keep the order of their
    // first appearance, and the fixed A follows as number 4.
    EXPECT_EQ(data.PointName, (NameList{QString(), "P2", "P1", "P3", "A"}));
    EXPECT_EQ(data.NewCount, 3);
    EXPECT_EQ(data.DistanceFrom, (IntList{0, 4, 1, 2}));
    EXPECT_EQ(data.DistanceTo, (IntList{0, 1, 2, 3}));
    EXPECT_EQ(state.CandidateCount, 0);

    // Both names of row 3 are unknown, and the from side is the one reported. The next call
    // repairs that side so that the to side gets its turn.
    prepare({QString(), "A", "P2", "X"}, {QString(), "P2", "P1", "Y"});
    EXPECT_EQ(failure([&] { IndexLevellingObservations(run); }),
              QStringLiteral("Tên chênh cao (điểm trước) dòng: 3, cột: 1 không hợp lệ"));
    // cellColor takes the column first, then the row, the reverse of the order in the message.
    EXPECT_EQ(grids.differences.cellColor(1, 3), platform::kGridRed);
    prepare({QString(), "A", "P2", "P1"}, {QString(), "P2", "P1", "Y"});
    EXPECT_EQ(failure([&] { IndexLevellingObservations(run); }),
              QStringLiteral("Tên chênh cao (điểm sau) dòng: 3, cột: 2 không hợp lệ"));
}

TEST_F(CoreFixture, ThePointListOfTheDrawing)
{
    data.FixedCount = 2;
    data.FixedName = {QString(), "A", "B"};
    data.ObservationCount = 3;
    data.DistanceFromName = {QString(), "A", "P2", "P3"};
    data.DistanceToName = {QString(), "P1", "B", "P1"};
    // The count is preset to a value that does not fit the five names, to show that building the
    // list sets NewCount but leaves PointCount alone.
    data.PointCount = 7;
    BuildLevellingPointList(run);
    EXPECT_EQ(data.PointName, (NameList{QString(), "P1", "P2", "P3", "A", "B"}));
    EXPECT_EQ(data.NewCount, 3);
    EXPECT_EQ(data.PointCount, 7);
}

// The passes over the observations as they read, one sweep after another.
RealList passesByTheLetter(const SharedAdjustmentData& d)
{
    // Works on a copy, so the shared heights stay as they are. The fixed heights in it are the
    // starting points; only the new ones are marked unknown.
    RealList H = d.PointH;
    const int n = d.NewCount;
    for (int k = 1; k <= n; ++k)
        H[k] = kUnknownHeight;
    int set = 0;
    // Each pass sets at least one more height as long as a line joins a known point to an unknown
    // one, so n + 1 passes are enough for every point within reach.
    for (int pass = 0; pass <= n && set < n; ++pass)
        for (int i = 1; i <= d.ObservationCount && set < n; ++i) {
            const int a = d.DistanceFrom[i], b = d.DistanceTo[i];
            // A height found here is used at once by the later lines of the same pass, so the
            // result depends on the order of the observations. After this step both ends are known
            // and the reverse step below does not run for the same line.
            if (H[a] != kUnknownHeight && H[b] == kUnknownHeight) {
                H[b] = H[a] + d.HeightDifference[i];
                ++set;
            }
            if (H[a] == kUnknownHeight && H[b] != kUnknownHeight) {
                H[a] = H[b] - d.HeightDifference[i];
                ++set;
            }
        }
    return H;
}

TEST_F(CoreFixture, ApproximateHeightsAreThoseOfThePasses)
{
    // The fixed seed makes every run of the test draw the same networks.
    std::mt19937 random(7);
    for (int trial = 0; trial < 20; ++trial) {
        // The networks grow from 5 to 138 new points, with 1, 2 or 3 fixed points in turn.
        const int n = 5 + trial * 7, fixed = 1 + trial % 3;
        NameList names(1);
        RealList heights(1, 0.0);
        for (int k = 1; k <= n + fixed; ++k) {
            names.push_back(QStringLiteral("P%1").arg(k));
            heights.push_back(k > n ? 10.0 * k : 0.0);
        }
        points(names, heights, fixed);
        // The fixed heights stand in two places, at the end of PointH and here from index 1, and
        // must agree.
        data.FixedH = {0.0};
        for (int j = 1; j <= fixed; ++j)
            data.FixedH.push_back(heights[n + j]);
        // points() does not touch the observations, so those of the last trial are cleared here.
        data.ObservationCount = 0;
        data.DistanceFrom.assign(1, 0);
        data.DistanceTo.assign(1, 0);
        data.HeightDifference.assign(1, 0.0);
        // A chain through every new point from a fixed one, then extra lines,
        // all in shuffled order and direction.
        std::vector<std::pair<int, int>> lines;
        std::vector<int> order(n);
        for (int k = 0; k < n; ++k)
            order[k] = k + 1;
        std::shuffle(order.begin(), order.end(), random);
        // The chain starts from the first fixed point, number n + 1. It ties every new point to a
        // known height, so the computation cannot stop for a point out of reach.
        int previous = n + 1;
        for (int k : order) {
            lines.emplace_back(previous, k);
            previous = k;
        }
        for (int e = 0; e < n; ++e)
            lines.emplace_back(1 + int(random() % (n + fixed)), 1 + int(random() % (n + fixed)));
        std::shuffle(lines.begin(), lines.end(), random);
        std::uniform_real_distribution<double> dh(-5, 5);
        // Extra lines may have drawn the same point twice; those are dropped. The differences are
        // random and contradict one another, so a point's height depends on which line reaches it
        // first. The exact comparison below thus checks the choice of line as well as the sums.
        for (auto [a, b] : lines)
            if (a != b)
                random() % 2 ? observe(a, b, dh(random)) : observe(b, a, dh(random));
        const RealList expected = passesByTheLetter(data);
        ComputeApproximateHeights(run);
        for (int k = 1; k <= data.PointCount; ++k)
            ASSERT_EQ(data.PointH[k], expected[k]) << "trial " << trial << " point " << k;
    }
}

TEST_F(CoreFixture, ANewPointOutOfReachStopsTheRun)
{
    points({"", "P1", "P2", "A"}, {0, 0, 0, 10}, 1);
    data.FixedH = {0.0, 10.0};
    observe(3, 1, 1.0);
    // The only line of P2 runs from P2 to itself, so no known height can ever reach it.
    observe(2, 2, 0.5);
    EXPECT_EQ(failure([&] { ComputeApproximateHeights(run); }),
              QStringLiteral("Xem lại số liệu hoặc đồ hình lưới, không thể tính được cao độ gần đúng"));
}

TEST_F(CoreFixture, TheInversionShowsProgressFromAHundredUnknownsOn)
{
    // The two sizes lie on either side of the limit: 99 unknowns give no progress line, 300 give
    // 99 of them.
    for (int n : {99, 300}) {
        scripted.statusLines.clear();
        NameList names(1);
        RealList heights(1, 0.0);
        for (int k = 1; k <= n + 1; ++k) {
            names.push_back(QString::number(k));
            heights.push_back(double(k));
        }
        // Must be reset before the lines are added: observe() appends behind this count, and the
        // rows below are read from index 1 on.
        data.ObservationCount = 0;
        points(names, heights, 1);
        LevellingNormals normals(n);
        for (int k = 1; k <= n; ++k) {
            // A single chain, from the fixed point n + 1 to 1, then 1 to 2 and so on. Each line of
            // weight 1 adds 1 to the cofactor of the height.
            observe(k == 1 ? n + 1 : k - 1, k, 1.0);
            normals.add(BuildHeightDifferenceRow(data, k), 1.0);
        }
        SolveLevellingNormalEquations(run, normals);
        InvertLevellingNormalMatrix(run);
        EXPECT_EQ(scripted.statusLines.count(QStringLiteral("Đang nghịch đảo ma trận ")), n < 100 ? 0 : 99) << n;
        // A line from the fixed point: Q(k,k) = k, Q(j,k) = min(j, k).
        EXPECT_NEAR(LevellingCofactor(run, n, n), n, 1e-9);
        EXPECT_NEAR(LevellingCofactor(run, n - 1, n), n - 1, 1e-9);
    }
}

TEST_F(CoreFixture, AStopDuringTheInversionEndsTheRun)
{
    NameList names(1);
    RealList heights(1, 0.0);
    for (int k = 1; k <= 6; ++k) {
        names.push_back(QString::number(k));
        heights.push_back(double(k));
    }
    points(names, heights, 1);
    LevellingNormals normals(5);
    for (int k = 1; k <= 5; ++k) {
        observe(k == 1 ? 6 : k - 1, k, 1.0);
        normals.add(BuildHeightDifferenceRow(data, k), 1.0);
    }
    SolveLevellingNormalEquations(run, normals);
    // Counted from the pumps already made, so the stop falls into the inversion and not into the
    // solution before it. Five unknowns are enough: the inversion notices a stop even at sizes
    // where it shows no progress.
    scripted.stopAfterPumps = scripted.pumps + 2;
    EXPECT_EQ(failure([&] { InvertLevellingNormalMatrix(run); }), QStringLiteral("Dừng tính toán bình sai"));
    EXPECT_EQ(scripted.host.errorText(), QStringLiteral("Cảnh báo: Dừng tính toán bình sai"));
}

} // namespace
