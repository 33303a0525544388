// The general-layout check and indexing on a grid network of named points:
// hanging check, point table and index lists for 1000 and 10000 points.

#include "network/plane_engine/checks/data_checks.h"

#include <benchmark/benchmark.h>

namespace {

using namespace plane_engine::checks;

plane_engine::SharedAdjustmentData namedGrid(int side)
{
    plane_engine::SharedAdjustmentData d;
    const auto name = [](int r, int c) { return QStringLiteral("D%1_%2").arg(r).arg(c); };
    d.FixedCount = side;
    // The lists are read from index 1, so each starts with an unused entry; the counts leave it
    // out. The first grid row holds the fixed points.
    d.FixedName = {QString()};
    for (int c = 0; c < side; ++c)
        d.FixedName.push_back(name(0, c));
    d.AngleLeftName = d.AngleMiddleName = d.AngleRightName = {QString()};
    d.AngleValue = d.AngleErrorOwn = {0};
    d.DistanceFromName = d.DistanceToName = d.DistanceNewName = {QString()};
    d.DistanceValue = d.DistanceErrorOwn = {0};
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            const QString p = name(r, c);
            // Neighbours in the order up, right, down, left; an empty name marks one beyond the
            // edge.
            const QString nb[4] = {r > 0 ? name(r - 1, c) : QString(), c + 1 < side ? name(r, c + 1) : QString(),
                                   r + 1 < side ? name(r + 1, c) : QString(), c > 0 ? name(r, c - 1) : QString()};
            // The remainder closes the turn from left back to up. An inner point gets four angles,
            // an edge point two and a corner one: 3844 for a side of 32.
            for (int k = 0; k < 4; ++k)
                if (!nb[k].isEmpty() && !nb[(k + 1) % 4].isEmpty()) {
                    d.AngleLeftName.push_back(nb[k]);
                    d.AngleMiddleName.push_back(p);
                    d.AngleRightName.push_back(nb[(k + 1) % 4]);
                    d.AngleValue.push_back(900000);
                    d.AngleErrorOwn.push_back(0);
                    ++d.AngleCount;
                }
            // Only right and down, so each side is entered once: 1984 for a side of 32.
            for (int k : {1, 2})
                if (!nb[k].isEmpty()) {
                    d.DistanceFromName.push_back(p);
                    d.DistanceToName.push_back(nb[k]);
                    d.DistanceValue.push_back(200);
                    d.DistanceErrorOwn.push_back(0);
                    ++d.DistanceCount;
                    // Sides starting at a fixed point add no entry here, so this list is shorter
                    // than the distance lists: 1921 against 1984 for a side of 32.
                    if (r > 0) {
                        d.DistanceNewName.push_back(p);
                        ++d.TraverseRowCount;
                    }
                }
        }
    return d;
}

void BM_IndexGeneralLayout(benchmark::State& state)
{
    const plane_engine::SharedAdjustmentData base = namedGrid(int(state.range(0)));
    plane_engine::PlaneEngineHost host;
    host.settings.checkInvalidObservations = true;
    PlaneCheckGrids grids;
    for (auto _ : state) {
        // Indexing writes its lists into the data, so each iteration takes a fresh copy. The clock
        // is not stopped for it: the copy is part of the measured time.
        plane_engine::SharedAdjustmentData d = base;
        plane_engine::PlaneAdjustmentState s;
        plane_engine::PlaneRun run(d, s, host);
        CheckHangingObservations(run);
        IndexObservations(run, grids);
        benchmark::DoNotOptimize(d.AngleLeft.data());
    }
    // The fixed row is as long as the grid is wide, so its square is the number of points.
    state.counters["points"] = double(base.FixedCount) * base.FixedCount;
    state.counters["observations"] = base.AngleCount + base.DistanceCount;
}

} // namespace

BENCHMARK(BM_IndexGeneralLayout)->Arg(32)->Arg(100)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
