// Whole constrained adjustment (iterations, inversion, accuracy, the tests
// of the network, result files) of synthetic networks of 100 to 50000
// points, about four observations per point, two fixed points and one
// azimuth.
#include "network/plane_engine/constrained_adjustment.h"
#include "network/plane_engine/sparse_normal_factor.h"
#include "tests/network/plane_engine/synthetic_network.h"

#include "bench/network/plane_engine/peak_memory.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace plane_engine;

namespace {

void runAdjustment(benchmark::State& state, SolverChoice solver)
{
    const int points = int(state.range(0));
    const int nx = int(std::lround(std::sqrt(double(points))));
    testing::SyntheticOptions o;
    o.nx = nx;
    o.ny = (points + nx - 1) / nx;
    o.angleNoise = 3;
    o.distanceNoise = 0.003;
    o.azimuthNoise = 1;
    o.approxOffset = 0.3;
    QTemporaryDir dir;
    int iterations = 0;
    int held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SharedAdjustmentData data;
        PlaneAdjustmentState engine;
        PlaneEngineHost host;
        host.settings.fileName = dir.filePath("bench.mb");
        host.settings.angleGridCorrection = false;
        host.settings.projection = ProjectionChoice::None;
        host.settings.solver = solver;
        testing::BuildSyntheticNetwork(data, o);
        PlaneRun run(data, engine, host);
        state.ResumeTiming();
        AdjustPlaneNetworkConstrained(run);
        iterations = engine.IterationNo;
        held = int(engine.HeldUnknowns.size());
        benchmark::DoNotOptimize(data.PointX.data());
    }
    state.counters["points"] = o.nx * o.ny;
    state.counters["iterations"] = iterations;
    state.counters["held"] = held; // unknowns held after a singular pivot: 0 expected
    state.counters["peak_rss_MB"] = plane_engine::bench::peakRssKb() / 1024.0;
}

void BM_ConstrainedSparse(benchmark::State& state) { runAdjustment(state, SolverChoice::Sparse); }
void BM_ConstrainedDense(benchmark::State& state) { runAdjustment(state, SolverChoice::Dense); }

} // namespace

BENCHMARK(BM_ConstrainedSparse)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_ConstrainedDense)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The inversion of the factor alone on the normal matrix of a grid of
// side x side points (two unknowns each, links to the four neighbours), on
// one to four threads: BM_SparseInversion/side/threads.
void BM_SparseInversion(benchmark::State& state)
{
    const int side = int(state.range(0));
    std::vector<Eigen::Triplet<double>> t;
    const auto link = [&](int a, int b) {
        for (int c = 0; c < 2; ++c) {
            const int i = 2 * a + c, j = 2 * b + c;
            t.emplace_back(i, i, 1.0);
            t.emplace_back(j, j, 1.0);
            t.emplace_back(std::max(i, j), std::min(i, j), -1.0);
        }
        t.emplace_back(2 * b + 1, 2 * a, 0.1);
    };
    for (int g = 0; g < side * side; ++g) {
        t.emplace_back(2 * g, 2 * g, 0.01);
        t.emplace_back(2 * g + 1, 2 * g + 1, 0.01);
        if (g % side + 1 < side)
            link(g, g + 1);
        if (g / side + 1 < side)
            link(g, g + side);
    }
    SparseNormalFactor::Matrix A(2 * side * side, 2 * side * side);
    A.setFromTriplets(t.begin(), t.end());
    SparseNormalFactor f;
    f.analyzePattern(A);
    f.factorize(A);
    for (auto _ : state) {
        f.invert({}, int(state.range(1)));
        benchmark::DoNotOptimize(f.Q(0, 0));
    }
}
BENCHMARK(BM_SparseInversion)
    ->ArgsProduct({{141, 224}, {1, 2, 3, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
