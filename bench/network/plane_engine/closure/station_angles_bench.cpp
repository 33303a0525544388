// The station angles and triangles of a survey's density on one thread and
// on several: a jittered grid whose every point sights its eight neighbours
// with the seven angles between consecutive ones by azimuth (2" of noise),
// as the whole run's survey network has them.
//
//     build/default/bench/plane_station_angles_bench --benchmark_filter=StationAngles/50176/
//
// The second argument is the number of threads (1: the whole list on one).

#include "network/plane_engine/closure/station_angles.h"

#include "common/plane_geometry.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace {

using plane_engine::SharedAdjustmentData;

SharedAdjustmentData surveyAngles(int points)
{
    SharedAdjustmentData d;
    // The count is rounded to the nearest square grid: 1000 would give 32 x 32 = 1024 points. The
    // sizes registered below are exact squares, such as 224 x 224 = 50176.
    const int side = int(std::lround(std::sqrt(double(points))));
    std::mt19937 rng(19);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> noise(0.0, 2.0 * std::numbers::pi / 180.0 / 3600.0);
    std::vector<double> X{0.0}, Y{0.0};
    d.PointName = {QString()};
    for (int p = 1; p <= side * side; ++p) {
        // Points number from 1 row by row, so p - 1 splits into row and column. The shift is at
        // most 0.35 of the 300 m spacing, 105 m each way, so adjacent rows and columns stay at
        // least 90 m apart.
        X.push_back(((p - 1) / side + 0.7 * (unit(rng) - 0.5)) * 300.0);
        Y.push_back(((p - 1) % side + 0.7 * (unit(rng) - 0.5)) * 300.0);
        d.PointName.push_back(QStringLiteral("P%1").arg(p));
    }
    // Every point is new; the network has no fixed ones.
    d.PointCount = d.NewCount = side * side;
    d.AngleLeft = d.AngleMiddle = d.AngleRight = {0};
    d.AngleValue = {0.0};
    for (int m = 1; m <= d.PointCount; ++m) {
        std::vector<int> sighted;
        const int row = (m - 1) / side, col = (m - 1) % side;
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc)
                if ((dr || dc) && row + dr >= 0 && row + dr < side && col + dc >= 0 && col + dc < side)
                    sighted.push_back((row + dr) * side + col + dc + 1);
        // The angles need the sights in clockwise order, while the loops above collect them row by
        // row.
        std::sort(sighted.begin(), sighted.end(), [&](int a, int b) {
            return Azimuth(X[m], Y[m], X[a], Y[a]) < Azimuth(X[m], Y[m], X[b], Y[b]);
        });
        // The last sight is not closed back to the first, which is why eight sights make seven
        // angles.
        for (size_t i = 0; i + 1 < sighted.size(); ++i) {
            const int l = sighted[i], r = sighted[i + 1];
            double b = Azimuth(X[m], Y[m], X[r], Y[r]) - Azimuth(X[m], Y[m], X[l], Y[l]);
            if (b < 0)
                b += 2 * std::numbers::pi;
            d.AngleLeft.push_back(l);
            d.AngleMiddle.push_back(m);
            d.AngleRight.push_back(r);
            // The value stays in radians, as does its noise.
            d.AngleValue.push_back(b + noise(rng));
        }
    }
    d.AngleCount = int(d.AngleValue.size()) - 1;
    return d;
}

void StationAngles(benchmark::State& state)
{
    const SharedAdjustmentData network = surveyAngles(int(state.range(0)));
    const int threads = int(state.range(1));
    plane_engine::PlaneAdjustmentState engine;
    plane_engine::PlaneEngineHost host;
    int angles = 0, triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Building the station angles stores its results in the data, so each iteration starts
        // from an untouched copy, made while the clock is stopped.
        SharedAdjustmentData d = network;
        plane_engine::PlaneRun run(d, engine, host);
        state.ResumeTiming();
        plane_engine::closure::BuildStationAngles(run, threads);
        // Reported for each thread count, so that runs of one size can be compared in their
        // results as well as in time.
        angles = d.StationAngleCount;
        triangles = d.TriangleCount;
    }
    state.counters["points"] = network.PointCount;
    state.counters["angles"] = network.AngleCount;
    state.counters["station_angles"] = angles;
    state.counters["triangles"] = triangles;
}

} // namespace

// Processor time is taken for the whole process, since the main thread's alone would miss the work
// of other threads; the iterations are governed by elapsed time, where a gain from threads shows.
BENCHMARK(StationAngles)
    ->ArgsProduct({{256, 1024, 5041, 19881, 50176}, {1, 2, 4}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

BENCHMARK_MAIN();
