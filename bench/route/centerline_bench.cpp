// The centreline run of a long road: 100 km, 500 apexes with transitions,
// a stake every 20 m, the seven route files and the report written.
#include "route/alignment/centerline_report.h"
#include "route/alignment/centerline_run.h"

#include "platform/core/numtext.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>

using namespace route_alignment;

namespace {

// Row 1 takes the start A, the next rows the apexes and the last filled row the end B, 200 m
// apart. A turn of 0.12 rad on radius 400 with length 40 needs tangents of about 400·tan(0.06) +
// 20 = 44 m, so two neighbours use 88 m of a leg and do not overlap.
void fillRoute(platform::GridModel& g, int apexes)
{
    // Row 0 is not written here, so 500 apexes need 503 rows for the 502 filled.
    g.setRowCount(apexes + 3);
    double X = 2100000, Y = 500000, heading = 0.3;
    const auto put = [&](int r, const QString& name, double R, double L) {
        g.setCell(1, r, name);
        g.setCell(2, r, platform::formatFixed(X, 3));
        g.setCell(3, r, platform::formatFixed(Y, 3));
        if (R > 0) {
            g.setCell(4, r, platform::formatFixed(R, 0));
            g.setCell(5, r, platform::formatFixed(L, 0));
        }
    };
    put(1, QStringLiteral("A"), 0, 0);
    for (int i = 1; i <= apexes + 1; ++i) {
        X += 200 * std::cos(heading);
        Y += 200 * std::sin(heading);
        if (i <= apexes) {
            put(i + 1, QStringLiteral("D%1").arg(i), 400, 40);
            // Changed after the apex is put, so it bends the next leg; odd apexes add and even
            // ones take off, which keeps the heading between 0.30 and 0.42 rad.
            heading += (i % 2 ? 1 : -1) * 0.12;
        } else {
            put(i + 1, QStringLiteral("B"), 0, 0);
        }
    }
}

void BM_CenterlineRun100km(benchmark::State& state)
{
    platform::GridModel apexes(6, 2), specials(4, 2);
    fillRoute(apexes, 500);
    QTemporaryDir dir;
    CenterlineRunOptions o;
    o.apexFileName = dir.filePath(QStringLiteral("Road.tdd"));
    o.dateText = QStringLiteral("17/12/2026");
    platform::RunHost host;
    size_t stakes = 0;
    for (auto _ : state) {
        const CenterlineRunResult r = RunCenterlineComputation(apexes, specials, o, host);
        stakes = r.result.stakes.size();
        benchmark::DoNotOptimize(stakes);
    }
    state.counters["stakes"] = double(stakes);
}
BENCHMARK(BM_CenterlineRun100km)->Unit(benchmark::kMillisecond);

// The parts of the run: the walk alone, the route files, the report.
void BM_CenterlineParts(benchmark::State& state)
{
    platform::GridModel apexes(6, 2);
    fillRoute(apexes, 500);
    const std::vector<ApexRow> rows = ReadApexRows(apexes, CountApexRows(apexes));
    QTemporaryDir dir;
    CenterlineOptions o;
    for (auto _ : state) {
        const CenterlineResult r = ComputeCenterline(rows, {}, o);
        // Every pass walks the route; 1 adds the files and 2 the report, so a part's own cost is
        // its time less that of 0.
        if (state.range(0) == 1)
            SaveRouteLists(r, SetRouteFileNames(dir.filePath(QStringLiteral("Road.tdd"))));
        if (state.range(0) == 2)
            benchmark::DoNotOptimize(CenterlineReport(r, o).count());
    }
}
BENCHMARK(BM_CenterlineParts)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_ClothoidPoint(benchmark::State& state)
{
    real l = 0;
    for (auto _ : state) {
        // The length differs from pass to pass, 0.37, 0.74 and on until just past 150, then 0.1
        // again, so the call has no constant input.
        l = l > 150 ? 0.1L : l + 0.37L;
        benchmark::DoNotOptimize(ClothoidXY(l, 300 * 150));
    }
}
BENCHMARK(BM_ClothoidPoint);

} // namespace

BENCHMARK_MAIN();
