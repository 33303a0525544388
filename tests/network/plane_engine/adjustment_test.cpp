/*
 * Runs the constrained plane adjustment on synthetic networks whose true coordinates are known,
 * and compares the results with that truth, with a dense reference, with a Python script and
 * between the dense and sparse solvers. A fixture joins shared data, run state and a scripted host
 * into one run; the host supplies the settings and the answers to questions, and records what was
 * asked and reported. The refused and stopped runs must throw PlaneRunStopped and leave no files.
 * Point, observation and table arrays count from 1, with new points placed before fixed ones.
 */
#include "network/plane_engine/accuracy.h"
#include "network/plane_engine/apriori.h"
#include "network/plane_engine/constrained_adjustment.h"
#include "network/plane_engine/result_files.h"
#include "network/plane_engine/row_blocks.h"
#include "reference_adjustment.h"
#include "scripted_plane_host.h"
#include "synthetic_network.h"

#include "platform/core/file_io.h"
#include "platform/core/numtext.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>

using namespace plane_engine;
using namespace plane_engine::testing;
using platform::DialogAnswer;

namespace {

// One adjustment with everything it touches. The folder is temporary and goes away with the
// fixture, so each test sees only the files of its own run.
struct Fixture {
    QTemporaryDir dir;
    SharedAdjustmentData data;
    PlaneAdjustmentState state;
    ScriptedPlaneHost host;
    // Built from data, state and host, so it has to be declared after them. It works on these very
    // members, which ties it to the address of this fixture.
    PlaneRun run{data, state, host};
    SyntheticNetwork truth;

    explicit Fixture(const SyntheticOptions& o, SolverChoice solver = SolverChoice::Auto)
    {
        // Results are named after this file, so "net" is the stem that wrote() looks for.
        host.config.fileName = dir.filePath("net.mb");
        host.config.angleGridCorrection = false;
        host.config.projection = ProjectionChoice::None;
        host.config.solver = solver;
        // Fills data with the observations and approximate coordinates, and returns the true
        // coordinates for comparison.
        truth = BuildSyntheticNetwork(data, o);
    }
    bool wrote(const char* suffix) const { return QFileInfo::exists(dir.filePath(QString("net") + suffix)); }
    // Counts plain files only, so an empty folder means that the run left nothing behind.
    bool wroteAnything() const { return !QDir(dir.path()).entryList(QDir::Files).isEmpty(); }
};

// Reads the number out of a table cell. The red mark that a cell may carry has to go first, or the
// text would not parse.
double number(QString text)
{
    text.remove(kRedMark);
    return platform::parseDouble(text.trimmed());
}

} // namespace

TEST(PlaneConstrainedAdjustment, ExactObservationsGiveTheTrueCoordinates)
{
    for (SolverChoice solver : {SolverChoice::Dense, SolverChoice::Sparse}) {
        SyntheticOptions o;
        o.nx = 6;
        o.ny = 5;
        // The start is moved away from the truth, so the run has to iterate to get back to it.
        o.approxOffset = 0.5;
        Fixture f(o, solver);
        AdjustPlaneNetworkConstrained(f.run);
        for (int i = 1; i <= f.data.NewCount; ++i) {
            EXPECT_NEAR(f.data.PointX[i], f.truth.trueX[i], 1e-6) << i;
            EXPECT_NEAR(f.data.PointY[i], f.truth.trueY[i], 1e-6) << i;
        }
        EXPECT_TRUE(f.state.Converged);
        EXPECT_GE(f.state.IterationNo, 2);
        // Exact observations fit the true coordinates, so hardly any residual is left to estimate
        // an error from.
        EXPECT_LT(f.state.UnitWeightErrorResult, 1e-3);
        // A sound network must run through without a single question.
        EXPECT_TRUE(f.host.asked.empty());
        EXPECT_TRUE(f.wrote(".xyh"));
        EXPECT_TRUE(f.wrote(".xy"));
        EXPECT_EQ(f.host.reportCalls, 1);
        EXPECT_EQ(f.host.reportPointCount, f.data.NewCount);
        EXPECT_EQ(f.host.coordinateReportPath, f.dir.filePath("net_THTD.rtf"));
        EXPECT_EQ(f.host.figureFile, f.host.config.fileName);
    }
}

TEST(PlaneConstrainedAdjustment, NoisyNetworkAgreesWithADenseReference)
{
    for (SolverChoice solver : {SolverChoice::Dense, SolverChoice::Sparse}) {
        SyntheticOptions o;
        o.nx = 5;
        o.ny = 5;
        o.angleNoise = 4;
        o.distanceNoise = 0.004;
        o.azimuthNoise = 1;
        o.seed = 11;
        Fixture f(o, solver);
        // Must come before the adjustment, which overwrites the approximate coordinates in the
        // same data.
        const ReferenceResult ref = ReferenceAdjust(f.data);
        AdjustPlaneNetworkConstrained(f.run);
        const SharedAdjustmentData& d = f.data;
        for (int i = 1; i <= d.NewCount; ++i) {
            EXPECT_NEAR(d.PointX[i], ref.x[i], 1e-6);
            EXPECT_NEAR(d.PointY[i], ref.y[i], 1e-6);
        }
        const double m0 = f.state.UnitWeightErrorResult;
        EXPECT_NEAR(m0, ref.m0, 1e-6 * ref.m0);
        EXPECT_GT(m0, 0.3); // the noise is seen
        for (int i = 1; i <= d.NewCount; ++i) {
            // The reference matrix counts from 0, so point i has its x at 2i-2 and its y at 2i-1;
            // point 3 uses rows 4 and 5.
            const double mx = ref.m0 * std::sqrt(ref.Q(2 * i - 2, 2 * i - 2));
            const double my = ref.m0 * std::sqrt(ref.Q(2 * i - 1, 2 * i - 1));
            EXPECT_NEAR(d.PointErrorX[i], mx, 1e-5 * mx);
            EXPECT_NEAR(d.PointErrorY[i], my, 1e-5 * my);
            EXPECT_NEAR(d.PointErrorP[i], std::hypot(mx, my), 1e-5 * mx);
        }
        ASSERT_GT(d.ReciprocalCount, 0);
        int compared = 0;
        for (int r = 1; r <= d.ReciprocalCount; ++r) {
            // A cell of dashes holds no number to compare.
            if (d.ReciprocalMsText[r].contains("----"))
                continue;
            // The table names its points, so their indices are looked up by name; -1 left over
            // means that a name was not found and fails the assertions below.
            int a = -1, b = -1;
            for (int p = 1; p <= d.PointCount; ++p) {
                if (d.PointName[p] == d.ReciprocalFromName[r])
                    a = p;
                if (d.PointName[p] == d.ReciprocalToName[r])
                    b = p;
            }
            ASSERT_GT(a, 0);
            ASSERT_GT(b, 0);
            // The cell is rounded text, so the tolerance is half a unit of its fourth decimal plus
            // a little slack; the next check allows half a unit of the third. The reference is
            // asked with the smaller index first.
            EXPECT_NEAR(number(d.ReciprocalMsText[r]), ref.mS(std::min(a, b), std::max(a, b)), 0.5e-4 + 1e-9);
            EXPECT_NEAR(number(d.ReciprocalMaText[r]), ref.mA(std::min(a, b), std::max(a, b)), 0.5e-3 + 1e-9);
            ++compared;
        }
        // Without this count the test would also pass if every row had been skipped.
        EXPECT_GT(compared, 2 * d.NewCount);
        EXPECT_TRUE(d.AccuracySummaryText[1].startsWith("Mo = "));
    }
}

TEST(PlaneConstrainedAdjustment, DenseAndSparseSolutionsAgree)
{
    SyntheticOptions o;
    o.nx = 12;
    o.ny = 10;
    o.angleNoise = 3;
    o.distanceNoise = 0.003;
    o.seed = 5;
    // Both fixtures are built from the same options and seed, so the two solvers get the same
    // network.
    Fixture dense(o, SolverChoice::Dense), sparse(o, SolverChoice::Sparse);
    AdjustPlaneNetworkConstrained(dense.run);
    AdjustPlaneNetworkConstrained(sparse.run);
    const SharedAdjustmentData& a = dense.data;
    const SharedAdjustmentData& b = sparse.data;
    EXPECT_EQ(dense.state.IterationNo, sparse.state.IterationNo);
    // The tolerance scales with the value itself, as it does for the point errors below.
    EXPECT_NEAR(dense.state.UnitWeightErrorResult, sparse.state.UnitWeightErrorResult,
                1e-9 * dense.state.UnitWeightErrorResult);
    for (int i = 1; i <= a.NewCount; ++i) {
        EXPECT_NEAR(a.PointX[i], b.PointX[i], 1e-9);
        EXPECT_NEAR(a.PointY[i], b.PointY[i], 1e-9);
        EXPECT_NEAR(a.PointErrorP[i], b.PointErrorP[i], 1e-9 * a.PointErrorP[i]);
    }
    // An assertion, because the loop indexes both tables by the count of the first.
    ASSERT_EQ(a.ReciprocalCount, b.ReciprocalCount);
    for (int r = 1; r <= a.ReciprocalCount; ++r) {
        // The printed texts must be identical, not just close.
        EXPECT_EQ(a.ReciprocalMsText[r], b.ReciprocalMsText[r]);
        EXPECT_EQ(a.ReciprocalMaText[r], b.ReciprocalMaText[r]);
        EXPECT_EQ(a.ReciprocalRatioText[r], b.ReciprocalRatioText[r]);
    }
    for (int k = 1; k <= 7; ++k)
        EXPECT_EQ(a.AccuracySummaryText[k], b.AccuracySummaryText[k]);
}

TEST(PlaneConstrainedAdjustment, TablesAndTestsOnSeveralThreadsAreThoseOfOne)
{
    // A noisy network of 3,600 points with a few gross errors, angles
    // reduced to the grid: its directions, distances and angles part into
    // several blocks each, worked on one thread and on four.
    SyntheticOptions o;
    o.nx = 60;
    o.ny = 60;
    o.angleNoise = 3;
    o.distanceNoise = 0.003;
    o.azimuthNoise = 2;
    o.seed = 29;
    // Returns the fixture on the heap because its run refers to the fixture's own members, which
    // must not move.
    const auto adjusted = [&](int threads) {
        auto f = std::make_unique<Fixture>(o, SolverChoice::Sparse);
        // The fixture's constructor switches this correction off, so it is turned on here together
        // with the flag in the data.
        f->host.config.angleGridCorrection = true;
        f->data.NoGridReduction = 0;
        // Spoils distances 97, 1298, 2499 and so on by 0.05, far above the noise of 0.003.
        for (int k = 97; k <= f->data.DistanceCount; k += 1201)
            f->data.DistanceValue[k] += 0.05;
        // The remainder keeps the seconds below 60 without carrying into the minutes: 10 becomes
        // 40, while 45 becomes 15. Either way the angle is wrong by 30 seconds.
        for (int k = 53; k <= f->data.AngleCount; k += 907)
            f->data.AngleSec[k] = std::fmod(f->data.AngleSec[k] + 30.0, 60.0);
        SetRowBlockThreads(threads);
        AdjustPlaneNetworkConstrained(f->run);
        // The thread count is not part of the fixture, so it is set back to 0 before other tests
        // run.
        SetRowBlockThreads(0);
        return f;
    };
    const auto one = adjusted(1);
    const auto four = adjusted(4);
    const SharedAdjustmentData& a = one->data;
    const SharedAdjustmentData& b = four->data;
    // The comparison means something only if the tables really split into blocks, so the network's
    // size is checked first.
    ASSERT_GT(a.ReciprocalCount, 4 * kRowBlock);
    ASSERT_GT(a.DistanceCount, 4 * kRowBlock);
    ASSERT_GT(a.AngleCount, kRowBlock);
    EXPECT_EQ(a.ReciprocalCount, b.ReciprocalCount);
    EXPECT_EQ(one->state.DirectionFrom, four->state.DirectionFrom);
    EXPECT_EQ(one->state.DirectionTo, four->state.DirectionTo);
    // Pointers to members let one loop compare all these text tables between the two runs.
    for (const auto list : {&SharedAdjustmentData::ReciprocalFromName, &SharedAdjustmentData::ReciprocalToName,
                            &SharedAdjustmentData::ReciprocalDistanceText, &SharedAdjustmentData::ReciprocalMsText,
                            &SharedAdjustmentData::ReciprocalRatioText, &SharedAdjustmentData::ReciprocalAzimuthText,
                            &SharedAdjustmentData::ReciprocalMaText, &SharedAdjustmentData::AngleResidualText,
                            &SharedAdjustmentData::AngleAdjustedText, &SharedAdjustmentData::DistanceResidualText,
                            &SharedAdjustmentData::DistanceAdjustedText, &SharedAdjustmentData::AzimuthResidualText,
                            &SharedAdjustmentData::AzimuthAdjustedText, &SharedAdjustmentData::AccuracySummaryText})
        EXPECT_EQ(a.*list, b.*list);
    EXPECT_EQ(a.AngleReduction, b.AngleReduction);
    EXPECT_EQ(a.AzimuthReduction, b.AzimuthReduction);
    // The flagged observations in the same order with the same numbers.
    ASSERT_GT(a.AdjustmentTest.flagged.size(), 3u);
    ASSERT_EQ(a.AdjustmentTest.flagged.size(), b.AdjustmentTest.flagged.size());
    for (size_t i = 0; i < a.AdjustmentTest.flagged.size(); ++i) {
        const FlaggedObservation &x = a.AdjustmentTest.flagged[i], &y = b.AdjustmentTest.flagged[i];
        EXPECT_EQ(x.kind, y.kind) << i;
        EXPECT_EQ(x.index, y.index) << i;
        // Comparing the bits is stricter than ==: it tells 0.0 from -0.0, and it accepts a NaN
        // only if the other run has the same one.
        EXPECT_EQ(std::bit_cast<uint64_t>(x.residual), std::bit_cast<uint64_t>(y.residual)) << i;
        EXPECT_EQ(std::bit_cast<uint64_t>(x.standardised), std::bit_cast<uint64_t>(y.standardised)) << i;
    }
}

TEST(PlaneConstrainedAdjustment, NetworkWithoutDatumAsksTheSingularQuestion)
{
    // One fixed point and no azimuth: first the data question, then (No) the
    // singular question; Yes there stops and writes nothing.
    for (SolverChoice solver : {SolverChoice::Dense, SolverChoice::Sparse}) {
        SyntheticOptions o;
        o.fixedCount = 1;
        o.azimuthCount = 0;
        Fixture f(o, solver);
        // Answers are used in the order of the questions. Both questions ask whether to stop, so
        // No goes on and Yes ends the run.
        f.host.answers = {DialogAnswer::No, DialogAnswer::Yes};
        EXPECT_THROW(AdjustPlaneNetworkConstrained(f.run), PlaneRunStopped);
        ASSERT_EQ(f.host.asked.size(), 2u);
        EXPECT_EQ(f.host.asked[0].text, QStringLiteral("Lỗi: Lưới không đủ số liệu gốc để tính toán bình sai  \" Dừng "
                                                       "tính toán\"?"));
        EXPECT_EQ(f.host.asked[1].caption, QStringLiteral("BÌNH SAI LƯỚI MẶT BẰNG"));
        EXPECT_EQ(f.host.asked[1].text, QStringLiteral(" Ma trận suy biến  \" Dừng tính toán \"?"));
        EXPECT_FALSE(f.wroteAnything());
        EXPECT_EQ(f.data.PointCount, 0); // reset
    }
    // A larger network: the rotation defect still shows as a pivot.
    for (SolverChoice solver : {SolverChoice::Dense, SolverChoice::Sparse}) {
        SyntheticOptions o;
        o.nx = 30;
        // The dense solver gets a 30 by 8 grid and the sparse one 30 by 30, since a full matrix
        // grows with the square of the unknowns.
        o.ny = solver == SolverChoice::Dense ? 8 : 30;
        o.fixedCount = 1;
        o.azimuthCount = 0;
        o.angleNoise = 2;
        o.distanceNoise = 0.002;
        Fixture f(o, solver);
        f.host.answers = {DialogAnswer::No, DialogAnswer::Yes};
        EXPECT_THROW(AdjustPlaneNetworkConstrained(f.run), PlaneRunStopped);
        ASSERT_EQ(f.host.asked.size(), 2u);
        EXPECT_EQ(f.host.asked[1].text, QStringLiteral(" Ma trận suy biến  \" Dừng tính toán \"?"));
    }
    // No fixed point at all: refused before any iteration, whatever is answered.
    SyntheticOptions o;
    o.fixedCount = 0;
    o.azimuthCount = 0;
    Fixture f(o);
    // Two answers are ready, yet only one message may appear: answering No must not carry the run
    // any further.
    f.host.answers = {DialogAnswer::No, DialogAnswer::No};
    EXPECT_THROW(AdjustPlaneNetworkConstrained(f.run), PlaneRunStopped);
    ASSERT_EQ(f.host.asked.size(), 1u);
    EXPECT_EQ(f.host.asked[0].icon, platform::DialogIcon::Error);
    EXPECT_EQ(f.host.asked[0].text, QStringLiteral("Lỗi: Lưới không có điểm gốc nào (số điểm gốc = 0), không thể bình "
                                                   "sai theo phương pháp phụ thuộc"));
    // Still zero, so the refusal came before the first iteration.
    EXPECT_EQ(f.state.IterationNo, 0);
    EXPECT_FALSE(f.wroteAnything());
}

TEST(PlaneConstrainedAdjustment, GoingOnAfterTheSingularQuestionHoldsTheUnknown)
{
    for (SolverChoice solver : {SolverChoice::Dense, SolverChoice::Sparse}) {
        SyntheticOptions o;
        o.fixedCount = 1;
        o.azimuthCount = 0;
        Fixture f(o, solver);
        // No to both questions, so the run goes on in spite of the singular matrix.
        f.host.answers = {DialogAnswer::No, DialogAnswer::No};
        AdjustPlaneNetworkConstrained(f.run);
        // The fixed point settles both shifts and the distances settle the scale. Only the
        // rotation is left open, hence exactly one held unknown.
        EXPECT_EQ(f.state.HeldUnknowns.size(), 1u);
        // The result is not compared with the true coordinates, because the network may come out
        // rotated about its fixed point.
        for (int i = 1; i <= f.data.NewCount; ++i) {
            EXPECT_TRUE(std::isfinite(f.data.PointX[i]));
            EXPECT_TRUE(std::isfinite(f.data.PointErrorP[i]));
        }
        // Exact observations: the shape is right, so every distance closes.
        EXPECT_LT(f.state.UnitWeightErrorResult, 1e-3);
        EXPECT_TRUE(f.wrote(".xyh"));
    }
}

TEST(PlaneConstrainedAdjustment, NoRedundancyGivesTheMessageAndWritesNothing)
{
    // Two fixed points, one new point fixed by two distances: n = u = 2.
    Fixture f(SyntheticOptions{});
    SharedAdjustmentData& d = f.data;
    // Drops the synthetic network, so that the small one below is all the data there is.
    ResetPlaneAdjustment(d, f.state);
    d.NewCount = 1;
    d.FixedCount = 2;
    d.PointCount = 3;
    // Slot 0 is a dummy. The new point P1 comes first and the fixed points A and B follow as 2 and
    // 3, in the order that NewCount and FixedCount imply.
    d.PointName = {"", "P1", "A", "B"};
    d.PointX = {0, 1000.3, 1000, 1000};
    d.PointY = {0, 1499.8, 1000, 2000};
    d.FixedName = {"", "A", "B"};
    d.FixedX = {0, 1000, 1000};
    d.FixedY = {0, 1000, 2000};
    d.DistanceCount = 2;
    // Both distances run from a fixed point, 2 or 3, to the new point 1.
    d.DistanceFrom = {0, 2, 3};
    d.DistanceTo = {0, 1, 1};
    // From (1400, 1500) both A and B lie 400 away in X and 500 away in Y, so the two distances are
    // equal, about 640.31.
    const double s = std::hypot(400.0, 500.0);
    d.DistanceValue = {0, s, s};
    // Replaces the X given above, which lies almost on the line from A to B. The point (600, 1500)
    // has the same two distances, so the start has to be on the right side of that line.
    d.PointX[1] = 1400.3; // truth (1400, 1500)
    d.AngleError = 5;
    d.DistanceErrorA = 0.3;
    d.DistanceErrorB = 0.2;
    d.AzimuthError = 1;
    d.NoGridReduction = 1;
    EXPECT_THROW(AdjustPlaneNetworkConstrained(f.run), PlaneRunStopped);
    ASSERT_FALSE(f.host.asked.empty());
    // The last message is the one that matters, as other questions may come before it.
    EXPECT_EQ(f.host.asked.back().text, QStringLiteral("Lỗi trị đo: Không có trị đo thừa"));
    EXPECT_EQ(f.host.asked.back().icon, platform::DialogIcon::Error);
    // The logged line ends in a blank that the dialog's text does not have.
    EXPECT_EQ(f.host.errorText(), QStringLiteral("Lỗi trị đo: Không có trị đo thừa "));
    EXPECT_FALSE(f.wroteAnything());
    EXPECT_EQ(f.host.reportCalls, 0);
}

TEST(PlaneConstrainedAdjustment, StopDuringTheSolveWritesNothing)
{
    for (SolverChoice solver : {SolverChoice::Dense, SolverChoice::Sparse}) {
        // The stop comes at the first pump, shortly after it, or well into the run; the outcome
        // must be the same each time.
        for (int pumps : {1, 3, 40}) {
            SyntheticOptions o;
            o.nx = 8;
            o.ny = 6;
            Fixture f(o, solver);
            f.host.stopAfterPumps = pumps;
            EXPECT_THROW(AdjustPlaneNetworkConstrained(f.run), PlaneRunStopped) << pumps;
            EXPECT_FALSE(f.wroteAnything());
            EXPECT_EQ(f.host.reportCalls, 0);
            // The stop is counted once, even though it can surface deep inside the solver.
            EXPECT_EQ(f.host.stops, 1);
            // The data has been reset, so no half-adjusted coordinates remain in it.
            EXPECT_EQ(f.data.PointCount, 0);
        }
    }
}

TEST(PlaneConstrainedAdjustment, NonFiniteOrDivergingRunsAreRefused)
{
    {
        Fixture f(SyntheticOptions{});
        // One approximate coordinate is not a number. The run must name the point instead of
        // letting the NaN spread through the normal equations.
        f.data.PointX[2] = std::nan("");
        EXPECT_THROW(AdjustPlaneNetworkConstrained(f.run), PlaneRunStopped);
        ASSERT_FALSE(f.host.asked.empty());
        EXPECT_TRUE(f.host.asked.back().text.startsWith("Lỗi: Chưa tính được tọa độ gần đúng của điểm: P"));
        EXPECT_FALSE(f.wroteAnything());
    }
    {
        SyntheticOptions o;
        o.approxOffset = 20;
        Fixture f(o);
        // A start 20 away from the truth cannot settle in the one iteration allowed here.
        f.host.config.iterationCap = 1;
        EXPECT_THROW(AdjustPlaneNetworkConstrained(f.run), PlaneRunStopped);
        ASSERT_FALSE(f.host.asked.empty());
        EXPECT_TRUE(f.host.asked.back().text.contains("chưa hội tụ"));
        EXPECT_FALSE(f.wroteAnything());
    }
}

TEST(PlaneConstrainedAdjustment, NoNewPointOffersTheFreeMethod)
{
    Fixture f(SyntheticOptions{});
    // Only the count is changed, so the points are still in the arrays but none of them is new.
    f.data.NewCount = 0;
    f.host.answers = {DialogAnswer::Yes};
    // Returns normally: after Yes the host is switched to the free method, which runs once.
    AdjustPlaneNetworkConstrained(f.run);
    EXPECT_TRUE(f.host.switchedToFree);
    EXPECT_EQ(f.host.freeRuns, 1);
    EXPECT_TRUE(f.host.asked[0].text.endsWith("\" Có tiếp tục bình sai theo phương pháp tự do\"?"));
    EXPECT_EQ(f.host.asked[0].caption, QStringLiteral("BÌNH SAI LƯỚI MẶT BẰNG PHỤ THUỘC"));
}

TEST(PlaneConstrainedAdjustment, OneFixedPointWithOneAzimuthBuildsTheOrientationText)
{
    SyntheticOptions o;
    o.fixedCount = 1;
    // One azimuth with one fixed point is just enough to orient the network.
    o.azimuthCount = 1;
    Fixture f(o);
    f.data.AngleDecimals = 2;
    // Single-digit values, to show the padding: 5 minutes print as 05, and 3.2 seconds at two
    // decimals print as 03.20.
    f.data.AzimuthDeg[1] = 7;
    f.data.AzimuthMin[1] = 5;
    f.data.AzimuthSec[1] = 3.2;
    // Make the approximate coordinates agree with that azimuth well enough.
    AdjustPlaneNetworkConstrained(f.run);
    EXPECT_EQ(f.data.OrientationAzimuthOnly, 1);
    EXPECT_EQ(f.data.OrientationAzimuthText, QStringLiteral("(GPS1-P2):   7°05'03.20\""));
    // With nothing to check it against, the only azimuth gets no residual.
    EXPECT_TRUE(f.data.AzimuthResidualText[1].isEmpty());
}

TEST(PlaneConstrainedAdjustment, BinhsaimatbangReadsApproximateCoordinatesFromTheXyFile)
{
    SyntheticOptions o;
    o.approxOffset = 0.3;
    Fixture f(o);
    QStringList lines;
    // The names are written in lower case, so finding a point in the file must not depend on case.
    for (int i = 1; i <= f.data.NewCount; ++i)
        lines << f.data.PointName[i].toLower() + "  " + QString::number(f.data.PointX[i], 'f', 4) + " " +
                     QString::number(f.data.PointY[i], 'f', 4);
    SaveLines(f.dir.filePath("net.xy"), lines);
    // Wipes the coordinates in memory, so the run can only have its starting values from the file.
    for (int i = 1; i <= f.data.NewCount; ++i)
        f.data.PointX[i] = f.data.PointY[i] = kNotComputed;
    Binhsaimatbang(f.run);
    // The file holds just four decimals, but these are starting values only; the observations
    // bring the result to within 1e-6.
    for (int i = 1; i <= f.data.NewCount; ++i)
        EXPECT_NEAR(f.data.PointX[i], f.truth.trueX[i], 1e-6);
    EXPECT_EQ(f.host.statusLines.front(), QStringLiteral("Đang tính toán bình sai mặt bằng "));
    EXPECT_EQ(f.host.statusLines.back(), QStringLiteral("Kết thúc bình sai lưới mặt bằng "));
}

#include <QProcess>

TEST(PlaneConstrainedAdjustment, AgreesWithANumpyReference)
{
    SyntheticOptions o;
    o.nx = 5;
    o.ny = 4;
    o.angleNoise = 5;
    o.distanceNoise = 0.005;
    o.azimuthNoise = 1;
    o.seed = 21;
    Fixture f(o, SolverChoice::Sparse);
    const SharedAdjustmentData& d = f.data;
    // The network as the reference script reads it; weights with mu = mb = 5".
    QStringList lines;
    // Written before the adjustment, while the data still holds the approximate coordinates. The
    // last field is 1 for a fixed point, that is for an index above NewCount.
    for (int p = 1; p <= d.PointCount; ++p)
        lines << QString("P %1 %2 %3 %4").arg(p).arg(d.PointX[p], 0, 'f', 9).arg(d.PointY[p], 0, 'f', 9).arg(p > d.NewCount ? 1 : 0);
    // Angles go out as seconds of arc: 1 degree, 2 minutes and 3 seconds become 3723. The final 1
    // is the weight, as (5/5) squared.
    for (int k = 1; k <= d.AngleCount; ++k)
        lines << QString("A %1 %2 %3 %4 1").arg(d.AngleLeft[k]).arg(d.AngleMiddle[k]).arg(d.AngleRight[k])
                     .arg(d.AngleDeg[k] * 3600.0 + d.AngleMin[k] * 60.0 + d.AngleSec[k], 0, 'f', 9);
    for (int k = 1; k <= d.DistanceCount; ++k) {
        // A constant part plus a part per 1000 of length. At 1000 this is 0.005, so the weight
        // below is (5/0.005) squared, or 1000000.
        const double ms = 0.003 + 0.002 * d.DistanceValue[k] / 1000.0;
        lines << QString("D %1 %2 %3 %4").arg(d.DistanceFrom[k]).arg(d.DistanceTo[k]).arg(d.DistanceValue[k], 0, 'f', 10)
                     .arg((5 / ms) * (5 / ms), 0, 'g', 17);
    }
    // Weight 25 is (5/1) squared, which corresponds to an azimuth error of 1 second.
    for (int k = 1; k <= d.AzimuthCount; ++k)
        lines << QString("Z %1 %2 %3 25").arg(d.AzimuthFrom[k]).arg(d.AzimuthTo[k])
                     .arg(d.AzimuthDeg[k] * 3600.0 + d.AzimuthMin[k] * 60.0 + d.AzimuthSec[k], 0, 'f', 9);
    const QString input = f.dir.filePath("reference.txt");
    SaveLines(input, lines);
    QProcess python;
    python.start("/usr/bin/python3", {QString(BRELKO_SOURCE_DIR) + "/tests/network/plane_engine/dense_reference.py", input});
    // Waits up to 20 seconds. It also fails here if the interpreter could not be started.
    ASSERT_TRUE(python.waitForFinished(20000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList out = QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Both the input and the script's output have been used by now, so the folder is empty again
    // before the adjustment.
    QFile::remove(input);

    AdjustPlaneNetworkConstrained(f.run);
    // Errors of each side, distance first and azimuth second, keyed by its two point numbers.
    std::map<std::pair<int, int>, std::pair<double, double>> sides;
    int points = 0;
    for (const QString& line : out) {
        const QStringList v = line.split(' ');
        // The first word tells what a line holds: M0 the unit weight error, X a point with its
        // errors, S a side.
        if (v[0] == "M0") {
            EXPECT_NEAR(f.state.UnitWeightErrorResult, v[1].toDouble(), 1e-6 * v[1].toDouble());
        } else if (v[0] == "X") {
            const int p = v[1].toInt();
            EXPECT_NEAR(d.PointX[p], v[2].toDouble(), 1e-6);
            EXPECT_NEAR(d.PointY[p], v[3].toDouble(), 1e-6);
            EXPECT_NEAR(d.PointErrorX[p], v[4].toDouble(), 1e-5 * v[4].toDouble());
            EXPECT_NEAR(d.PointErrorY[p], v[5].toDouble(), 1e-5 * v[5].toDouble());
            ++points;
        } else if (v[0] == "S") {
            sides[{v[1].toInt(), v[2].toInt()}] = {v[3].toDouble(), v[4].toDouble()};
        }
    }
    // Makes sure the script reported on each new point, as missing lines would otherwise go
    // unnoticed.
    EXPECT_EQ(points, d.NewCount);
    int compared = 0;
    for (int r = 1; r <= d.ReciprocalCount; ++r) {
        if (d.ReciprocalMsText[r].contains("----"))
            continue;
        int a = 0, b = 0;
        for (int p = 1; p <= d.PointCount; ++p) {
            if (d.PointName[p] == d.ReciprocalFromName[r])
                a = p;
            if (d.PointName[p] == d.ReciprocalToName[r])
                b = p;
        }
        // A table row may run in either direction, so the key is put in order with the smaller
        // number first.
        const auto it = sides.find({std::min(a, b), std::max(a, b)});
        ASSERT_NE(it, sides.end());
        EXPECT_NEAR(number(d.ReciprocalMsText[r]), it->second.first, 0.5e-4 + 1e-8);
        EXPECT_NEAR(number(d.ReciprocalMaText[r]), it->second.second, 0.5e-3 + 1e-5);
        ++compared;
    }
    EXPECT_EQ(compared, 2 * int(sides.size())); // every side from both ends
}

namespace {

// Moves one new point a little further off at the start of every iteration,
// so the corrections never fall under the limit and [pvv] keeps growing.
struct DriftingHost : ScriptedPlaneHost {
    // Set by the test once the run exists, because the run itself needs the host first. While it
    // is null, pumping moves nothing.
    PlaneRun* run = nullptr;
    // The host is pumped more than once in an iteration; remembering the last one seen limits the
    // move to one per iteration.
    int seenIteration = 0;
    DriftingHost()
    {
        // The handler keeps the address of this object, so the host has to stay where it was
        // built.
        onPump = [this] {
            if (run && run->state.IterationNo != seenIteration) {
                seenIteration = run->state.IterationNo;
                // The step grows with the iteration: 0.05 in the first, 0.10 in the second, 0.50
                // in the tenth.
                run->data.PointX[1] += 0.05 * seenIteration;
            }
        };
    }
};

} // namespace

TEST(PlaneConstrainedAdjustment, GrowingPvvAsksEveryTenthIteration)
{
    SyntheticOptions o;
    SharedAdjustmentData data;
    PlaneAdjustmentState state;
    // The fixture owns a plain scripted host, so data, state, host and run are put together by
    // hand here.
    DriftingHost host;
    QTemporaryDir dir;
    host.config.fileName = dir.filePath("net.mb");
    host.config.angleGridCorrection = false;
    PlaneRun run(data, state, host);
    host.run = &run;
    BuildSyntheticNetwork(data, o);
    // Yes goes on after iteration 10 and No stops at 20. These questions ask about continuing, so
    // the answers mean the opposite of those to the singular question.
    host.answers = {DialogAnswer::Yes, DialogAnswer::No};
    EXPECT_THROW(AdjustPlaneNetworkConstrained(run), PlaneRunStopped);
    ASSERT_EQ(host.asked.size(), 2u);
    EXPECT_EQ(host.asked[0].text, QStringLiteral("Lỗi sai số: Số lần tính lặp lên tới 10 lần, nhưng chưa đạt \" Có tiếp "
                                                 "tục tính lặp nữa không\"?"));
    EXPECT_TRUE(host.asked[1].text.startsWith("Lỗi sai số: Số lần tính lặp lên tới 20 lần"));
    // Stopping a divergence writes nothing and says why.
    EXPECT_FALSE(state.Converged);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(host.shownErrors, QStringList{QStringLiteral(
                                    "Lỗi sai số: Bình sai không hội tụ sau 20 lần lặp, đã dừng tính toán, không ghi kết quả")});
    EXPECT_EQ(host.reportCalls, 0);

    // Going on every time ends at the iteration cap, with nothing written.
    SharedAdjustmentData data2;
    PlaneAdjustmentState state2;
    DriftingHost host2;
    QTemporaryDir dir2;
    host2.config.fileName = dir2.filePath("net.mb");
    host2.config.angleGridCorrection = false;
    // The cap falls on a multiple of ten, where the question about going on could also be due; the
    // last text must be the one about not converging.
    host2.config.iterationCap = 30;
    PlaneRun run2(data2, state2, host2);
    host2.run = &run2;
    BuildSyntheticNetwork(data2, o);
    host2.answers = {DialogAnswer::Yes, DialogAnswer::Yes, DialogAnswer::Yes};
    EXPECT_THROW(AdjustPlaneNetworkConstrained(run2), PlaneRunStopped);
    EXPECT_TRUE(host2.asked.back().text.contains("30 lần, nhưng chưa hội tụ"));
    EXPECT_TRUE(QDir(dir2.path()).entryList(QDir::Files).isEmpty());
}

TEST(PlaneConstrainedAdjustment, FailedApproximationSavesTheErrorListOnly)
{
    Fixture f(SyntheticOptions{});
    f.host.config.fileNameErr = f.dir.filePath("net.err");
    // Set by hand, as if the search for approximate coordinates had failed. The run then returns
    // without throwing and saves only the logged lines.
    f.state.ApproxFailed = true;
    f.run.logError("Điểm P3 chỉ có 01 cạnh đo");
    AdjustPlaneNetworkConstrained(f.run);
    platform::DecodedText err;
    ASSERT_TRUE(platform::readTextFile(f.dir.filePath("net.err"), &err));
    // The list is stored as UTF-16 little endian, and its line ends with a carriage return and
    // line feed.
    EXPECT_EQ(err.encoding, platform::TextEncoding::Utf16LE);
    EXPECT_EQ(err.text, QStringLiteral("Điểm P3 chỉ có 01 cạnh đo\r\n"));
    EXPECT_FALSE(f.wrote(".xyh"));
    EXPECT_EQ(f.host.reportCalls, 0);
}

TEST(PlaneConstrainedAdjustment, SettingsReachTheSharedData)
{
    Fixture f(SyntheticOptions{});
    f.host.config.projection = ProjectionChoice::Vn2000Zone6;
    f.host.config.distanceReduction = DistanceReduction::SurfaceHeight;
    f.host.config.reductionSurfaceHeight = 35;
    f.host.config.networkTitle = "  LƯỚI A  ";
    f.host.config.angleDecimals = 1;
    f.host.config.lengthDecimals = 2;
    f.host.config.stabilityLimit = 4;
    // Copies the host's settings into the data and state without running an adjustment.
    ApplySettingsToData(f.run);
    EXPECT_EQ(f.data.NoGridReduction, 0);
    // Exact comparison is right here, as the factor has to be this constant itself.
    EXPECT_EQ(f.data.GridScaleFactor, 0.9996);
    EXPECT_EQ(f.data.ReductionHeight, 35);
    // The blanks around the title are trimmed.
    EXPECT_EQ(f.data.ProjectName, QStringLiteral("LƯỚI A"));
    EXPECT_EQ(f.data.AngleDecimals, 1);
    EXPECT_EQ(f.data.LengthDecimals, 2);
    EXPECT_EQ(f.state.StabilityLimit, 4);
    // Only the length is checked, since the date itself depends on the day of the run.
    EXPECT_EQ(f.data.ReportDate.size(), 10);
    f.host.config.projection = ProjectionChoice::None;
    // Applied again over the earlier values: both fields must return to neutral and not keep what
    // the zone had set.
    ApplySettingsToData(f.run);
    EXPECT_EQ(f.data.NoGridReduction, 1);
    EXPECT_EQ(f.data.GridScaleFactor, 1.0);
}

TEST(PlaneSolverPaths, DenseAndSparseAgreeElementByElement)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        SyntheticOptions o;
        // The three seeds give grids of 10, 11 and 12 by 7, so the matrices differ in size as well
        // as in noise.
        o.nx = 9 + int(seed);
        o.ny = 7;
        o.angleNoise = 3;
        o.distanceNoise = 0.003;
        o.seed = seed;
        o.fixedCount = seed == 3 ? 1 : 2; // one fixed point and one azimuth too
        Fixture f(o);
        // The weights have to exist before the normal equations are summed up.
        FormWeights(f.run, false);
        // Two unknowns, x and y, for each new point; fixed points have none.
        const int u = 2 * f.data.NewCount;
        // Set by hand, because no adjustment loop is running here to count iterations.
        f.state.IterationNo = 1;
        auto dense = MakeDenseNormalSystem();
        auto sparse = MakeSparseNormalSystem();
        AccumulateNormals(f.run, *dense, u);
        AccumulateNormals(f.run, *sparse, u);
        // Solving comes before reading pvv and the corrections, and inverting before reading Q.
        dense->solve(f.run);
        sparse->solve(f.run);
        EXPECT_NEAR(dense->pvv(), sparse->pvv(), 1e-9 * std::fabs(dense->pvv()));
        for (int j = 1; j <= u; ++j)
            EXPECT_NEAR(dense->correction(j), sparse->correction(j), 1e-10);
        dense->invert(f.run);
        sparse->invert(f.run);
        // Every pair of unknowns of two points that share an observation.
        BuildPointLinks(f.run, f.data.PointCount);
        int compared = 0;
        for (int p = 1; p <= f.data.NewCount; ++p) {
            for (size_t c = 1; c < f.state.PointLinks[p].size(); ++c) {
                const int q = f.state.PointLinks[p][c];
                // A linked fixed point has no row in the matrix, so there is nothing to compare.
                if (q > f.data.NewCount)
                    continue;
                // Point p owns the unknowns 2p-1 and 2p, so points 3 and 5 give the four pairs of
                // 5 or 6 with 9 or 10.
                for (int a : {2 * p - 1, 2 * p})
                    for (int b : {2 * q - 1, 2 * q}) {
                        const double qd = dense->Q(a, b);
                        // The tolerance is taken from the diagonal element, because an
                        // off-diagonal one can be close to zero and would leave no room for
                        // rounding.
                        EXPECT_NEAR(sparse->Q(a, b), qd, 1e-9 * std::fabs(dense->Q(a, a))) << a << " " << b;
                        ++compared;
                    }
            }
        }
        // Each pair of linked points adds four comparisons, so this asks for more than one linked
        // new point per new point on average.
        EXPECT_GT(compared, 4 * f.data.NewCount);
    }
}
