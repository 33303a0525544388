// Whole runs on random networks of our own (random_network.h): the
// approximate coordinates of every new point near the truth, on exact and on
// noisy observations over many seeds, and the adjusted coordinates equal to
// an independent dense Gauss-Newton solution (numpy) started from the truth.
// BRELKO_RANDOM_SEEDS=n runs n seeds per size instead of the few ctest runs.
#include "network/plane_engine/run/plane_run.h"

#include "network/plane_engine/result_files.h"
#include "tests/network/plane_engine/run/random_network.h"
#include "tests/network/plane_engine/scripted_plane_host.h"

#include "platform/core/dialogs.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using plane_engine::testing::BuildRandomNetwork;
using plane_engine::testing::RandomNetwork;
using plane_engine::testing::RandomNetworkOptions;

// Thrown by the approximation step of a run that only wants the approximations.
struct ApproximationsTaken {};

// Runs one network in full on construction; the caller reads the outcome from the members
// afterwards. With `adjust` false the run ends right after the approximate coordinates, with true
// it goes on through the adjustment. The host keeps a pointer to `errors` and a lambda holding
// `this`, so the object has to stay where it was built.
struct RunOfRandomNetwork {
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    plane_engine::SharedAdjustmentData data;
    plane_engine::PlaneAdjustmentState state;
    plane_engine::PlaneEngineHost host;
    plane_engine::run::PlaneRunResults results;
    std::vector<double> approxX, approxY; // by point number, after the approximation
    QStringList shownErrors;              // the messages of a stopped run
    // Built from shownErrors, so it must stay declared after it: members are initialised in
    // declaration order.
    plane_engine::testing::MessageRecorder errors{shownErrors};
    bool stopped = false;

    RunOfRandomNetwork(const RandomNetwork& net, bool adjust)
    {
        // Has to come before the wrapping of computeApproximateCoordinates below, which copies the
        // step the host holds at that moment.
        plane_engine::run::PlugPlaneRunSteps(host, results);
        host.window.errors = &errors;
        host.settings.fileName = dir.filePath(QStringLiteral("random.mb"));
        // The tables are computed from plane coordinates directly, so a projection or a grid
        // correction of the angles would pull the results away from the true points.
        host.settings.projection = plane_engine::ProjectionChoice::None;
        host.settings.angleGridCorrection = false;
        host.settings.angleErrorText = QStringLiteral("5\"");
        host.settings.azimuthErrorText = QStringLiteral("5\"");
        // A copy of the step, captured by value in the replacement; calling the host's member from
        // inside the lambda would call the lambda itself again.
        const auto approximate = host.computeApproximateCoordinates;
        host.computeApproximateCoordinates = [this, approximate, adjust](plane_engine::PlaneRun& run) {
            approximate(run);
            // Copied here because PointX and PointY hold the adjusted values once the run goes on.
            approxX = run.data.PointX;
            approxY = run.data.PointY;
            // Leaves RunPlaneNetwork by exception and is swallowed below without setting
            // `stopped`, so cutting a run short on purpose does not look like a failed one.
            if (!adjust)
                throw ApproximationsTaken{};
        };
        plane_engine::PlaneRun run(data, state, host);
        try {
            plane_engine::run::RunPlaneNetwork(run, net.tables);
        } catch (const ApproximationsTaken&) {
        } catch (const plane_engine::PlaneRunStopped&) {
            stopped = true;
        }
    }
};

int seedsPerSize(int ctestSeeds)
{
    // Gives 0 when the variable is unset or not a number, so these cases and negative values fall
    // back to the test's own count.
    const int asked = qEnvironmentVariableIntValue("BRELKO_RANDOM_SEEDS");
    return asked > 0 ? asked : ctestSeeds;
}

// Keys are upper-cased while callers look up PointName unchanged, so a lookup relies on the run
// holding upper-case names; a miss gives nullptr, which callers assert against. The values point
// into net.points, so `net` must outlive the map and stay unmodified.
QHash<QString, const plane_engine::testing::TruePoint*> byName(const RandomNetwork& net)
{
    QHash<QString, const plane_engine::testing::TruePoint*> map;
    for (const auto& p : net.points)
        map.insert(p.name.toUpper(), &p);
    return map;
}

// The adjusted coordinates of a finished run against an independent dense
// Gauss-Newton solution (numpy) of the same observations and weights,
// started from the truth: equal within `tolerance` metres.
void ExpectDenseReference(RunOfRandomNetwork& run, const RandomNetwork& net, double tolerance)
{
    // The ASSERT checks in this function end only the function, not the calling test. The network
    // goes out as text lines, P for points, A for angles, D for distances and Z for azimuths, with
    // points referred to by their number in the run.
    const plane_engine::SharedAdjustmentData& d = run.data;
    // The network for the reference: the true coordinates to start from,
    // the observations and the weights the run used.
    const auto truth = byName(net);
    QStringList lines;
    // The run's arrays count from 1, with new points at 1..NewCount and fixed ones after them; the
    // last field of a P line is therefore 1 for p > NewCount.
    for (int p = 1; p <= d.PointCount; ++p) {
        const auto* t = truth.value(d.PointName[p]);
        ASSERT_NE(t, nullptr);
        lines << QString("P %1 %2 %3 %4").arg(p).arg(t->x, 0, 'f', 6).arg(t->y, 0, 'f', 6).arg(p > d.NewCount ? 1 : 0);
    }
    // Angles are sent in seconds of arc: 12° 30' 15" becomes 12 * 3600 + 30 * 60 + 15 = 45015.
    // Weights get 17 significant digits, enough to read back the identical double.
    for (int k = 1; k <= d.AngleCount; ++k)
        lines << QString("A %1 %2 %3 %4 %5").arg(d.AngleLeft[k]).arg(d.AngleMiddle[k]).arg(d.AngleRight[k])
                     .arg(d.AngleDeg[k] * 3600.0 + d.AngleMin[k] * 60.0 + d.AngleSec[k], 0, 'f', 9)
                     .arg(d.AngleWeight[k], 0, 'g', 17);
    for (int k = 1; k <= d.DistanceCount; ++k)
        lines << QString("D %1 %2 %3 %4").arg(d.DistanceFrom[k]).arg(d.DistanceTo[k]).arg(d.DistanceValue[k], 0, 'f', 10)
                     .arg(d.DistanceWeight[k], 0, 'g', 17);
    for (int k = 1; k <= d.AzimuthCount; ++k)
        lines << QString("Z %1 %2 %3 %4").arg(d.AzimuthFrom[k]).arg(d.AzimuthTo[k])
                     .arg(d.AzimuthDeg[k] * 3600.0 + d.AzimuthMin[k] * 60.0 + d.AzimuthSec[k], 0, 'f', 9)
                     .arg(d.AzimuthWeight[k], 0, 'g', 17);
    const QString input = run.dir.filePath("reference.txt");
    plane_engine::SaveLines(input, lines);
    QProcess python;
    python.start("/usr/bin/python3",
                 {QString(BRELKO_SOURCE_DIR) + "/tests/network/plane_engine/dense_reference.py", input});
    // Also false when the interpreter cannot be started, so a machine without it fails here
    // instead of skipping the comparison.
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    int compared = 0;
    for (const QString& line : QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList v = line.split(' ');
        if (v[0] == "M0") {
            // A relative bound: for an m0 of 1.2 the two may differ by 1.2e-6.
            EXPECT_NEAR(d.AdjustmentTest.m0, v[1].toDouble(), 1e-6 * v[1].toDouble());
        } else if (v[0] == "X") {
            const int p = v[1].toInt();
            EXPECT_NEAR(d.PointX[p], v[2].toDouble(), tolerance) << d.PointName[p].toStdString();
            EXPECT_NEAR(d.PointY[p], v[3].toDouble(), tolerance) << d.PointName[p].toStdString();
            ++compared;
        }
    }
    // Without this count an empty or shortened output would pass, as the checks above run only for
    // lines that were printed. It needs exactly one X line per new point.
    EXPECT_EQ(compared, d.NewCount);
}

} // namespace

TEST(PlaneRandomNetworks, ApproximateCoordinatesHoldOnExactAndNoisyData)
{
    // The builder rounds to a full grid: 100 gives 10 x 10 and 400 gives 20 x 20, but 2000 gives
    // 45 x 45 = 2025 points.
    const struct {
        int points;
        int seeds;
    } sizes[] = {{100, 8}, {400, 4}, {2000, 1}};
    int networks = 0;
    for (const auto& size : sizes) {
        for (int s = 0; s < seedsPerSize(size.seeds); ++s) {
            // Both passes use the same seed, and the builder draws its Gaussian numbers even when
            // the noise is 0, so they share the same points and the same choice of observations
            // and differ only in the errors added.
            for (bool noisy : {false, true}) {
                RandomNetworkOptions o;
                o.points = size.points;
                // Fixed points and azimuths vary together: s = 0, 1, 2 gives 2, 3, 4 fixed with 1,
                // 2, 3 azimuths, then repeats.
                o.fixed = 2 + s % 3;
                o.azimuths = 1 + s % 3;
                o.seed = unsigned(1000 * size.points + s);
                if (noisy) {
                    o.angleNoise = 3;
                    o.distanceNoise = 0.004;
                    o.azimuthNoise = 3;
                }
                const RandomNetwork net = BuildRandomNetwork(o);
                RunOfRandomNetwork run(net, false);
                SCOPED_TRACE(testing::Message() << size.points << " points, seed " << o.seed << (noisy ? " noisy" : " exact"));
                ASSERT_FALSE(run.stopped) << run.shownErrors.join('\n').toStdString() << run.host.errorText().toStdString();
                // The text after << is evaluated only on failure, so asked()[0] is never read from
                // an empty list.
                ASSERT_TRUE(run.dialogs.asked().empty()) << run.dialogs.asked()[0].text.toStdString();
                const auto truth = byName(net);
                ASSERT_GT(run.data.NewCount, 0);
                // Strictly greater, because points count from 1 and index NewCount must exist.
                ASSERT_GT(int(run.approxX.size()), run.data.NewCount);
                double worst = 0;
                QString worstName;
                for (int i = 1; i <= run.data.NewCount; ++i) {
                    const auto* t = truth.value(run.data.PointName[i]);
                    ASSERT_NE(t, nullptr);
                    const double e = std::hypot(run.approxX[i] - t->x, run.approxY[i] - t->y);
                    if (!(e <= worst)) {
                        worst = e;
                        worstName = t->name;
                    }
                }
                EXPECT_LE(worst, noisy ? 5.0 : 1.0) << worstName.toStdString();
                ++networks;
            }
        }
    }
    // The default seeds give (8 + 4 + 1) * 2 = 26 networks, one exact and one noisy for each seed.
    EXPECT_GE(networks, 26);
}

TEST(PlaneRandomNetworks, AdjustedCoordinatesEqualADenseGaussNewtonFromTheTruth)
{
    for (int s = 0; s < seedsPerSize(3); ++s) {
        RandomNetworkOptions o;
        // 220 becomes a 15 x 15 grid of 225 points.
        o.points = s % 2 == 0 ? 100 : 220;
        o.fixed = 2 + s % 3;
        o.azimuths = 1 + s % 3;
        // Noise below the a-priori errors (5", 3 mm + 2 mm/km): the network
        // passes its global test.
        o.angleNoise = 3;
        o.distanceNoise = 0.002;
        o.azimuthNoise = 3;
        o.seed = unsigned(77 + s);
        const RandomNetwork net = BuildRandomNetwork(o);
        RunOfRandomNetwork run(net, true);
        SCOPED_TRACE(testing::Message() << o.points << " points, seed " << o.seed);
        const plane_engine::SharedAdjustmentData& d = run.data;
        ASSERT_FALSE(run.stopped) << run.shownErrors.join('\n').toStdString();
        // Convergence and an evaluated test are required first, since the reference comparison
        // reads the adjusted coordinates and the test's m0.
        ASSERT_TRUE(run.state.Converged);
        ASSERT_TRUE(d.AdjustmentTest.evaluated);
        EXPECT_TRUE(d.AdjustmentTest.passed);
        ExpectDenseReference(run, net, 1e-5);
    }
}

// Corners reached only by rays from stations oriented on other points, or by
// a resection from their own angles, and fixed points reached only so by the
// free solution of a network with two distances in all.
TEST(PlaneRandomNetworks, CornersByRaysAndResectionsAdjustLikeADenseSolution)
{
    for (int s = 0; s < seedsPerSize(4); ++s) {
        plane_engine::testing::CornerNetworkOptions o;
        // The default four seeds give grids of 5 x 6, 6 x 5, 7 x 6 and 5 x 5, each with four
        // corner points added outside.
        o.nx = 5 + s % 3;
        o.ny = 5 + (s + 1) % 2;
        o.fixed = 2 + s % 3;
        // Bit c stands for corner c: 0101 has corners 0 and 2 sighted while 1 and 3 resect, 1010
        // swaps them. As the first `fixed` corners are the fixed ones, s = 0 fixes one corner of
        // each kind.
        o.sightedKinds = s % 2 == 0 ? 0b0101u : 0b1010u;
        o.angleNoise = 2;
        o.distanceNoise = 0.002;
        o.seed = unsigned(4900 + s);
        const RandomNetwork net = plane_engine::testing::BuildCornerNetwork(o);
        RunOfRandomNetwork run(net, true);
        SCOPED_TRACE(testing::Message() << "seed " << o.seed << ", " << o.fixed << " fixed");
        ASSERT_FALSE(run.stopped) << run.shownErrors.join('\n').toStdString() << run.host.errorText().toStdString();
        ASSERT_TRUE(run.dialogs.asked().empty()) << run.dialogs.asked()[0].text.toStdString();
        // Every point of the network, corners included, must have entered the run; for s = 0 that
        // is 5 * 6 + 4 = 34.
        ASSERT_EQ(run.data.PointCount, int(net.points.size()));
        const auto truth = byName(net);
        for (int i = 1; i <= run.data.NewCount; ++i) {
            const auto* t = truth.value(run.data.PointName[i]);
            ASSERT_NE(t, nullptr);
            // The approximations were saved before the adjustment, so they are still checked
            // against the truth on their own here.
            EXPECT_LT(std::hypot(run.approxX[i] - t->x, run.approxY[i] - t->y), 1.0) << t->name.toStdString();
        }
        ASSERT_TRUE(run.state.Converged);
        ExpectDenseReference(run, net, 1e-4);
    }
}
