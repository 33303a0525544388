// A whole plane run from tables: on grid networks of n x n points (exact
// observations, two fixed corners) and on the tests' random networks of up
// to 50000 points: checks, approximate coordinates, adjustment, result
// files and the three reports.
#include "network/plane_engine/run/plane_run.h"

#include "common/plane_geometry.h"
#include "platform/core/dialogs.h"
#include "tests/network/plane_engine/run/random_network.h"

#include "bench/network/plane_engine/peak_memory.h"
#include "bench/network/plane_engine/run/stage_clock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <random>
#include <string>

namespace {

double packed(double radians)
{
    const double seconds = radians * 180.0 / std::numbers::pi * 3600.0;
    const double D = std::floor(seconds / 3600.0);
    const double M = std::floor((seconds - D * 3600.0) / 60.0);
    return D * 10000.0 + M * 100.0 + (seconds - D * 3600.0 - M * 60.0);
}

plane_engine::run::PlaneNetworkTables gridTables(int n)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> jitter(-40, 40);
    std::vector<double> X(n * n), Y(n * n);
    std::vector<QString> name(n * n);
    for (int g = 0; g < n * n; ++g) {
        X[g] = 2300000.0 + (g / n) * 300.0 + jitter(rng);
        Y[g] = 560000.0 + (g % n) * 300.0 + jitter(rng);
        name[g] = (g == 0 || g == n * n - 1 ? QStringLiteral("GPS") : QStringLiteral("P")) + QString::number(g + 1);
    }
    plane_engine::run::PlaneNetworkTables t;
    t.fixedPoints.push_back({name[0], X[0], Y[0]});
    t.fixedPoints.push_back({name[n * n - 1], X[n * n - 1], Y[n * n - 1]});
    const auto angle = [&](int l, int m, int r) {
        double b = Azimuth(X[m], Y[m], X[r], Y[r]) - Azimuth(X[m], Y[m], X[l], Y[l]);
        if (b < 0)
            b += 2 * std::numbers::pi;
        t.angles.push_back({name[l], name[m], name[r], packed(b)});
    };
    for (int g = 0; g < n * n; ++g) {
        const int ix = g % n, iy = g / n;
        if (ix + 1 < n)
            t.distances.push_back({name[g], name[g + 1], PlaneDistance(X[g], Y[g], X[g + 1], Y[g + 1])});
        if (iy + 1 < n)
            t.distances.push_back({name[g], name[g + n], PlaneDistance(X[g], Y[g], X[g + n], Y[g + n])});
        if (ix + 1 < n && iy + 1 < n)
            angle(g + 1, g, g + n);
        if (ix > 0 && iy > 0)
            angle(g - 1, g, g - n);
    }
    return t;
}

// One whole run of `tables` with the run's steps plugged in, writing into
// `dir`; no reduction to the grid, angles corrected when `corrected`. With a
// `clock`, the run's stages are timed on it.
struct OneRun {
    plane_engine::SharedAdjustmentData data;
    plane_engine::PlaneAdjustmentState state;

    OneRun(const plane_engine::run::PlaneNetworkTables& tables, const QTemporaryDir& tmp, bool corrected,
           plane_engine::bench::StageClock* clock = nullptr)
    {
        // PLANE_RUN_OUT=<folder> keeps the files of the run there, to compare
        // them byte for byte between two builds.
        const QByteArray keep = qgetenv("PLANE_RUN_OUT");
        const QDir dir(keep.isEmpty() ? tmp.path() : QString::fromLocal8Bit(keep));
        plane_engine::PlaneEngineHost host;
        plane_engine::run::PlaneRunResults results;
        plane_engine::run::PlugPlaneRunSteps(host, results);
        host.settings.fileName = dir.filePath(QStringLiteral("luoi.mb"));
        host.settings.projection = plane_engine::ProjectionChoice::None;
        host.settings.angleGridCorrection = corrected;
        if (clock)
            plane_engine::bench::TimePlaneRunStages(host, *clock);
        plane_engine::PlaneRun run(data, state, host);
        plane_engine::run::RunPlaneNetwork(run, tables);
        if (clock)
            clock->mark("the rest of the run");
        benchmark::DoNotOptimize(data.PointX.data());
    }
};

void BM_PlaneRunFromTables(benchmark::State& state)
{
    const int n = int(state.range(0));
    const plane_engine::run::PlaneNetworkTables tables = gridTables(n);
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    for (auto _ : state)
        OneRun run(tables, dir, true);
    state.counters["points"] = n * n;
    state.counters["peak_rss_MB"] = plane_engine::bench::peakRssKb() / 1024.0;
}
BENCHMARK(BM_PlaneRunFromTables)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
// The big grids, one run each: about 5,000, 20,000 and 50,000 points. Run
// one size per process (--benchmark_filter=Big/141) for its own peak memory.
BENCHMARK(BM_PlaneRunFromTables)->Name("BM_PlaneRunBigGrid")->Arg(50)->Arg(71)->Arg(141)->Arg(224)->Unit(benchmark::kMillisecond)->Iterations(1);

// A whole run on the random networks of the tests (mixed angles, distances
// and azimuths, three fixed points, noisy): data checks, approximate
// coordinates with their checks and fits, the adjustment with its tests,
// the result files and the three reports. Peak memory is the process's
// high-water mark so far (the sizes run in ascending order).
void BM_PlaneRunRandomNetwork(benchmark::State& state)
{
    plane_engine::testing::RandomNetworkOptions o;
    o.points = int(state.range(0));
    o.fixed = 3;
    o.azimuths = 2;
    o.angleNoise = 3;
    o.distanceNoise = 0.002;
    o.azimuthNoise = 3;
    o.seed = 11;
    const plane_engine::testing::RandomNetwork net = plane_engine::testing::BuildRandomNetwork(o);
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    int iterations = 0;
    bool passed = false;
    for (auto _ : state) {
        OneRun run(net.tables, dir, false);
        iterations = run.state.IterationNo;
        passed = !run.data.AdjustmentTest.failed();
    }
    state.counters["points"] = double(net.points.size());
    state.counters["observations"] = double(net.tables.angles.size() + net.tables.distances.size() + net.tables.azimuths.size());
    state.counters["iterations"] = iterations;
    state.counters["test_passed"] = passed ? 1 : 0;
    state.counters["peak_rss_MB"] = plane_engine::bench::peakRssKb() / 1024.0;
}
BENCHMARK(BM_PlaneRunRandomNetwork)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A network of a survey's density: on the jittered grid every side to the
// eight neighbours measured and every station occupied with the angles
// between its neighbours next by azimuth (about 11 observations a point),
// small noise, three fixed corners and two azimuths; no approximate
// coordinates given, so the run computes them. The stages of the run are
// printed with their time and peak memory. Run one size per process
// (--benchmark_filter=SurveyNetwork/50176/) for its own peak.
void BM_PlaneRunSurveyNetwork(benchmark::State& state)
{
    plane_engine::testing::RandomNetworkOptions o;
    o.points = int(state.range(0));
    o.fixed = 3;
    o.azimuths = 2;
    o.distanceShare = 1;
    o.stationShare = 1;
    o.angleShare = 1;
    o.angleNoise = 2;
    o.distanceNoise = 0.003;
    o.azimuthNoise = 2;
    o.seed = 19;
    const plane_engine::testing::RandomNetwork net = plane_engine::testing::BuildRandomNetwork(o);
    const double observations = double(net.tables.angles.size() + net.tables.distances.size() + net.tables.azimuths.size());
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    bool passed = false;
    double peak = 0;
    for (auto _ : state) {
        plane_engine::bench::StageClock clock;
        OneRun run(net.tables, dir, false, &clock);
        passed = !run.data.AdjustmentTest.failed();
        char title[160];
        std::snprintf(title, sizeof title, "survey network: %zu points, %.0f observations (%.1f a point)",
                      net.points.size(), observations, observations / double(net.points.size()));
        clock.print(title);
        peak = std::max(peak, clock.peakMiB());
    }
    state.counters["points"] = double(net.points.size());
    state.counters["observations"] = observations;
    state.counters["test_passed"] = passed ? 1 : 0;
    state.counters["peak_rss_MB"] = peak;
}
BENCHMARK(BM_PlaneRunSurveyNetwork)
    ->Arg(1024)
    ->Arg(5041)
    ->Arg(19881)
    ->Arg(50176)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
