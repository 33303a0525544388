// The free adjustment and the free design by coordinates of the synthetic
// networks of the constrained adjustment's bench (about four observations
// per point), every point a base point, beside the constrained adjustment of
// the same network: the datum conditions must not fill the normals.
#include "network/plane_engine/constrained_adjustment.h"
#include "network/plane_engine/free_adjustment.h"
#include "network/plane_engine/network_design.h"
#include "tests/network/plane_engine/synthetic_network.h"

#include "bench/network/plane_engine/peak_memory.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace plane_engine;

namespace {

// Times one engine call per pass on a generated grid network, with three tasks sharing a single
// body so that their figures compare directly. Each benchmark function hands its task to run,
// which turns the requested size into a grid and builds fresh data and settings while the clock is
// paused. It then resumes the clock for the chosen engine call and publishes the size, iteration
// count and peak memory as counters.
enum class Task { Constrained, Free, FreeDesign };

void run(benchmark::State& state, Task task)
{
    const int points = int(state.range(0));
    // The grid is made nearly square, with the row count rounded up, so the real size differs from
    // the argument: 1000 gives 32 x 32 = 1024 points and 5000 gives 71 x 71 = 5041. The points
    // counter reports the real size.
    const int nx = int(std::lround(std::sqrt(double(points))));
    testing::SyntheticOptions o;
    o.nx = nx;
    o.ny = (points + nx - 1) / nx;
    const bool design = task == Task::FreeDesign;
    o.angleNoise = design ? 0 : 3;
    o.distanceNoise = design ? 0 : 0.003;
    o.azimuthNoise = design ? 0 : 1;
    o.azimuthCount = task == Task::Constrained ? 1 : 0;
    o.approxOffset = design ? 0 : 0.3;
    QTemporaryDir dir;
    int iterations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SharedAdjustmentData data;
        PlaneAdjustmentState engine;
        PlaneEngineHost host;
        host.settings.fileName = dir.filePath("bench.mb");
        host.settings.angleGridCorrection = false;
        host.settings.projection = ProjectionChoice::None;
        host.settings.task = design ? PlaneTask::Design : PlaneTask::Adjustment;
        host.settings.designInput = DesignInput::ByCoordinates;
        testing::BuildSyntheticNetwork(data, o);
        // Has to follow the building of the network, since it changes the points already in data.
        if (task != Task::Constrained)
            testing::MakeEveryPointBase(data);
        PlaneRun r(data, engine, host);
        state.ResumeTiming();
        if (task == Task::Constrained)
            AdjustPlaneNetworkConstrained(r);
        else if (task == Task::Free)
            AdjustPlaneNetworkFree(r);
        else
            DesignPlaneNetworkFree(r);
        iterations = engine.IterationNo;
        benchmark::DoNotOptimize(data.PointX.data());
    }
    state.counters["points"] = o.nx * o.ny;
    state.counters["iterations"] = iterations;
    // A high-water mark of the whole process, so a benchmark that runs after a larger one reports
    // at least that one's peak.
    state.counters["peak_rss_MB"] = plane_engine::bench::peakRssKb() / 1024.0;
}

void BM_Constrained(benchmark::State& s) { run(s, Task::Constrained); }
void BM_Free(benchmark::State& s) { run(s, Task::Free); }
void BM_FreeDesign(benchmark::State& s) { run(s, Task::FreeDesign); }

} // namespace

BENCHMARK(BM_Constrained)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Free)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FreeDesign)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
