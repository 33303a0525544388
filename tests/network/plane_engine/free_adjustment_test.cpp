// The free adjustment against a numpy reference, its datum, the stability
// of the base points and the cycle files.
#include "network/plane_engine/accuracy.h"
#include "network/plane_engine/constrained_adjustment.h"
#include "network/plane_engine/free_adjustment.h"
#include "network/plane_engine/equations.h"
#include "network/plane_engine/free_datum.h"
#include "free_network_support.h"
#include "platform/core/file_io.h"

#include <gtest/gtest.h>

#include <tuple>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <numbers>

using namespace plane_engine;
using namespace plane_engine::testing;
using platform::DialogAnswer;

namespace {

// Cofactors of the run's network at its adjusted coordinates: the system of
// the free adjustment formed once more (the fixture's system is gone).
struct Cofactors {
    // Owned here so that the inverted system outlives CofactorsAtResult and the caller can still
    // take quadratic forms from it.
    std::unique_ptr<FreeNormalSystem> system;
};

// Follows the order a datum needs: centre the coordinates, sum the normals, choose the datum,
// solve, invert, undo the centring. It works on the run's own data, so it may be called only after
// the adjustment has put its result there.
Cofactors CofactorsAtResult(PlaneRun& run, SolverChoice solver)
{
    SharedAdjustmentData& d = run.data;
    Cofactors c;
    // In a free network the base points are unknowns too, so the system has two columns for each
    // point, not only for the new ones.
    const int u = 2 * d.PointCount;
    c.system = std::make_unique<FreeNormalSystem>(MakeNormalSystem(solver, u));
    const DatumCentre centre = CentreOnBasePoints(d, run.state);
    AccumulateNormals(run, *c.system, u);
    SetDatumTypes(run.state, d.DistanceCount);
    // Holding by position needs at least two base points, since one point cannot stop the network
    // from turning. With FixedCount 1 the direction datum is therefore taken even when the setting
    // says ByPosition.
    c.system->setDatum(run, run.settings().location == LocationMode::ByPosition && d.FixedCount > 1
                                ? PositionDatum(d, run.state, d.PointCount, centre.R, centre.k)
                                : DirectionDatum(d, run.state, d.PointCount, centre.R));
    c.system->solve(run);
    c.system->invert(run);
    // d is a reference to the run's data and not a copy, so the centring has to be undone before
    // the caller compares coordinates or works out sides from them.
    Uncentre(d, centre);
    return c;
}

// Checks the result in two stages: first m0, coordinates and point errors as the run stored them,
// then side and azimuth cofactors from a system formed again. An ASSERT here leaves only this
// function, not the test that called it.
void ExpectAgreesWithReference(FreeFixture& f, const FreeReference& ref, SolverChoice solver)
{
    ASSERT_TRUE(ref.ok) << ref.error.toStdString();
    const SharedAdjustmentData& d = f.data;
    const double m0 = f.state.UnitWeightErrorResult;
    EXPECT_NEAR(m0, std::sqrt(ref.pvv / ref.redundancy), 1e-6 * m0);
    ASSERT_EQ(int(ref.points.size()), d.PointCount);
    for (const auto& [p, r] : ref.points) {
        EXPECT_NEAR(d.PointX[p], r.x, 1e-6) << p;
        EXPECT_NEAR(d.PointY[p], r.y, 1e-6) << p;
        // The run's own m0 multiplies the reference cofactor. This tests the cofactor alone, to
        // 1e-9, without letting in the looser 1e-6 allowed for m0 above.
        EXPECT_NEAR(d.PointErrorX[p], m0 * std::sqrt(r.qxx), 1e-9 * d.PointErrorX[p]) << p;
        EXPECT_NEAR(d.PointErrorY[p], m0 * std::sqrt(r.qyy), 1e-9 * d.PointErrorY[p]) << p;
    }
    const Cofactors c = CofactorsAtResult(f.run, solver);
    ASSERT_FALSE(ref.sides.empty());
    for (const auto& [pair, q] : ref.sides) {
        const auto [a, b] = pair;
        const double S = DistanceByIndex(d, a, b), alpha = AzimuthByIndex(d, a, b);
        const double ca = std::cos(alpha), sa = std::sin(alpha);
        // The four factors are the derivatives of the side length by xa, ya, xb, yb. For a side
        // with alpha = 0 they are -1, 0, 1, 0, so only the two x unknowns count.
        const double qS = SideQuadraticForm(*c.system, a, b, d.PointCount, -ca, -sa, ca, sa);
        // The same for the azimuth: its derivatives are sin/S and -cos/S at the first point, with
        // opposite signs at the second. kRho takes them from radians to the unit of the angle
        // errors.
        const double qA = SideQuadraticForm(*c.system, a, b, d.PointCount, kRho * sa / S, -kRho * ca / S,
                                            -kRho * sa / S, kRho * ca / S);
        EXPECT_NEAR(qS, q.first, 1e-9 * q.first) << a << "-" << b;
        EXPECT_NEAR(qA, q.second, 1e-9 * q.second) << a << "-" << b;
    }
}

// Only seed, base points and azimuths vary between the tests. The shape test builds seed 5 twice
// and compares the two runs, so equal arguments must give an equal network.
SyntheticOptions noisy(unsigned seed, int fixed, int azimuths)
{
    SyntheticOptions o;
    o.nx = 5;
    o.ny = 4;
    o.angleNoise = 4;
    o.distanceNoise = 0.004;
    o.azimuthNoise = 1;
    o.approxOffset = 0.3;
    o.fixedCount = fixed;
    o.azimuthCount = azimuths;
    o.seed = seed;
    return o;
}

// A braced quadrilateral of angles alone: two angles at each corner.
void BuildAngleQuadrilateral(SharedAdjustmentData& d)
{
    // Slot 0 is a filler because points are numbered from 1. The corners A, B, C, D follow one
    // another round the figure, with sides of about 400 m.
    const double X[] = {0, 2300000.0, 2300410.0, 2300380.0, 2299990.0};
    const double Y[] = {0, 560000.0, 560030.0, 560420.0, 560390.0};
    // All four corners are base points and none is new, so the datum rests on the whole figure.
    d.PointCount = d.FixedCount = d.FixedRowCount = 4;
    d.NewCount = 0;
    d.PointName = {QString(), "A", "B", "C", "D"};
    d.PointX.assign(X, X + 5);
    d.PointY.assign(Y, Y + 5);
    d.FixedName = d.PointName;
    d.FixedX = d.PointX;
    d.FixedY = d.PointY;
    // Each row is left, middle, right point. The diagonal splits each corner in two: {2, 1, 3} and
    // {3, 1, 4} are the parts at A on either side of A-C.
    const int angles[][3] = {{2, 1, 3}, {3, 1, 4}, {3, 2, 4}, {4, 2, 1}, {4, 3, 1}, {1, 3, 2}, {1, 4, 2}, {2, 4, 3}};
    const double noise[] = {2.1, -1.4, 3.0, -0.6, 1.8, -2.5, 0.9, -1.1};
    d.AngleLeft = d.AngleMiddle = d.AngleRight = d.AngleDeg = d.AngleMin = {0};
    d.AngleSec = {0.0};
    for (int k = 0; k < 8; ++k) {
        const auto [l, m, r] = angles[k];
        // The angle runs from the left to the right direction, and the difference is negative when
        // north lies between them. At D in the last row it is about 4.4 - 319.4 = -315 degrees,
        // which becomes 45 after a full turn is added.
        double beta = Azimuth(X[m], Y[m], X[r], Y[r]) - Azimuth(X[m], Y[m], X[l], Y[l]);
        if (beta < 0)
            beta += 2 * std::numbers::pi;
        int D, M;
        double S;
        // The noise is divided by kRho to bring it to radians before the angle is split into
        // degrees, minutes and seconds. With exact angles pvv would be almost zero and m0 could
        // not be compared.
        SplitDms(beta + noise[k] / kRho, &D, &M, &S);
        d.AngleLeft.push_back(l);
        d.AngleMiddle.push_back(m);
        d.AngleRight.push_back(r);
        d.AngleDeg.push_back(D);
        d.AngleMin.push_back(M);
        d.AngleSec.push_back(S);
    }
    d.AngleCount = 8;
    // With no distance nothing measures the scale, which is why this network needs a fourth datum
    // condition. The arrays still keep their filler at index 0.
    d.DistanceCount = d.AzimuthCount = 0;
    d.DistanceFrom = d.DistanceTo = d.AzimuthFrom = d.AzimuthTo = {0};
    d.DistanceValue = d.DistanceGridValue = {0.0};
    d.NoGridReduction = 1;
    d.AngleError = 5;
    d.DistanceErrorA = 0.3;
    d.DistanceErrorB = 0.2;
    d.AzimuthError = 1;
}

// One datum to test. fixed and azimuths matter only for the synthetic network, as anglesOnly
// builds the quadrilateral instead. conditions is the expected number of datum conditions: 3 where
// distances give the scale, 4 with angles alone.
struct DatumCase {
    const char* name;
    int fixed, azimuths;
    bool everyPointBase, byDirection, anglesOnly;
    int conditions;
    SolverChoice solver;
};

class FreeAgainstNumpy : public ::testing::TestWithParam<DatumCase> {};

} // namespace

TEST_P(FreeAgainstNumpy, CoordinatesAndCofactors)
{
    const DatumCase& c = GetParam();
    FreeFixture f(c.solver);
    SharedAdjustmentData& d = f.data;
    if (c.anglesOnly) {
        BuildAngleQuadrilateral(d);
    } else {
        BuildSyntheticNetwork(d, noisy(11, c.fixed, c.azimuths));
        if (c.everyPointBase)
            MakeEveryPointBase(d);
    }
    if (c.byDirection) {
        f.host.config.location = LocationMode::ByDirection;
        // Directions are indexed by point number, hence PointCount + 1 entries. Only the last two
        // points, which are the base points, get one of their own; the others keep 0.
        d.LocationDirection.assign(d.PointCount + 1, 0.0);
        d.LocationDirection[d.PointCount - 1] = 0.3;
        d.LocationDirection[d.PointCount] = 1.9;
    }
    // The reference has to run before the adjustment. It reads the approximate coordinates from d
    // and takes the points after NewCount as base points, and the run changes both.
    const FreeReference ref = RunFreeReference(d, f.dir.path(), c.byDirection ? "direction" : "position", true);
    try {
        AdjustPlaneNetworkFree(f.run);
    } catch (const PlaneRunStopped&) {
        // A refusal reaches the test as an exception without the reason, so the last text shown to
        // the host is given as the failure message, if there was one.
        FAIL() << (f.host.asked.empty() ? std::string() : f.host.asked.back().text.toStdString());
    }
    EXPECT_EQ(DatumConditionCount(f.state), c.conditions);
    // Each datum condition gives back one degree of freedom. The quadrilateral has 8 angles, 8
    // unknowns and 4 conditions, which leaves 8 - 8 + 4 = 4.
    EXPECT_EQ(ref.redundancy, d.ObservationCount - 2 * d.PointCount + c.conditions);
    EXPECT_TRUE(f.state.Converged);
    EXPECT_EQ(d.NewCount, d.PointCount);
    ExpectAgreesWithReference(f, ref, c.solver);
}

// The first two cases differ only in the solver, so that dense and sparse are held to the same
// reference. The names go into the test names, where gtest accepts no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(
    Datum, FreeAgainstNumpy,
    ::testing::Values(DatumCase{"TwoBasePoints", 2, 0, false, false, false, 3, SolverChoice::Dense},
                      DatumCase{"TwoBasePointsSparse", 2, 0, false, false, false, 3, SolverChoice::Sparse},
                      DatumCase{"EveryPointBasePinv", 2, 0, true, false, false, 3, SolverChoice::Sparse},
                      DatumCase{"AnglesOnlyWithScale", 0, 0, true, false, true, 4, SolverChoice::Dense},
                      DatumCase{"DirectionsWithAzimuth", 2, 1, false, true, false, 3, SolverChoice::Dense}),
    [](const auto& info) { return std::string(info.param.name); });

// When every point is a base point, the datum favours no point or direction. Sides, angles and
// total point errors must then not depend on where the approximate network lies; PointErrorX and
// PointErrorY would change with the turn and are not compared.
TEST(FreeAdjustment, ShiftedAndTurnedApproximationsGiveTheSameShape)
{
    auto run = [](bool moved, std::vector<double>* sides, std::vector<double>* errors, std::vector<double>* angles) {
        FreeFixture f;
        SharedAdjustmentData& d = f.data;
        BuildSyntheticNetwork(d, noisy(5, 2, 0));
        MakeEveryPointBase(d);
        if (moved) {
            // Turns the network by 10 degrees about (2300000, 560000) and then shifts it by +1000
            // and -2000, so the pivot itself lands on (2301000, 558000). Point and base
            // coordinates move together, or the two would contradict each other.
            const double t = 10 * std::numbers::pi / 180, c = std::cos(t), s = std::sin(t);
            for (int p = 1; p <= d.PointCount; ++p) {
                // Both old offsets are taken before either coordinate is written, because the new
                // Y needs the old X as well.
                const double x = d.PointX[p] - 2300000, y = d.PointY[p] - 560000;
                d.PointX[p] = d.FixedX[p] = 2300000 + 1000 + c * x - s * y;
                d.PointY[p] = d.FixedY[p] = 560000 - 2000 + s * x + c * y;
            }
        }
        AdjustPlaneNetworkFree(f.run);
        for (int k = 1; k <= d.DistanceCount; ++k)
            sides->push_back(DistanceByIndex(d, d.DistanceFrom[k], d.DistanceTo[k]));
        for (int k = 1; k <= d.AngleCount; ++k) {
            double l = 0;
            angles->push_back(AngleEquation(f.run, k, &l));
        }
        for (int p = 1; p <= d.PointCount; ++p)
            errors->push_back(d.PointErrorP[p]);
        errors->push_back(f.state.UnitWeightErrorResult);
        for (int r = 1; r <= d.ReciprocalCount; ++r)
            errors->push_back(d.ReciprocalMsText[r].toDouble());
    };
    std::vector<double> s0, e0, a0, s1, e1, a1;
    run(false, &s0, &e0, &a0);
    run(true, &s1, &e1, &a1);
    ASSERT_EQ(s0.size(), s1.size());
    ASSERT_EQ(e0.size(), e1.size());
    for (size_t i = 0; i < s0.size(); ++i)
        EXPECT_NEAR(s0[i], s1[i], 1e-6);
    for (size_t i = 0; i < a0.size(); ++i)
        EXPECT_NEAR(a0[i], a1[i], 1e-10);
    // The comparison with i gives 0 or 1, so the extra 1e-4 applies only to the last s0.size()
    // entries. Those at the end were read back from report text and carry its rounding.
    for (size_t i = 0; i < e0.size(); ++i)
        EXPECT_NEAR(e0[i], e1[i], 1e-6 * std::max(1.0, e0[i]) + 1e-4 * (i >= e0.size() - s0.size()));
}

TEST(FreeAdjustment, OneBasePointAndOneAzimuthHoldTheAzimuthsFarEnd)
{
    FreeFixture f;
    SharedAdjustmentData& d = f.data;
    BuildSyntheticNetwork(d, noisy(3, 1, 1));
    f.host.config.location = LocationMode::ByDirection;
    // Both numbers are those before the run. The base point is the last one and keeps its number,
    // while the far end may get another, so its name and X are saved to find it again.
    const int base = d.PointCount, far = d.AzimuthTo[1];
    const QString farName = d.PointName[far];
    const double farX = d.PointX[far];
    const int newCount = d.NewCount;
    AdjustPlaneNetworkFree(f.run);
    EXPECT_EQ(d.FixedCount, 1);
    EXPECT_EQ(d.FigureNewCount, newCount);
    EXPECT_EQ(d.NewCount, d.PointCount);
    // The far end was renumbered next to the base point and held across north.
    EXPECT_EQ(d.PointName[base - 1], farName);
    EXPECT_EQ(d.AzimuthTo[1], base - 1);
    EXPECT_NEAR(d.PointX[base - 1], farX, 1e-6);
    EXPECT_NEAR(d.PointY[base], d.FixedY[1], 1e-6);
    EXPECT_EQ(d.OrientationAzimuthOnly, 1);
    // The filler and the one base point: the far end is held for the datum but does not stay in
    // the list of base points.
    EXPECT_EQ(d.FixedX.size(), 2u);
}

// Three networks whose datum is left open: no base point, a single one held by position, and a
// direction datum whose azimuth does not touch the base point. Each must stop with its own message
// and write no coordinate file.
TEST(FreeAdjustment, RefusesDataThatCannotHoldTheDatum)
{
    struct Case {
        int fixed, azimuths;
        bool byDirection, azimuthAway;
        const char* says;
    };
    const Case cases[] = {
        {0, 0, false, false, "không có điểm cơ sở nào"},
        {1, 0, false, false, "chỉ có một điểm cơ sở"},
        {1, 1, true, true, "không đi qua điểm cơ sở"},
    };
    for (const Case& c : cases) {
        FreeFixture f;
        SharedAdjustmentData& d = f.data;
        BuildSyntheticNetwork(d, noisy(3, c.fixed, c.azimuths));
        f.host.config.location = c.byDirection ? LocationMode::ByDirection : LocationMode::ByPosition;
        if (c.azimuthAway) {
            // Points 1 and 2 are new points, as the only base point has the last number.
            d.AzimuthFrom[1] = 1;
            d.AzimuthTo[1] = 2;
        }
        EXPECT_THROW(AdjustPlaneNetworkFree(f.run), PlaneRunStopped) << c.says;
        ASSERT_FALSE(f.host.asked.empty());
        EXPECT_TRUE(f.host.asked.back().text.contains(QString::fromUtf8(c.says)))
            << f.host.asked.back().text.toStdString();
        EXPECT_FALSE(QFileInfo::exists(f.dir.filePath("net.xyh")));
    }
}

// One iteration is too few for approximate coordinates that are 0.3 off. The run must still finish
// and report once, with the count of iterations kept in NotConvergedIterations.
TEST(FreeAdjustment, CapWithoutConvergenceGoesOnAndSaysSo)
{
    FreeFixture f;
    BuildSyntheticNetwork(f.data, noisy(9, 2, 0));
    f.host.config.iterationCap = 1;
    AdjustPlaneNetworkFree(f.run);
    EXPECT_FALSE(f.state.Converged);
    EXPECT_EQ(f.data.NotConvergedIterations, 1);
    EXPECT_EQ(f.host.reportCalls, 1);
    EXPECT_EQ(f.host.reportPointCount, f.data.PointCount);
}

TEST(FreeAdjustment, BaseStabilityAgainstDs)
{
    FreeFixture f;
    SharedAdjustmentData& d = f.data;
    d.FixedCount = 3;
    d.FigureNewCount = 1;
    // Base point i is compared with adjusted point FigureNewCount + i, so with one new point in
    // front base 1 belongs to point 2. P1 takes no part.
    d.PointCount = 4;
    d.LengthDecimals = 4;
    d.PointName = {QString(), "P1", "M1", "M2", "M3"};
    d.FixedX = {0, 2300000.125, 2300100.0, 2300200.0};
    d.FixedY = {0, 560000.0, 560100.0, 560200.0};
    d.PointX = {0, 0, 2300000.130, 2300100.0051, 2300200.003};
    d.PointY = {0, 0, 560000.0, 560100.0, 560200.004};
    // The limit is in millimetres and the coordinates are in metres. The three shifts are 5.0, 5.1
    // and 5.0 mm, so a shift equal to the limit has to count as stable.
    f.state.StabilityLimit = 5;
    EvaluateBaseStability(f.run);
    EXPECT_EQ(d.StabilityVerdictText[1], QStringLiteral("Ổn định")); // exactly 5 mm
    EXPECT_EQ(d.StabilityVerdictText[2], QStringLiteral("Không ổn định"));
    EXPECT_EQ(d.StabilityVerdictText[3], QStringLiteral("Ổn định")); // 3-4-5 mm
    EXPECT_EQ(d.StabilityDsText[3], QStringLiteral("    0.0050"));
    EXPECT_TRUE(d.StabilityConclusion.endsWith(QStringLiteral("Ds: 5 (mm)")));
    f.host.config.language = ReportLanguage::English;
    // Evaluating again must replace the earlier texts. The same 5 mm shift now exceeds 2.5 mm, and
    // the verdict follows the new report language.
    f.state.StabilityLimit = 2.5;
    EvaluateBaseStability(f.run);
    EXPECT_EQ(d.StabilityVerdictText[1], QStringLiteral("Unstable"));
    EXPECT_TRUE(d.StabilityConclusion.endsWith(QStringLiteral("stable control points Ds: 2.5 (mm)")));
}

TEST(FreeAdjustment, CycleFilesAreNumberedAndNeverReplaced)
{
    QTemporaryDir dir;
    SharedAdjustmentData d;
    d.PointCount = 2;
    // The blanks round M1 must not reach the file, where the expected line starts with the bare
    // name.
    d.PointName = {QString(), " M1 ", "M2"};
    d.PointX = {0, 2300000.12346, 2300100.5};
    d.PointY = {0, 560000.5, 560100.25};
    const QString doc = dir.filePath("net.mb");
    SaveLines(doc, {"x"});
    auto read = [](const QString& path) {
        platform::DecodedText t;
        platform::readTextFile(path, &t);
        return t.text;
    };
    // None yet: the first cycle.
    QString first = WriteCycleFile(d, doc);
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("CK_1.OXY"));
    EXPECT_EQ(read(first), QStringLiteral("Chu_ky: 1\r\nM1\t2300000.1235\t560000.5000\r\nM2\t2300100.5000\t560100.2500\r\n"));
    // Cycles 1 and 2 present (one in a subfolder): the third.
    QDir(dir.path()).mkdir("old");
    // The point lines below the heading are what make this file count as a cycle; a heading alone
    // does not.
    SaveLines(dir.filePath("old/CK_2.OXY"), {"Chu_ky: 2", "M1\t1\t2", "M2\t3\t4"});
    EXPECT_EQ(QFileInfo(WriteCycleFile(d, doc)).fileName(), QStringLiteral("CK_3.OXY"));
    EXPECT_TRUE(read(dir.filePath("CK_3.OXY")).startsWith(QStringLiteral("Chu_ky: 3\r\n")));
    // The cycle is read whatever follows it on the first line, and from the
    // name: cycle 7 with a date after it, cycle 9 named only by its file.
    for (const auto& [file, head, next] : {std::tuple{"old/CK_7.OXY", "Chu_ky: 7\t(24/12/2026)", "CK_8.OXY"},
                                           std::tuple{"old/CK_9.OXY", "Luoi quan trac", "CK_10.OXY"},
                                           std::tuple{"old/b.OXY", "Chu_ky:12 lan do 3", "CK_13.OXY"}}) {
        // The files stay in place from one pass to the next, so the number comes from the highest
        // cycle found and gaps are left open: after cycle 7 comes 8, although 4 to 6 are free.
        SaveLines(dir.filePath(file), {head, "M1\t1\t2", "M2\t3\t4"});
        EXPECT_EQ(QFileInfo(WriteCycleFile(d, doc)).fileName(), QString::fromLatin1(next)) << head;
    }
    // A short file with a cycle's name is not counted, and not replaced.
    QTemporaryDir other;
    const QString doc2 = other.filePath("b.mb");
    SaveLines(doc2, {"x"});
    // Holds no points, so it is no cycle and the next number would be 1. That name is taken, and
    // the writer has to move on to 2.
    SaveLines(other.filePath("CK_1.OXY"), {"Chu_ky: 1"});
    EXPECT_EQ(QFileInfo(WriteCycleFile(d, doc2)).fileName(), QStringLiteral("CK_2.OXY"));
    EXPECT_EQ(read(other.filePath("CK_1.OXY")), QStringLiteral("Chu_ky: 1\r\n"));
    // A linked folder is not followed.
    QTemporaryDir third;
    const QString doc3 = third.filePath("c.mb");
    SaveLines(doc3, {"x"});
    // The linked folder already holds cycles up to 13. Following the link would give CK_14 instead
    // of CK_1.
    ASSERT_TRUE(QFile::link(dir.path(), third.filePath("link")));
    EXPECT_EQ(QFileInfo(WriteCycleFile(d, doc3)).fileName(), QStringLiteral("CK_1.OXY"));
    // A document never saved gets none.
    EXPECT_TRUE(WriteCycleFile(d, QStringLiteral("Binhsai.mb")).isEmpty());
    EXPECT_TRUE(WriteCycleFile(d, QString()).isEmpty());
}

TEST(FreeAdjustment, ConstrainedRunWithoutNewPointHandsOverWhenAccepted)
{
    FreeFixture f;
    BuildSyntheticNetwork(f.data, noisy(4, 2, 0));
    MakeEveryPointBase(f.data);
    // The constrained adjustment reaches the free one through this hook of the host, so it has to
    // be set before the run.
    f.host.host.adjustPlaneNetworkFree = AdjustPlaneNetworkFree;
    f.host.answers = {DialogAnswer::Yes};
    AdjustPlaneNetworkConstrained(f.run);
    EXPECT_TRUE(f.host.switchedToFree);
    // Accepting must change both the state and the stored setting. The files checked below show
    // that the free run then went through to its end.
    EXPECT_EQ(f.state.EngineMethod, 1);
    EXPECT_EQ(f.host.config.adjustmentMethod, PlaneMethod::Free);
    EXPECT_TRUE(QFileInfo::exists(f.dir.filePath("CK_1.OXY")));
    EXPECT_TRUE(QFileInfo::exists(f.dir.filePath("net.xyh")));
}
