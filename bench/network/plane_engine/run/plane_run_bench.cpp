// A whole plane run from tables: on grid networks of n x n points (exact
// observations, two fixed corners) and on the tests' random networks of up
// to 50000 points: checks, approximate coordinates, adjustment, result
// files and the three reports.
#include "network/plane_engine/run/plane_run.h"

#include "common/plane_geometry.h"
#include "platform/core/dialogs.h"
#include "tests/network/plane_engine/run/random_network.h"

#include "bench/network/plane_engine/peak_memory.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>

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
// `dir`; no reduction to the grid, angles corrected when `corrected`.
struct OneRun {
    plane_engine::SharedAdjustmentData data;
    plane_engine::PlaneAdjustmentState state;

    OneRun(const plane_engine::run::PlaneNetworkTables& tables, const QTemporaryDir& tmp, bool corrected)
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
        plane_engine::PlaneRun run(data, state, host);
        plane_engine::run::RunPlaneNetwork(run, tables);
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

} // namespace

BENCHMARK_MAIN();
