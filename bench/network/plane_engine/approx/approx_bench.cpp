// Approximate coordinates of synthetic grid networks: every point joined to
// its right and lower neighbours by distances, angles between consecutive
// neighbours at every station, the first row fixed. "Forward" lists the
// observations row by row (one pass reaches everything); "Reversed" lists
// them from the last row up (each pass reaches one more row). "LocalSystem"
// leaves out the angles at the fixed points.

#include "network/plane_engine/approx/approx_solver.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

using namespace plane_engine::approx;

ApproxData gridNetwork(int side, bool reversed, bool orientedAtFixed = true)
{
    const int W = side, H = side;
    const int fixedCount = W;
    const int newCount = W * (H - 1);
    ApproxData d;
    d.resizePoints(newCount, fixedCount);
    // Point number of grid cell (r, c): row 0 fixed, the others new in row order.
    const auto no = [&](int r, int c) { return r == 0 ? newCount + 1 + c : (r - 1) * W + c + 1; };
    std::vector<PlanePoint> truth(newCount + fixedCount + 1);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(-20.0, 20.0);
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c)
            truth[no(r, c)] = {2300000.0 - 200.0 * r + jitter(rng), 500000.0 + 200.0 * c + jitter(rng)};
    for (int c = 0; c < W; ++c)
        d.setFixed(no(0, c), truth[no(0, c)].x, truth[no(0, c)].y);
    std::normal_distribution<double> angleNoise(0.0, 3e-5), distNoise(0.0, 0.005);
    const auto angle = [&](int l, int m, int r) {
        double a = Azimuth(truth[m], truth[r]) - Azimuth(truth[m], truth[l]);
        if (a < 0)
            a += kTwoPi;
        return a + angleNoise(rng);
    };
    std::vector<int> rows(H);
    for (int r = 0; r < H; ++r)
        rows[r] = reversed ? H - 1 - r : r;
    for (int r : rows) {
        for (int c = 0; c < W; ++c) {
            const int p = no(r, c);
            // Neighbours clockwise from north: up, right, down, left.
            int nb[4] = {r > 0 ? no(r - 1, c) : 0, c + 1 < W ? no(r, c + 1) : 0, r + 1 < H ? no(r + 1, c) : 0,
                         c > 0 ? no(r, c - 1) : 0};
            for (int k = 0; k < 4; ++k) {
                const int a = nb[k], b = nb[(k + 1) % 4];
                if (a && b && (orientedAtFixed || r != 0)) {
                    const double v = angle(a, p, b);
                    d.addAngle(a, p, b, v);
                    d.addStationAngle(a, p, b, v);
                    d.addStationAngle(b, p, a, kTwoPi - v);
                }
            }
            if (nb[1])
                d.addDistance(p, nb[1], PlaneDistance(truth[p], truth[nb[1]]) + distNoise(rng));
            if (nb[2])
                d.addDistance(p, nb[2], PlaneDistance(truth[p], truth[nb[2]]) + distNoise(rng));
        }
    }
    d.RouteCount = 1;
    return d;
}

void BM_Approx(benchmark::State& state, bool reversed, bool oriented = true)
{
    const int side = int(state.range(0));
    const ApproxData base = gridNetwork(side, reversed, oriented);
    int placed = 0;
    for (auto _ : state) {
        ApproxData d = base;
        ApproxState s;
        TestApproxHost host;
        computeApproximateCoordinates(d, s, host, {});
        placed = 0;
        for (int p = 1; p <= d.NewCount; ++p)
            placed += d.PointX[p] != kNotComputed;
        benchmark::DoNotOptimize(d.PointX.data());
    }
    state.counters["points"] = base.pointCount();
    state.counters["placed"] = placed;
    state.counters["angles"] = base.angleCount();
}

void BM_ApproxForward(benchmark::State& state) { BM_Approx(state, false); }
void BM_ApproxReversed(benchmark::State& state) { BM_Approx(state, true); }
// No angle at the fixed points: nothing is reached from them directly, so the
// whole grid is computed in a local system and turned onto the fixed row.
void BM_ApproxLocalSystem(benchmark::State& state) { BM_Approx(state, false, false); }

} // namespace

// 32 x 32 = 1024 and 100 x 100 = 10000 points.
BENCHMARK(BM_ApproxForward)->Arg(32)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApproxReversed)->Arg(32)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApproxLocalSystem)->Arg(32)->Arg(100)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
