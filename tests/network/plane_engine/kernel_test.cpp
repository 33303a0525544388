// A-priori errors, weights, equations, the packed solution and inversion, and
// the number texts of the result tables.
#include "network/plane_engine/accuracy.h"
#include "network/plane_engine/apriori.h"
#include "network/plane_engine/equations.h"
#include "network/plane_engine/network_criteria.h"
#include "network/plane_engine/normal_solver.h"
#include "network/plane_engine/result_files.h"
#include "network/plane_engine/sparse_normal_factor.h"
#include "common/plane_geometry.h"
#include "scripted_plane_host.h"
#include "tests/support/counted_heap.h"

#include "platform/core/file_io.h"

#include <QTemporaryDir>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <stdexcept>

using namespace plane_engine;
using plane_engine::testing::ScriptedPlaneHost;
using platform::DialogAnswer;

namespace {

// Everything a test needs for one engine run. The members are built in the order they are
// declared, so the data, the state and the host exist before the run that is bound to them. What a
// test writes into d or host.config afterwards is what the engine functions read through run. Each
// test or case makes its own Kernel, so questions, marks and matrices do not leak from one case to
// the next.
struct Kernel {
    SharedAdjustmentData d;
    PlaneAdjustmentState s;
    ScriptedPlaneHost host;
    PlaneRun run{d, s, host};
};

} // namespace

// The boxes hold texts in millimetres and seconds, while the distance errors are kept in
// centimetres: "3mm" is read as 0.3 and "0.5mm" as 0.05. An empty or unreadable box quietly takes
// its default, but a zero is put to the user. Yes takes a default and goes on, No ends the run
// with PlaneRunStopped. For the angle the two ways differ: an empty box gives 3, a zero answered
// with Yes gives 5.
TEST(PlaneApriori, BoxTextsDefaultsAndZeroQuestions)
{
    // One row is the four box texts, the scripted answers in the order the questions come, the
    // four errors expected, the number of questions and whether the run stops. The errors of a row
    // that stops are not compared.
    struct Case {
        QString angle, a, b, azimuth;
        std::vector<DialogAnswer> answers;
        double angleError, aError, bError, azimuthError;
        int questions;
        bool stops;
    } cases[] = {
        {"5.0\"", "3mm", "2mm", "1.0\"", {}, 5, 0.3, 0.2, 1, 0, false},
        {"", "3mm", "2mm", "1\"", {}, 3, 0.3, 0.2, 1, 0, false},            // empty angle box: 3"
        {"abc", "x", "", "?", {}, 3, 0.3, 0.2, 1, 0, false},                // not numbers: defaults
        {"0.5\"", "0.5mm", "0.1mm", "1", {}, 0.5, 0.05, 0.01, 1, 0, false}, // full precision
        {"0.0\"", "3mm", "2mm", "1\"", {DialogAnswer::Yes}, 5, 0.3, 0.2, 1, 1, false},
        {"5\"", "0mm", "2mm", "1\"", {DialogAnswer::No}, 5, 0, 0.2, 1, 1, true},
        {"5\"", "3mm", "0", "0\"", {DialogAnswer::Yes, DialogAnswer::Yes}, 5, 0.3, 0.2, 1, 2, false},
    };
    for (const Case& c : cases) {
        Kernel k;
        k.host.config.angleErrorText = c.angle;
        k.host.config.distanceErrorAText = c.a;
        k.host.config.distanceErrorBText = c.b;
        k.host.config.azimuthErrorText = c.azimuth;
        k.host.answers.assign(c.answers.begin(), c.answers.end());
        if (c.stops) {
            EXPECT_THROW(ReadAprioriErrors(k.run), PlaneRunStopped) << c.angle.toStdString();
        } else {
            ReadAprioriErrors(k.run);
            EXPECT_DOUBLE_EQ(k.d.AngleError, c.angleError) << c.angle.toStdString();
            EXPECT_DOUBLE_EQ(k.d.DistanceErrorA, c.aError);
            EXPECT_DOUBLE_EQ(k.d.DistanceErrorB, c.bError);
            EXPECT_DOUBLE_EQ(k.d.AzimuthError, c.azimuthError);
        }
        // Counted for the stopping row too. It shows that a question is asked once for each zero
        // box and not at all for an empty or unreadable one.
        EXPECT_EQ(int(k.host.asked.size()), c.questions);
    }
    // The texts of the marks and of a zero question.
    Kernel k;
    // The two ways of replacing a box in one run: the empty angle box is filled without a
    // question, the zero azimuth box only after the Yes scripted below.
    k.host.config.angleErrorText = "";
    k.host.config.azimuthErrorText = "0.0\"";
    k.host.answers = {DialogAnswer::Yes};
    ReadAprioriErrors(k.run);
    // Just the replaced boxes are marked, the angle before the azimuth, each with the text it now
    // shows.
    ASSERT_EQ(k.host.markedBoxes.size(), 2u);
    EXPECT_EQ(k.host.markedBoxes[0], std::make_pair(AprioriBox::Angle, QStringLiteral("3\"")));
    EXPECT_EQ(k.host.markedBoxes[1], std::make_pair(AprioriBox::Azimuth, QStringLiteral("1.0\"")));
    // The first question is the azimuth's, since the empty angle box asked nothing. Its text says
    // that the error of the measured azimuth is 0 and offers Yes for the default or No to enter it
    // again.
    EXPECT_EQ(k.host.asked[0].caption, QStringLiteral("BRELKO"));
    EXPECT_EQ(k.host.asked[0].text,
              QStringLiteral("Sai số đo phương vị mafa = 0  \"Đặt mặc định = 1\": Ấn Yes; hay đặt lại: Ấn No\"?"));
}

// A weight is the square of the unit weight error divided by the observation's own standard error.
// The test runs the same observations twice, first with the angle error as unit weight and
// individual errors in use, then with unit weight 1 in the single traverse layout, where the
// individual errors are passed over.
TEST(PlaneApriori, Weights)
{
    Kernel k;
    k.d.AngleError = 5;
    k.d.DistanceErrorA = 0.5;
    k.d.DistanceErrorB = 0;
    k.d.AzimuthError = 2;
    k.d.AngleCount = 2;
    // The lists count from 1, so slot 0 is a filler. A 0 in an own-error list means that the
    // observation has no error of its own and takes the general one, as angle 1 does here.
    k.d.AngleErrorOwn = {0, 0, 2.5};
    k.d.DistanceCount = 2;
    k.d.DistanceValue = {0, 1000, 2000};
    k.d.DistanceGridValue = {0, 999.9, 1999.8};
    k.d.DistanceErrorOwn = {0, 0, 0.01};
    k.d.AzimuthCount = 1;
    k.host.config.unitWeight = UnitWeightChoice::Mb;
    // With true, the measured lengths and the grid lengths change places, so DistanceValue holds
    // 999.9 afterwards and the original 1000 is kept in DistanceGridValue.
    FormWeights(k.run, true);
    EXPECT_DOUBLE_EQ(k.d.UnitWeightError, 5);
    EXPECT_DOUBLE_EQ(k.d.AngleWeight[1], 1);
    EXPECT_DOUBLE_EQ(k.d.AngleWeight[2], 4);          // own error 2.5"
    // The general error of 0.5 cm is 0.005 m, so the weight is (5 / 0.005)^2 = 1,000,000. The
    // second distance has its own 0.01 m, which is in metres already, and gets (5 / 0.01)^2 =
    // 250,000.
    EXPECT_NEAR(k.d.DistanceWeight[1], 1e6, 1e-6);    // ms 5 mm
    EXPECT_NEAR(k.d.DistanceWeight[2], 2.5e5, 1e-6);  // own 10 mm
    // (5 / 2)^2 = 6.25, from the unit weight error of 5" and the azimuth error of 2".
    EXPECT_DOUBLE_EQ(k.d.AzimuthWeight[1], 6.25);
    EXPECT_DOUBLE_EQ(k.d.DistanceValue[1], 999.9);    // exchanged
    EXPECT_DOUBLE_EQ(k.d.DistanceGridValue[1], 1000);

    k.host.config.unitWeight = UnitWeightChoice::One;
    k.host.config.layout = DataLayout::SingleTraverse; // no own errors
    FormWeights(k.run, false);
    // Now 1 / 5^2 = 0.04 for both angles. The 2.5" still stored for the second one would have
    // given 0.16.
    EXPECT_DOUBLE_EQ(k.d.AngleWeight[1], 0.04);
    EXPECT_DOUBLE_EQ(k.d.AngleWeight[2], 0.04);
    EXPECT_NEAR(k.d.DistanceWeight[1], 1.0 / 0.005 / 0.005, 1e-6);
    // The A part is in centimetres, the B part in centimetres per kilometre and the result in
    // metres. For 1000 m the linear form gives 0.3 + 0.2 * 1 = 0.5 cm = 0.005 m, the root of
    // squares sqrt(0.09 + 0.04) = 0.36056 cm.
    EXPECT_NEAR(DistanceStandardError(0.3, 0.2, 1000, DistanceErrorFormula::Linear), 0.005, 1e-15);
    EXPECT_NEAR(DistanceStandardError(0.3, 0.2, 1000, DistanceErrorFormula::RootSumSquare), 0.0036055512754639, 1e-15);
}

// One small network is rearranged step by step. It checks the free term (computed minus measured,
// in seconds), the place each coefficient takes in the packed normal matrix, and that fixed points
// leave no trace there except in the last element. Point 1 is the new one, points 2 to 4 are
// fixed.
TEST(PlaneEquations, FreeTermsAreFoldedAndFixedPointsSkipped)
{
    Kernel k;
    SharedAdjustmentData& d = k.d;
    d.NewCount = 1;
    d.FixedCount = 3;
    d.PointCount = 4;
    d.PointName = {"", "P", "A", "B", "C"};
    // X is the northing and Y the easting. P lies 1000 m north of A and 1 cm to the west, so the
    // azimuth from A to P is about 2.06" short of a full circle.
    d.PointX = {0, 1000, 0, 1000, 0};
    d.PointY = {0, -0.01, 0, 1000, 1000};
    // Without grid corrections the free terms follow from the coordinates alone and can be worked
    // out by hand.
    d.NoGridReduction = 1;
    // Azimuth A -> P measured 0°00'05", computed 359°59'58": l = -7", not +1295993".
    d.AzimuthCount = 1;
    d.AzimuthFrom = {0, 2};
    d.AzimuthTo = {0, 1};
    d.AzimuthDeg = {0, 0};
    d.AzimuthMin = {0, 0};
    d.AzimuthSec = {0, 5};
    double l = 0;
    const double alpha = AzimuthEquation(k.run, 1, &l);
    // The returned azimuth is in radians within one positive turn: atan2(-0.01, 1000) is -0.00001
    // rad or -2.0626", which comes back as 1296000 - 2.0626.
    EXPECT_NEAR(alpha * kRho, 1296000 - 2.0626, 1e-3);
    EXPECT_NEAR(l, -7.0626, 1e-3);
    // The folded range takes in +648000 but not -648000, so half a turn has a single value
    // whichever side it comes from. Other values move by a full circle: 1295990 - 1296000 = -10.
    EXPECT_DOUBLE_EQ(FoldSeconds(648000), 648000);
    EXPECT_DOUBLE_EQ(FoldSeconds(-648000), 648000);
    EXPECT_DOUBLE_EQ(FoldSeconds(1295990), -10);

    // An angle of three fixed points adds only p l^2 to [pll].
    d.PointX = {0, 1000, 1000, 0, 0};
    // Seen from B at (0, 1000), A at (1000, 1000) lies due north and C at (0, 2000) due east, so
    // the clockwise angle from A to C is exactly 90°.
    d.PointY = {0, -0.01, 1000, 1000, 2000};
    d.AngleCount = 1;
    d.AngleLeft = {0, 2};
    d.AngleMiddle = {0, 3};
    d.AngleRight = {0, 4};
    d.AngleDeg = {0, 90};
    d.AngleMin = {0, 0};
    d.AngleSec = {0, 3};
    // Two unknowns, the X and Y of the single new point. The normal matrix has one more row for
    // the constants, which gives 3 * 4 / 2 = 6 packed elements; the vector has 7 because position
    // 0 is not used.
    const int u = 2;
    k.s.NormalMatrixSize = 6;
    k.s.NormalMatrix.assign(7, 0.0);
    k.s.IterationNo = 1;
    AngleEquation(k.run, 1, &l);
    EXPECT_NEAR(l, -3, 1e-9); // A-B-C is 90° exactly
    // The 3 is the number of points in the row and 2.0 its weight. Every point has two
    // coefficients, so the free term stands at 2 * 3 + 1 = 7.
    AddRowToNormals(k.s, u, 3, 2.0);
    // Positions 1 to 3 are the block of the unknowns, 4 and 5 the constants b. All three points
    // are fixed, so nothing may reach them.
    for (int pos = 1; pos <= 5; ++pos)
        EXPECT_EQ(k.s.NormalMatrix[pos], 0) << pos;
    // The weight times the squared free term, 2 * (-3)^2 = 18. The row still counts in the sum of
    // squares although it moves no unknown.
    EXPECT_NEAR(k.s.NormalMatrix[6], 2 * 9, 1e-9);
    // An angle with the new point in the middle fills its 2x2 block and b.
    d.AngleLeft[1] = 2;
    d.AngleMiddle[1] = 1;
    d.AngleRight[1] = 3;
    // Cleared, because AddRowToNormals adds to what is already there and the 18 of the fixed angle
    // would stay in the last element.
    k.s.NormalMatrix.assign(7, 0.0);
    AngleEquation(k.run, 1, &l);
    AddRowToNormals(k.s, u, 3, 1.0);
    // The middle point's coefficients are at 3 and 4 and the free term at 7. With weight 1 each
    // packed element is a plain product of two of them, in the order (1,1), (2,1), (2,2), (3,1),
    // (3,2), (3,3). The left and right points are fixed, so their coefficients must not show up.
    const RealList& row = k.s.EquationRow;
    EXPECT_NEAR(k.s.NormalMatrix[1], row[3] * row[3], 1e-9);
    EXPECT_NEAR(k.s.NormalMatrix[2], row[3] * row[4], 1e-9);
    EXPECT_NEAR(k.s.NormalMatrix[3], row[4] * row[4], 1e-9);
    EXPECT_NEAR(k.s.NormalMatrix[4], row[3] * row[7], 1e-9);
    EXPECT_NEAR(k.s.NormalMatrix[5], row[4] * row[7], 1e-9);
    EXPECT_NEAR(k.s.NormalMatrix[6], row[7] * row[7], 1e-9);
    // A computed angle of exactly 2 pi is 0.
    d.PointX = {0, 0, 0, 0, 0};
    d.PointY = {0, 0, 0, 0, 0};
    d.PointX[2] = 10;
    d.PointX[3] = 20;
    d.AngleLeft[1] = 2;
    d.AngleMiddle[1] = 1;
    d.AngleRight[1] = 3; // both rays due north
    // Compared exactly, since a result of a full turn, or just under it, would put the free term's
    // starting value a whole circle away.
    EXPECT_EQ(AngleEquation(k.run, 1, &l), 0.0);
}

// The correction of a direction grows with the northing difference and with the distance from the
// central meridian, and changes sign across it. An angle's correction comes from those of its two
// directions.
TEST(PlaneEquations, GridCorrectionsFollowTheSignedFormula)
{
    const double R = 6371000;
    // delta12 = rho/(6R^2)(x1-x2)(2y1+y2), y from the false easting.
    const double x1 = 2300000, y1 = 600000, x2 = 2290000, y2 = 610000;
    // The eastings less the false 500000 are 100000 and 110000, and the northings differ by 10000,
    // so the correction is about +2.63". The second end counts once and the first twice, so
    // swapping the ends changes more than the sign.
    const double expected = kRho / (6 * R * R) * (x1 - x2) * (2 * 100000.0 + 110000.0);
    // The engine's corrections are common's, R = 6371000 m.
    EXPECT_NEAR(::DirectionReductionToGrid(x1, y1, x2, y2), expected, 1e-12);
    // West of the meridian the sign turns.
    EXPECT_NEAR(::DirectionReductionToGrid(x1, 400000, x2, 390000), -expected, 1e-12);
    // Left and right are the same point seen from one station, so the two direction corrections
    // are equal and cancel.
    EXPECT_NEAR(::AngleReductionToGrid(x2, y2, x1, y1, x2, y2), 0.0, 1e-15);
}

namespace {

// A random sparse symmetric positive definite augmented matrix in packed form.
void randomSystem(int u, unsigned seed, RealList& packed, Eigen::MatrixXd& dense)
{
    // B has three times as many rows as columns, and the r % n == c entries make sure that no
    // column is left empty. B'B is then symmetric and, with independent columns, positive
    // definite. The last of the n = u + 1 columns plays the free terms, so the result already has
    // the bordered form of N, b and the sum of squares. The fixed seed repeats the same system for
    // a given standard library.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> v(-1, 1);
    const int n = u + 1;
    Eigen::MatrixXd B = Eigen::MatrixXd::Zero(3 * n, n);
    for (int r = 0; r < 3 * n; ++r)
        for (int c = 0; c < n; ++c)
            if ((r + 2 * c) % 5 == 0 || r % n == c)
                B(r, c) = v(rng);
    dense = B.transpose() * B;
    // One extra element for the unused position 0: u = 7 gives n = 8 and 36 + 1 = 37 numbers.
    packed.assign(std::size_t(n) * (n + 1) / 2 + 1, 0.0);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= i; ++j)
            packed[PackedPosition(i, j)] = dense(i - 1, j - 1);
}

} // namespace

// SolveNormals works in place on the bordered triangle. Afterwards the last row holds the solution
// and the last corner the remaining sum of squares, and InvertNormals, called after it, turns the
// part of the unknowns into the inverse. The solution is therefore checked between the two calls.
// Eigen gives the same quantities from the untouched dense copy.
TEST(PlaneSolver, PackedEliminationMatchesADenseSolve)
{
    for (int u : {1, 2, 7, 30}) {
        Kernel k;
        Eigen::MatrixXd M;
        randomSystem(u, 100 + u, k.s.NormalMatrix, M);
        const Eigen::MatrixXd N = M.topLeftCorner(u, u);
        const Eigen::VectorXd b = M.col(u).head(u);
        // The minus belongs to observation equations of the form v = A x + l, whose normal
        // equations are N x + b = 0.
        const Eigen::VectorXd x = -N.llt().solve(b);
        // With that x the sum of squares falls from M(u, u) by b' N^-1 b, which is adding the
        // negative b.dot(x).
        const double pvv = M(u, u) + b.dot(x);
        SolveNormals(k.run, u);
        for (int j = 1; j <= u; ++j)
            EXPECT_NEAR(k.s.NormalMatrix[PackedPosition(u + 1, j)], x[j - 1], 1e-9 * (1 + std::fabs(x[j - 1])));
        EXPECT_NEAR(k.s.NormalMatrix[PackedPosition(u + 1, u + 1)], pvv, 1e-9 * std::fabs(M(u, u)));
        InvertNormals(k.run, u);
        const Eigen::MatrixXd Q = N.inverse();
        for (int i = 1; i <= u; ++i)
            EXPECT_NEAR(k.s.NormalMatrix[PackedPosition(i, i)], Q(i - 1, i - 1), 1e-9 * std::fabs(Q(i - 1, i - 1)));
    }
}

TEST(PlaneSolver, ACancelledFillEntryIsStillInverted)
{
    // Eliminating column 1 cancels (3, 2) exactly; Q(3, 2) and what depends
    // on it must still be computed.
    Kernel k;
    // Eliminating column 1 leaves 1 - 1 * 1 / 1 = 0 at (3, 2). The numbers are small integers, so
    // the zero is exact. A solver that took the zero for an entry outside the pattern would skip
    // it in the inversion.
    const double m[3][3] = {{1, 1, 1}, {1, 2, 1}, {1, 1, 3}};
    // Three unknowns and the border row make 4 * 5 / 2 = 10 elements, and position 0 is the
    // eleventh.
    k.s.NormalMatrix.assign(11, 0.0);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= i; ++j)
            k.s.NormalMatrix[PackedPosition(i, j)] = m[i - 1][j - 1];
    k.s.NormalMatrix[PackedPosition(4, 4)] = 1; // b = 0, pll = 1
    SolveNormals(k.run, 3);
    EXPECT_EQ(k.s.NormalMatrix[PackedPosition(3, 2)], 0.0);
    InvertNormals(k.run, 3);
    Eigen::Matrix3d N;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            N(i, j) = m[i][j];
    const Eigen::Matrix3d Q = N.inverse();
    // The whole lower triangle is compared here, not just the diagonal as in the test above. Row
    // by row the inverse is 2.5; -1, 1; -0.5, 0, 0.5.
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= i; ++j)
            EXPECT_NEAR(k.s.NormalMatrix[PackedPosition(i, j)], Q(i - 1, j - 1), 1e-12) << i << j;
}

TEST(PlaneSolver, ProgressOnlyFromOneHundredUnknowns)
{
    for (int u : {99, 200}) {
        Kernel k;
        Eigen::MatrixXd M;
        randomSystem(u, 3, k.s.NormalMatrix, M);
        // A host of its own, so the calls counted are those of this solution and inversion alone.
        // The run still works on the data and state of k, where the matrix was put.
        ScriptedPlaneHost host;
        PlaneRun run(k.d, k.s, host);
        SolveNormals(run, u);
        InvertNormals(run, u);
        if (u < 100)
            EXPECT_EQ(host.progressCalls, 0);
        else
            EXPECT_GT(host.progressCalls, 0);
    }
}

// The normal matrix of a grid of points, two unknowns each, with random
// weights on the links between neighbours (lower triangle).
static SparseNormalFactor::Matrix gridNormals(int side, unsigned seed)
{
    // Each point has the unknowns 2g and 2g + 1. Links add their weight to both diagonals and take
    // it from the element between them, as a network's observations do. The small cross terms have
    // no share on the diagonal, so the result is symmetric but need not be positive definite: side
    // 5 with seed 7 serves below as an indefinite matrix. definiteGrid is the form for tests that
    // need a definite one.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> w(0.5, 2.0);
    std::vector<Eigen::Triplet<double>> t;
    const auto link = [&](int a, int b) {
        for (int c = 0; c < 2; ++c) {
            const double p = w(rng);
            const int i = 2 * a + c, j = 2 * b + c;
            t.emplace_back(i, i, p);
            t.emplace_back(j, j, p);
            t.emplace_back(std::max(i, j), std::min(i, j), -p);
        }
        // Couples one unknown of a with the other one of b. Callers pass a < b, so the row 2b + 1
        // is greater than the column 2a and the entry stays in the lower triangle.
        t.emplace_back(2 * b + 1, 2 * a, 0.1 * w(rng));
    };
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int g = y * side + x;
            // Without this every plain link sum would be zero along a row and a shift of the whole
            // grid would cost nothing.
            t.emplace_back(2 * g, 2 * g, 0.01);
            t.emplace_back(2 * g + 1, 2 * g + 1, 0.01);
            if (x + 1 < side)
                link(g, g + 1);
            if (y + 1 < side)
                link(g, g + side);
        }
    SparseNormalFactor::Matrix A(2 * side * side, 2 * side * side);
    // Entries given for the same place are summed, and the diagonal depends on it: an inner point
    // collects four link weights and the 0.01.
    A.setFromTriplets(t.begin(), t.end());
    A.makeCompressed();
    return A;
}

TEST(PlaneSolver, InversionOnSeveralThreadsGivesTheSameElementsAndCalls)
{
    // Big enough to be split between the threads (supernodal, and simplicial
    // with its own ordering); small ones stay on one.
    for (int side : {5, 48, 100}) {
        const SparseNormalFactor::Matrix A = gridNormals(side, 7);
        const int n = int(A.rows());
        SparseNormalFactor one;
        one.analyzePattern(A);
        one.factorize(A);
        std::vector<int> callsOne;
        // The callback runs once for each column, from the last to the first. The expected list
        // below is n - 1 down to 0.
        one.invert([&](int j) { callsOne.push_back(j); }, 1);
        std::vector<int> expected(n);
        for (int k = 0; k < n; ++k)
            expected[k] = n - 1 - k;
        EXPECT_EQ(callsOne, expected);
        // The callback fills a plain vector without a lock, so the test relies on the calls coming
        // one at a time and in the same order with several threads. The elements are compared as
        // bit patterns, which also tells 0 from -0, so the result may not depend on how the work
        // was split.
        for (int threads : {2, 3, 4}) {
            SparseNormalFactor many;
            many.analyzePattern(A);
            many.factorize(A);
            std::vector<int> calls;
            many.invert([&](int j) { calls.push_back(j); }, threads);
            EXPECT_EQ(calls, expected) << side << " " << threads;
            // The elements on A's pattern, bit for bit.
            for (int c = 0; c < n; ++c)
                for (SparseNormalFactor::Matrix::InnerIterator it(A, c); it; ++it)
                    ASSERT_EQ(std::bit_cast<uint64_t>(one.Q(int(it.row()), c)),
                              std::bit_cast<uint64_t>(many.Q(int(it.row()), c)))
                        << side << " " << threads << " " << it.row() << " " << c;
        }
        if (side == 5) {
            SparseNormalFactor::Matrix full(n, n);
            // A holds the lower triangle only. The dense inverse needs both halves, so they are
            // filled in first.
            full = A.selfadjointView<Eigen::Lower>();
            const Eigen::MatrixXd dense = Eigen::MatrixXd(full).inverse();
            for (int c = 0; c < n; ++c)
                for (SparseNormalFactor::Matrix::InnerIterator it(A, c); it; ++it)
                    EXPECT_NEAR(one.Q(int(it.row()), c), dense(it.row(), c), 1e-9 * std::fabs(dense(c, c)));
        }
    }
}

// A positive definite grid matrix: gridNormals with a diagonal that
// outweighs every row.
static SparseNormalFactor::Matrix definiteGrid(int side, unsigned seed)
{
    // The plain links of a row are balanced by its diagonal, and the cross terms add at most 2 *
    // 0.2 = 0.4 to it. Adding 10 to each diagonal therefore makes the matrix strictly dominant and
    // so positive definite. The diagonal entries are there already, so the pattern does not
    // change.
    SparseNormalFactor::Matrix A = gridNormals(side, seed);
    for (int j = 0; j < A.cols(); ++j)
        A.coeffRef(j, j) += 10.0;
    A.makeCompressed();
    return A;
}

TEST(PlaneSolver, TheSupernodalFactorAgreesWithTheSimplicialOneAndLeavesSingularMatricesToIt)
{
    // A definite matrix is factored supernodal (here from any size): the
    // solution and the inverse on A's pattern agree with the simplicial
    // factor's, and with A x = b.
    for (int side : {3, 40}) {
        const SparseNormalFactor::Matrix A = definiteGrid(side, 5);
        const int n = int(A.rows());
        SparseNormalFactor super, simplicial;
        // The threshold is set before the pattern is analysed. The largest int keeps this factor
        // simplicial whatever the size, and 0 lets the other one go supernodal even for the 18
        // unknowns of side 3.
        simplicial.setSupernodalFrom(std::numeric_limits<int>::max());
        super.setSupernodalFrom(0);
        for (SparseNormalFactor* f : {&super, &simplicial}) {
            f->analyzePattern(A);
            f->factorize(A);
            // A second factorization on the kept ordering, as the iterations do.
            f->factorize(A);
        }
        // Without these checks on the kind of factor, the comparison below could end up setting
        // one kind against itself.
        ASSERT_TRUE(super.supernodal()) << side;
        // CHOLMOD's own thread team is kept out of the factorization only
        // while it runs: the OpenMP setting it came with is back.
        if (const auto levels = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "omp_get_max_active_levels"))) {
            EXPECT_GT(levels(), 0);
        }
        ASSERT_FALSE(simplicial.supernodal());
        // -1 says that no unknown is singular. The original diagonal is passed in along with the
        // factor.
        EXPECT_EQ(super.firstSingular(A.diagonal()), -1);
        Eigen::VectorXd b(n);
        for (int i = 0; i < n; ++i)
            b[i] = std::sin(0.37 * i) + 0.5;
        const Eigen::VectorXd x = super.solve(b), y = simplicial.solve(b);
        SparseNormalFactor::Matrix full(n, n);
        full = A.selfadjointView<Eigen::Lower>();
        EXPECT_LT((full * x - b).norm(), 1e-12 * b.norm());
        EXPECT_LT((x - y).norm(), 1e-12 * y.norm());
        // An empty callback is accepted. The two inversions also use different numbers of threads,
        // so the agreement covers kind and threading together, up to rounding.
        super.invert({}, 2);
        simplicial.invert({}, 1);
        for (int c = 0; c < n; ++c)
            for (SparseNormalFactor::Matrix::InnerIterator it(A, c); it; ++it)
                ASSERT_NEAR(super.Q(int(it.row()), c), simplicial.Q(int(it.row()), c),
                            1e-12 * std::fabs(simplicial.Q(c, c)))
                    << side << " " << it.row() << " " << c;
    }
    // A matrix that is not positive definite, and one with a pivot of 0 (an
    // unknown no observation reaches): the simplicial factor names the same
    // unknown as a factor that never tries the supernodal one.
    SparseNormalFactor::Matrix indefinite = gridNormals(5, 7);
    SparseNormalFactor::Matrix loose = definiteGrid(6, 3);
    // Column 17 gives the elements from the diagonal down and the loop below the ones left of the
    // diagonal in row 17, because just the lower triangle is stored. The values become 0 but stay
    // in the pattern, so the ordering sees an ordinary matrix and the zero pivot turns up in the
    // factorization.
    for (SparseNormalFactor::Matrix::InnerIterator it(loose, 17); it; ++it)
        it.valueRef() = 0;
    for (int j = 0; j < 17; ++j)
        for (SparseNormalFactor::Matrix::InnerIterator it(loose, j); it; ++it)
            if (it.row() == 17)
                it.valueRef() = 0;
    for (const SparseNormalFactor::Matrix* A : {&indefinite, &loose}) {
        SparseNormalFactor super, simplicial;
        simplicial.setSupernodalFrom(std::numeric_limits<int>::max());
        super.setSupernodalFrom(0);
        super.analyzePattern(*A);
        super.factorize(*A);
        simplicial.analyzePattern(*A);
        simplicial.factorize(*A);
        // Asked for supernodal from any size, the factor has fallen back to the simplicial kind,
        // which can name the unknown at fault.
        EXPECT_FALSE(super.supernodal());
        // The test asks that some unknown is named and that both factors name the same one. It
        // does not fix which.
        const int named = simplicial.firstSingular(A->diagonal());
        EXPECT_GE(named, 0);
        EXPECT_EQ(super.firstSingular(A->diagonal()), named);
    }
}

TEST(PlaneSolver, TheSupernodalInverseTakesTheFactorsPlaceAndAgreesWithTheDenseInverse)
{
    // Supernodal from any size: a small grid against the dense inverse, and
    // a bigger one on one and on four threads.
    for (int side : {6, 60}) {
        const SparseNormalFactor::Matrix A = definiteGrid(side, 11);
        const int n = int(A.rows());
        SparseNormalFactor f;
        f.setSupernodalFrom(0);
        f.analyzePattern(A);
        f.factorize(A);
        ASSERT_TRUE(f.supernodal());
        // Ordered by the points' graph (two unknowns a point, as the plane
        // adjustment's are): the same solution.
        {
            SparseNormalFactor paired;
            paired.setSupernodalFrom(0);
            // Fits matrices where 2g and 2g + 1 belong to one point, as gridNormals numbers them.
            // The ordering may differ from that of f, so the solutions are compared with a
            // tolerance and not bit for bit.
            paired.setPairedUnknowns(true);
            paired.analyzePattern(A);
            paired.factorize(A);
            ASSERT_TRUE(paired.supernodal());
            Eigen::VectorXd b(n);
            for (int i = 0; i < n; ++i)
                b[i] = std::cos(0.21 * i);
            const Eigen::VectorXd x = paired.solve(b), y = f.solve(b);
            EXPECT_LT((x - y).norm(), 1e-12 * y.norm()) << side;
        }
        // No second copy of the factor: the inverse is formed in its place,
        // with a few numbers a column beside it at most.
        const size_t factorBytes = f.heldBytes();
        std::vector<int> calls;
        f.invert([&](int j) { calls.push_back(j); }, 1);
        EXPECT_LE(f.heldBytes(), factorBytes + 16 * size_t(n)) << side;
        ASSERT_EQ(int(calls.size()), n);
        for (int k = 0; k < n; ++k)
            ASSERT_EQ(calls[k], n - 1 - k);
        // Spent: a solution or another inversion asks for a new factor.
        EXPECT_THROW(f.solve(Eigen::VectorXd::Ones(n)), std::logic_error);
        EXPECT_THROW(f.invert({}, 1), std::logic_error);
        if (side == 6) {
            SparseNormalFactor::Matrix full(n, n);
            full = A.selfadjointView<Eigen::Lower>();
            const Eigen::MatrixXd dense = Eigen::MatrixXd(full).inverse();
            for (int c = 0; c < n; ++c)
                for (int r = 0; r < n; ++r) {
                    // Q gives 0 for an element that was not computed, and such elements are passed
                    // over unless A itself has an entry there. A is asked with the larger index
                    // first, because it stores the lower triangle, while Q is read with the
                    // indices either way round.
                    if (f.Q(r, c) != 0 || A.coeff(std::max(r, c), std::min(r, c)) != 0) {
                        ASSERT_NEAR(f.Q(r, c), dense(r, c), 1e-12 * std::fabs(dense(c, c))) << r << " " << c;
                    }
                }
            // The small grid ends here. The stop and the comparison between threads are for side
            // 60, with 7200 unknowns.
            continue;
        }
        // Stopped half-way on four threads, then factored again: the same
        // elements to the bit as one thread's.
        SparseNormalFactor g;
        g.setSupernodalFrom(0);
        g.analyzePattern(A);
        g.factorize(A);
        int seen = 0;
        // The exception is thrown inside the callback and must come out of invert as the same
        // type, with four threads at work. The plain counter again relies on calls that do not
        // overlap.
        EXPECT_THROW(g.invert([&](int) {
            if (++seen == n / 2)
                throw std::runtime_error("stop");
        }, 4),
                     std::runtime_error);
        // The half-made inverse has already overwritten part of the factor, so it is formed anew.
        // The analysed pattern is still good and analyzePattern is not repeated.
        g.factorize(A);
        g.invert({}, 4);
        for (int c = 0; c < n; ++c)
            for (SparseNormalFactor::Matrix::InnerIterator it(A, c); it; ++it)
                ASSERT_EQ(std::bit_cast<uint64_t>(f.Q(int(it.row()), c)), std::bit_cast<uint64_t>(g.Q(int(it.row()), c)))
                    << it.row() << " " << c;
    }
}

TEST(PlaneSolver, AStopDuringAThreadedInversionEndsItCleanly)
{
    const SparseNormalFactor::Matrix A = gridNormals(48, 9);
    SparseNormalFactor g;
    g.analyzePattern(A);
    g.factorize(A);
    // The undisturbed one-thread inversion that all the stopped and repeated ones are measured
    // against.
    g.invert({}, 1);
    // Stopped at the first call (the others wait on the top of the tree),
    // half-way and at the last.
    for (int threads : {2, 4})
        for (int at : {1, int(A.rows()) / 2, int(A.rows())}) {
            SparseNormalFactor f;
            f.analyzePattern(A);
            f.factorize(A);
            int calls = 0;
            // With 4608 unknowns the stops come at calls 1, 2304 and 4608. Each must reach the
            // caller as the thrown runtime_error, and no thread may be left waiting for work that
            // will not come.
            EXPECT_THROW(f.invert([&](int) {
                if (++calls == at)
                    throw std::runtime_error("stop");
            }, threads),
                         std::runtime_error);
            // The factor is whole: inverting again gives the elements of one thread.
            f.invert({}, threads);
            // Every 97th diagonal element is enough of a sample. The odd step lands on both
            // unknowns of the points in turn.
            for (int c = 0; c < int(A.rows()); c += 97)
                EXPECT_EQ(f.Q(c, c), g.Q(c, c)) << threads << " " << at;
        }
}

TEST(PlaneResultFiles, LinesAndHeights)
{
    // GPS1 at X 2345678.123, Y 567890.456, H 12.34 with 3 decimals.
    EXPECT_EQ(FormatResultLine("GPS1", 2345678.123, 567890.456, 12.34, true, true, 3),
              QStringLiteral("GPS1   2345678.123  567890.456    12.340 *"));
    // The first flag asks for the height column and the second for the star of a fixed point, so
    // the star stays when the height goes.
    EXPECT_EQ(FormatResultLine("GPS1", 2345678.123, 567890.456, 12.34, false, true, 3),
              QStringLiteral("GPS1   2345678.123  567890.456 *"));
    // Blanks around the name are dropped, and without decimals the value is rounded, not cut:
    // 567890.6 becomes 567891.
    EXPECT_EQ(FormatResultLine(" P1 ", 2345678.4, 567890.6, 0, true, false, 0),
              QStringLiteral("P1       2345678      567891         0"));
    // A field too wide for its place is still parted from the one before.
    EXPECT_EQ(FormatResultLine("A", 12345678901.1234, 1234567.1234, 0, false, false, 4),
              QStringLiteral("A 12345678901.1234 1234567.1234"));

    QTemporaryDir dir;
    Kernel k;
    k.host.config.fileName = dir.filePath("luoi.mb");
    SharedAdjustmentData& d = k.d;
    d.NewCount = 1;
    d.FixedCount = 1;
    d.PointCount = 2;
    d.FigureNewCount = 1;
    d.PointName = {"", "p1", "GPS1"};
    d.PointX = {0, 2345600.5, 2345678.123};
    d.PointY = {0, 567800.25, 567890.456};
    d.FixedName = {"", "GPS1"};
    d.FixedX = {0, 2345678.123};
    d.FixedY = {0, 567890.456};
    d.LengthDecimals = 3;
    QString err;
    // Four lines give three entries: "short" has no second word and is dropped, and the "x" after
    // a height is ignored. "P1" and "p1" are one name, so the later 2.25 replaces 1.5.
    ASSERT_TRUE(platform::writeTextFile(dir.filePath("luoi.h"), "P1 1.5\nGPS1 12.34 x\nshort\np1 2.25\n",
                                        platform::TextEncoding::Utf8, &err));
    ReadHeightsFile(k.run);
    EXPECT_EQ(d.HeightFileCount, 3);
    AssignHeightsFromFile(k.run);
    EXPECT_DOUBLE_EQ(d.PointH[1], 2.25); // the last line of a name wins
    EXPECT_DOUBLE_EQ(d.PointH[2], 12.34);
    WriteResultFiles(k.run);
    platform::DecodedText xyh, xy;
    ASSERT_TRUE(platform::readTextFile(dir.filePath("luoi.xyh"), &xyh));
    ASSERT_TRUE(platform::readTextFile(dir.filePath("luoi.xy"), &xy));
    // The star follows the list of fixed names. Lines end in CR LF, and the name is written as the
    // point has it, "p1", not as the heights file spells it.
    EXPECT_EQ(xyh.text, QStringLiteral("p1   2345600.500  567800.250     2.250\r\nGPS1   2345678.123  567890.456    12.340 *\r\n"));
    EXPECT_EQ(xy.text, QStringLiteral("p1   2345600.500  567800.250\r\nGPS1   2345678.123  567890.456 *\r\n"));
    EXPECT_EQ(k.host.coordinateReportPath, dir.filePath("luoi_THTD.rtf"));

    // Single traverse: OutputNames order; an unknown name gives zeros.
    d.OutputNames = {"", "GPS1", "P1", "Q9"};
    d.OutputNameCount = 3;
    d.PointName[1] = "P1";
    WriteResultFilesInOrder(k.run);
    ASSERT_TRUE(platform::readTextFile(dir.filePath("luoi.xy"), &xy));
    EXPECT_EQ(xy.text, QStringLiteral("GPS1   2345678.123  567890.456 *\r\nP1   2345600.500  567800.250\r\n"
                                      "Q9         0.000       0.000\r\n"));
    // The list is used up by the writing, so it must be filled again before another ordered
    // output.
    EXPECT_TRUE(d.OutputNames.empty());
}

// The files list the points backwards and in capitals, so neither position nor spelling matches
// the point list. Comparing each point with each line would take 200,000 * 200,000 =
// 40,000,000,000 steps, so the matching has to look names up.
TEST(PlaneResultFiles, LargeHeightAndApproximateFilesAreMatchedByName)
{
    // 200,000 points: heights from a file of as many lines (each point's
    // last one), approximate coordinates from another.
    QTemporaryDir dir;
    Kernel k;
    k.host.config.fileName = dir.filePath("big.mb");
    SharedAdjustmentData& d = k.d;
    const int n = 200000;
    d.NewCount = d.PointCount = n;
    d.PointName.assign(size_t(n) + 1, QString());
    QString h, xy;
    for (int i = 1; i <= n; ++i) {
        d.PointName[size_t(i)] = QStringLiteral("p%1").arg(i);
        // Line i names point n + 1 - i, so point k ends up with the value n + 1 - k: point 1 gets
        // 200000 and point 200000 gets 1.
        h += QStringLiteral("P%1 %2\n").arg(n + 1 - i).arg(i);
        xy += QStringLiteral("P%1 %2 %3\n").arg(n + 1 - i).arg(2000000 + i).arg(500000 + i);
    }
    // A second line for point 7, in small letters. It must win over the 199994 from the earlier
    // line.
    h += QStringLiteral("p7 7.5\n");
    QString err;
    ASSERT_TRUE(platform::writeTextFile(dir.filePath("big.h"), h, platform::TextEncoding::Utf8, &err));
    ASSERT_TRUE(platform::writeTextFile(dir.filePath("big.xy"), xy, platform::TextEncoding::Utf8, &err));
    ReadHeightsFile(k.run);
    AssignHeightsFromFile(k.run);
    ReadApproxCoordinatesXy(k.run);
    EXPECT_DOUBLE_EQ(d.PointH[7], 7.5);
    // Every 997th point is checked. Point 7 is not among them (1, 998, 1995 and so on), and the
    // condition keeps it out should the step change.
    for (int i = 1; i <= n; i += 997) {
        if (i != 7) {
            ASSERT_DOUBLE_EQ(d.PointH[size_t(i)], n + 1 - i) << i;
        }
        ASSERT_DOUBLE_EQ(d.PointX[size_t(i)], 2000000 + n + 1 - i) << i;
        ASSERT_DOUBLE_EQ(d.PointY[size_t(i)], 500000 + n + 1 - i) << i;
    }
}

// A heights file that gives a few names over and over holds each entry's
// name and height, the names' text once, and the last height of each name
// wins.
TEST(PlaneResultFiles, AFewNamesOverAndOverHoldTheirTextOnce)
{
    QTemporaryDir dir;
    Kernel k;
    k.host.config.fileName = dir.filePath("f.mb");
    SharedAdjustmentData& d = k.d;
    d.NewCount = d.PointCount = 2;
    d.PointName = {QString(), QStringLiteral("A1"), QStringLiteral("B2")};
    const int pairs = 150000;
    // A pair of lines is 15 characters, so the file has about 2.25 million characters and 300,001
    // entries.
    const QString h = QStringLiteral("a1 12.5\r\nB2 7\r\n").repeated(pairs) + QStringLiteral("A1 3.25\r\n");
    QString err;
    ASSERT_TRUE(platform::writeTextFile(dir.filePath("f.h"), h, platform::TextEncoding::Utf8, &err));
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    // Read after the text was built and written, so the difference counts what ReadHeightsFile
    // adds at its highest point and not the test's own strings.
    const long before = test_support::heapKb(test_support::Heap::Peak);
    ReadHeightsFile(k.run);
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    // Eight bytes for each character of the file allow 120 bytes for a pair of lines, or 60 for an
    // entry. A separate copy of the name's text for every entry would use up much of that.
    EXPECT_LT(peak / double(h.size()), 8.0) << peak / 1048576 << " MB";
    ASSERT_EQ(d.HeightFileCount, 2 * pairs + 1);
    // Names are stored in capitals: the line itself says "a1".
    EXPECT_EQ(d.HeightFileName[1], QStringLiteral("A1"));
    EXPECT_EQ(d.HeightFileName[2 * pairs], QStringLiteral("B2"));
    EXPECT_DOUBLE_EQ(d.HeightFileValue[2 * pairs], 7.0);
    AssignHeightsFromFile(k.run);
    EXPECT_DOUBLE_EQ(d.PointH[1], 3.25);
    EXPECT_DOUBLE_EQ(d.PointH[2], 7.0);
}

// Heights and approximate coordinates among floods of empty and one-word
// lines: the points read as from the plain files, in little more than the
// files' own text.
TEST(PlaneResultFiles, FloodedHeightAndApproximateFilesCostLittleMoreThanTheirText)
{
    QTemporaryDir dir;
    Kernel k;
    k.host.config.fileName = dir.filePath("f.mb");
    SharedAdjustmentData& d = k.d;
    d.NewCount = d.PointCount = 2;
    d.PointName = {QString(), QStringLiteral("A1"), QStringLiteral("B2")};
    // 600,000 empty lines and 300,000 lines with a single word. None of them can be an entry, and
    // none may cost storage of its own.
    const QString flood = QString(600000, QLatin1Char('\n')) + QStringLiteral("x\n").repeated(300000);
    // blanks of every kind part the fields
    const QString h = flood + QStringLiteral("a1 1.25\r\n\tB2\v2 x\f3.5\r\n") + flood;
    const QString xy = flood + QStringLiteral("A1 2000000.5 500000.25\n") + flood + QStringLiteral("b2 2000001 500001 9\n");
    QString err;
    ASSERT_TRUE(platform::writeTextFile(dir.filePath("f.h"), h, platform::TextEncoding::Utf8, &err));
    ASSERT_TRUE(platform::writeTextFile(dir.filePath("f.xy"), xy, platform::TextEncoding::Utf8, &err));
    if (!test_support::restartHeapPeak())
        GTEST_SKIP() << "the heap is not counted here";
    const long before = test_support::heapKb(test_support::Heap::Peak);
    ReadHeightsFile(k.run);
    ReadApproxCoordinatesXy(k.run);
    // The peak covers both reads, but it is divided by the length of the heights text alone, which
    // makes the limit the tighter of the possible ones.
    const double peak = double(test_support::heapKb(test_support::Heap::Peak) - before) * 1024;
    EXPECT_LT(peak / double(h.size()), 8.0) << peak / 1048576 << " MB";
    ASSERT_EQ(d.HeightFileCount, 2);
    EXPECT_EQ(d.HeightFileName[1], QStringLiteral("A1"));
    EXPECT_DOUBLE_EQ(d.HeightFileValue[1], 1.25);
    EXPECT_EQ(d.HeightFileName[2], QStringLiteral("B2"));
    EXPECT_DOUBLE_EQ(d.HeightFileValue[2], 2.0);
    EXPECT_DOUBLE_EQ(d.PointX[1], 2000000.5);
    EXPECT_DOUBLE_EQ(d.PointY[1], 500000.25);
    EXPECT_DOUBLE_EQ(d.PointX[2], 2000001);
    EXPECT_DOUBLE_EQ(d.PointY[2], 500001);
}

// "1,5" has a decimal comma and is not taken as a number. The user is asked whether to stop to
// look at the file and correct it. No stores 0 for that entry and reads on; Yes leaves the reading
// with platform::Failure. The same file is read twice, once for each answer.
TEST(PlaneResultFiles, ABadHeightAsksAndCanAbandon)
{
    QTemporaryDir dir;
    Kernel k;
    k.host.config.fileName = dir.filePath("n.mb");
    ASSERT_TRUE(platform::writeTextFile(dir.filePath("n.h"), "A 1.0\nB 1,5\n", platform::TextEncoding::Utf8));
    k.host.answers = {DialogAnswer::No};
    ReadHeightsFile(k.run);
    EXPECT_EQ(k.d.HeightFileValue[2], 0.0);
    EXPECT_EQ(k.host.asked.at(0).caption, QStringLiteral("UASTRINGLIST"));
    EXPECT_EQ(k.host.asked.at(0).text, QStringLiteral("Dừng để xem và sửa không"));
    k.host.answers = {DialogAnswer::Yes};
    EXPECT_THROW(ReadHeightsFile(k.run), platform::Failure);
}

TEST(PlaneAccuracyTexts, RoundingAndDirections)
{
    // The step named by the rounding shrinks for small values to the leading digit: 57 by hundreds
    // is rounded to tens and gives 60, 750 by thousands is rounded to hundreds and gives 800.
    // Halves go to the even digit, so 1250 becomes 1200, 2500 becomes 2000 and 12345 by tens
    // becomes 12340.
    struct R { double T; RelativeRounding r; const char* text; } rounds[] = {
        {12345, RelativeRounding::Hundreds, "12300"}, {57, RelativeRounding::Hundreds, "60"},
        {7.4, RelativeRounding::Hundreds, "7"},        {12345, RelativeRounding::Units, "12345"},
        {12345, RelativeRounding::Tens, "12340"},      {9.6, RelativeRounding::Thousands, "10"},
        {123456.7, RelativeRounding::Hundreds, "123500"}, {1250, RelativeRounding::Hundreds, "1200"},
        {2500, RelativeRounding::Thousands, "2000"},   {750, RelativeRounding::Thousands, "800"}};
    for (const R& r : rounds)
        EXPECT_EQ(RoundRelative(r.T, r.r), QString(r.text)) << r.T;
    auto dms = [](int d, int m, double s) { return (d + m / 60.0 + s / 3600.0) * std::numbers::pi / 180; };
    EXPECT_EQ(FormatDirectionText(dms(123, 5, 9.996), 2), QStringLiteral("  123 05 10.00"));
    EXPECT_EQ(FormatDirectionText(dms(123, 5, 9.994), 2), QStringLiteral("  123 05 09.99"));
    EXPECT_EQ(FormatDirectionText(dms(7, 45, 30), 1), QStringLiteral("    7 45 30.0"));
    // Rounding the seconds to 60.00 carries through the minutes and degrees, and the full circle
    // of 360 is written as 0.
    EXPECT_EQ(FormatDirectionText(dms(359, 59, 59.996), 2), QStringLiteral("    0 00 00.00"));
    int D, M;
    double S;
    RadToDms(dms(10, 59, 59.996), &D, &M, &S);
    EXPECT_EQ(D, 11);
    EXPECT_EQ(M, 0);
    EXPECT_NEAR(S, 0.004, 1e-6);
}

TEST(PlaneAccuracyTexts, NeighbourRowsGrowPastThirtyEight)
{
    Kernel k;
    SharedAdjustmentData& d = k.d;
    const int around = 45;
    d.PointCount = around + 1;
    d.DistanceCount = around;
    d.DistanceFrom.assign(1, 0);
    d.DistanceTo.assign(1, 0);
    for (int i = 2; i <= around + 1; ++i) {
        d.DistanceFrom.push_back(1);
        d.DistanceTo.push_back(i);
    }
    // DistanceCount is raised by hand below, because the lists and the count are separate and the
    // engine goes by the count.
    d.DistanceFrom.push_back(1); // repeated: counted once
    d.DistanceTo.push_back(2);
    d.DistanceCount++;
    BuildPointLinks(k.run, d.PointCount);
    // A row is its own count, the point itself and then its neighbours: 1 + 1 + 45 = 47 elements.
    // The count in slot 0 includes the point itself, hence 46, and 2 for a point with one
    // neighbour.
    ASSERT_EQ(int(k.s.PointLinks[1].size()), around + 2);
    EXPECT_EQ(k.s.PointLinks[1][0], around + 1);
    EXPECT_EQ(k.s.PointLinks[1][1], 1);
    EXPECT_EQ(k.s.PointLinks[1][2], 2);
    EXPECT_EQ(k.s.PointLinks[2][0], 2);
    // Each link is counted from both of its ends, and the point itself is left out: 2 * 45 = 90.
    EXPECT_EQ(k.s.NeighbourTotal, 2 * around);
}

// Limits change in two steps. ApplyNetworkClass fills the boxes of the model for the chosen class,
// and Datthongsogioihan takes what the boxes then hold over into the limits. Typed values belong
// between the two calls.
TEST(PlaneCriteria, LimitSetsOfTheClasses)
{
    Thongso1 limits;
    // A value no class uses in this test, to show that building the model already writes the first
    // class into the limits.
    limits.Mb = 99;
    NetworkCriteriaModel model(limits);
    // As created: class 1.
    EXPECT_EQ(limits.Mb, 10);
    EXPECT_EQ(limits.MsY, 5000);
    EXPECT_EQ(limits.DsMin, 80);
    EXPECT_EQ(limits.Msk, 5000);
    EXPECT_EQ(limits.GocCD, 20);
    EXPECT_EQ(limits.DsMax, 350);
    EXPECT_EQ(limits.KhGoc, 20);
    EXPECT_EQ(limits.KhTg, 40);
    EXPECT_EQ(limits.DsGocMax, 3000);
    EXPECT_EQ(limits.Mp, 0.05);
    EXPECT_EQ(limits.MsM, 0);
    EXPECT_EQ(limits.Mpv, 15);
    EXPECT_EQ(limits.Mpv1, 0);
    EXPECT_TRUE(limits.Check);

    model.networkClass = kCadastral;
    model.ApplyNetworkClass(limits);
    model.boxText[kSSTPGOC] = "7"; // typed
    model.Datthongsogioihan(limits);
    EXPECT_EQ(limits.Mb, 7);
    EXPECT_EQ(limits.MsM, 0.012);
    EXPECT_EQ(limits.Mpv, 5);
    EXPECT_EQ(limits.Mpv1, 10);
    EXPECT_EQ(limits.MsY, 50000);

    // Choosing another class replaces the boxes, so the typed 7 is gone and Mb becomes 5. Limits
    // that this class lacks, MsM and Mpv1, go back to 0 instead of keeping the cadastral values.
    model.networkClass = kTraverseGrade1;
    model.ApplyNetworkClass(limits);
    model.Datthongsogioihan(limits);
    EXPECT_EQ(limits.Mb, 5);
    EXPECT_EQ(limits.MsM, 0);
    EXPECT_EQ(limits.Mpv, 7.5);
    EXPECT_EQ(limits.Mpv1, 0);

    // "Không kiểm tra": boxes disabled, Check off at once, values kept.
    model.pointErrorText = "0.1";
    model.networkClass = kNoCheck;
    model.ApplyNetworkClass(limits);
    EXPECT_FALSE(model.boxesEnabled);
    EXPECT_FALSE(limits.Check);
    EXPECT_EQ(limits.Mp, 0.05); // not yet accepted
    // Accepting still works with the boxes disabled: the point error typed before the change of
    // class arrives, and the other limits keep those of the class before.
    model.Datthongsogioihan(limits);
    EXPECT_EQ(limits.Mb, 5);
    EXPECT_EQ(limits.Mp, 0.1);
    EXPECT_EQ(limits.Mpv, 7.5);
    EXPECT_EQ(model.pointErrorText, QStringLiteral("0.1"));
    EXPECT_EQ(NetworkClassText(4), QStringLiteral("Lưới địa chính - 25/2014/TT-BTNMT"));
}

extern "C" {
// The program's own kernels with the Fortran calling convention: every argument is a pointer, and
// matrices lie column by column with a leading dimension.
void dgemm_(const char*, const char*, const int*, const int*, const int*, const double*, const double*, const int*,
            const double*, const int*, const double*, double*, const int*);
void dsyrk_(const char*, const char*, const int*, const int*, const double*, const double*, const int*,
            const double*, double*, const int*);
void dtrsm_(const char*, const char*, const char*, const char*, const int*, const int*, const double*,
            const double*, const int*, double*, const int*);
void dpotrf_(const char*, const int*, double*, const int*, int*);
}

TEST(PlaneSolver, TheFactorsDenseKernelsAgreeWithTheSystemsReferenceBlas)
{
    // The program's own kernels against the system's BLAS and LAPACK, opened
    // apart (the program's names take the place of theirs), with every
    // option, on random blocks with leading dimensions beyond their rows.
    void* blas = dlopen("libblas.so.3", RTLD_NOW | RTLD_LOCAL);
    void* lapack = dlopen("liblapack.so.3", RTLD_NOW | RTLD_LOCAL);
    if (!blas || !lapack)
        GTEST_SKIP() << "no reference BLAS and LAPACK on this system";
    const auto gemm = reinterpret_cast<decltype(&dgemm_)>(dlsym(blas, "dgemm_"));
    const auto syrk = reinterpret_cast<decltype(&dsyrk_)>(dlsym(blas, "dsyrk_"));
    const auto trsm = reinterpret_cast<decltype(&dtrsm_)>(dlsym(blas, "dtrsm_"));
    const auto potrf = reinterpret_cast<decltype(&dpotrf_)>(dlsym(lapack, "dpotrf_"));
    ASSERT_TRUE(gemm && syrk && trsm && potrf);
    // If both addresses were the same, every comparison below would set the program's kernel
    // against itself and pass.
    ASSERT_NE(gemm, &dgemm_);
    std::mt19937 rng(13);
    std::uniform_real_distribution<double> u(-1, 1);
    const auto fill = [&](std::vector<double>& v) {
        for (double& x : v)
            x = u(rng);
    };
    // Whole arrays are compared, with the rows beyond the block and, for dsyrk, the triangle that
    // is not asked for. Both sides start from the same copy, so a kernel that writes outside its
    // block is caught. A failed ASSERT leaves this lambda only, and the test goes on with the next
    // combination.
    const auto near = [](const std::vector<double>& a, const std::vector<double>& b, const char* what) {
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_NEAR(a[i], b[i], 1e-11 * (1 + std::fabs(b[i]))) << what << " " << i;
    };
    const int m = 37, n = 29, k = 53, ld = 61;
    for (const char* ta : {"N", "T", "C"})
        for (const char* tb : {"N", "T"})
            for (double beta : {0.0, 1.0, -0.5}) {
                std::vector<double> A(size_t(ld) * 60), B(size_t(ld) * 60), C(size_t(ld) * n);
                fill(A);
                fill(B);
                fill(C);
                std::vector<double> R = C;
                const double alpha = -1.25;
                dgemm_(ta, tb, &m, &n, &k, &alpha, A.data(), &ld, B.data(), &ld, &beta, C.data(), &ld);
                gemm(ta, tb, &m, &n, &k, &alpha, A.data(), &ld, B.data(), &ld, &beta, R.data(), &ld);
                near(C, R, "dgemm");
            }
    for (const char* uplo : {"L", "U"})
        for (const char* t : {"N", "T"})
            for (double beta : {0.0, 1.0, 2.0}) {
                std::vector<double> A(size_t(ld) * 60), C(size_t(ld) * m);
                fill(A);
                fill(C);
                std::vector<double> R = C;
                const double alpha = 0.75;
                dsyrk_(uplo, t, &m, &k, &alpha, A.data(), &ld, &beta, C.data(), &ld);
                syrk(uplo, t, &m, &k, &alpha, A.data(), &ld, &beta, R.data(), &ld);
                near(C, R, "dsyrk");
            }
    for (const char* side : {"L", "R"})
        for (const char* uplo : {"L", "U"})
            for (const char* t : {"N", "T", "C"})
                for (const char* diag : {"N", "U"}) {
                    // The triangle has the order of the side it stands on: 37 on the left of B, 29
                    // on the right.
                    const int order = *side == 'L' ? m : n;
                    std::vector<double> A(size_t(ld) * order), B(size_t(ld) * n);
                    fill(A);
                    fill(B);
                    // Diagonal elements between 4 and 5 keep the solution from blowing up, so
                    // rounding stays inside the tolerance. With "U" the diagonal is taken as 1 and
                    // these values must be ignored.
                    for (int i = 0; i < order; ++i)
                        A[size_t(i) * ld + i] = 4.0 + std::fabs(A[size_t(i) * ld + i]);
                    std::vector<double> R = B;
                    const double alpha = 1.5;
                    dtrsm_(side, uplo, t, diag, &m, &n, &alpha, A.data(), &ld, B.data(), &ld);
                    trsm(side, uplo, t, diag, &m, &n, &alpha, A.data(), &ld, R.data(), &ld);
                    near(B, R, "dtrsm");
                }
    // Cholesky: a definite matrix, and one whose pivot 12 is not positive.
    for (const char* uplo : {"L", "U"})
        for (bool definite : {true, false}) {
            const int order = 40;
            std::vector<double> G(size_t(order) * order), A(size_t(ld) * order, 0.0);
            fill(G);
            for (int i = 0; i < order; ++i)
                for (int j = 0; j < order; ++j) {
                    double s = 0;
                    for (int q = 0; q < order; ++q)
                        s += G[size_t(q) * order + i] * G[size_t(q) * order + j];
                    // G times its transpose plus 1 on the diagonal is definite. In the other case
                    // element 12, index 11, gets -1000 instead, against a sum of at most 40
                    // squares below 1. The eleven pivots before it stay positive, so the
                    // factorization must fail exactly there.
                    A[size_t(j) * ld + i] = s + (i == j ? (definite || i != 11 ? 1.0 : -1e3) : 0.0);
                }
            std::vector<double> R = A;
            int info = -1, refInfo = -1;
            dpotrf_(uplo, &order, A.data(), &ld, &info);
            potrf(uplo, &order, R.data(), &ld, &refInfo);
            EXPECT_EQ(info, refInfo);
            // LAPACK returns 0 for success and otherwise the number, counted from 1, of the first
            // pivot that is not positive.
            EXPECT_EQ(info, definite ? 0 : 12);
            // After a failure the two may have stopped with different parts done, so elements are
            // compared for the definite matrix alone, and in the triangle that uplo names.
            if (definite)
                for (int j = 0; j < order; ++j)
                    for (int i = 0; i < order; ++i)
                        if (*uplo == 'L' ? i >= j : i <= j) {
                            ASSERT_NEAR(A[size_t(j) * ld + i], R[size_t(j) * ld + i], 1e-10) << uplo << i << j;
                        }
        }
    // The function pointers taken from the libraries are not valid after this, so closing comes
    // last.
    dlclose(lapack);
    dlclose(blas);
}
