// The levelling run on large networks: 10^4 benchmarks and about 2 x 10^4
// height differences, constrained and free, from the page's grids to the
// adjusted heights with their accuracy (the reports left out, and with
// them); and the 2000-point network beside numpy's dense solution of it.
#include "network/levelling/run/levelling_run.h"
#include "tests/network/levelling/levelling_network.h"
#include "tests/network/levelling/scripted_levelling_host.h"

#include <QProcess>

#include <benchmark/benchmark.h>

namespace {

using levelling::LevellingMethod;
using levelling::testing::LevellingGrids;
using levelling::testing::LevellingNetwork;
using levelling::testing::ScriptedLevellingHost;
using levelling::testing::TempFolder;

// One run of `net` with the method; the reports written into `folder` when
// it is given.
void runOnce(const LevellingNetwork& net, LevellingMethod method, const TempFolder* folder)
{
    ScriptedLevellingHost scripted;
    scripted.config.adjustmentMethod = method;
    scripted.config.stabilityLimitText = QStringLiteral("5.0");
    levelling::run::LevellingReportOutcomes outcomes;
    if (folder) {
        scripted.config.fileName = folder->path(QStringLiteral("Luoi.dc"));
        levelling::run::PlugLevellingRunSteps(scripted.host, outcomes);
    }
    plane_engine::SharedAdjustmentData data;
    levelling::LevellingState state;
    levelling::LevellingRun run(data, state, scripted.host);
    LevellingGrids grids;
    net.fill(grids.fixedHeights, grids.differences);
    levelling::run::RunLevellingNetwork(run, {grids.fixedHeights, grids.differences, grids.routes});
    benchmark::DoNotOptimize(state.results.unitWeightError);
}

void BM_LevellingRun(benchmark::State& s)
{
    const int points = int(s.range(0));
    const auto method = LevellingMethod(s.range(1));
    const bool reports = s.range(2) != 0;
    const LevellingNetwork net = LevellingNetwork::make(points, std::max(4, points / 500), 2024);
    TempFolder folder;
    for (auto _ : s)
        runOnce(net, method, reports ? &folder : nullptr);
    s.counters["points"] = double(net.points.size());
    s.counters["lines"] = double(net.lines.size());
}
BENCHMARK(BM_LevellingRun)
    ->ArgsProduct({{2000, 10000}, {int(LevellingMethod::Constrained), int(LevellingMethod::Free)}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// numpy's dense solution of the same 2000-point network, timed inside
// python (the interpreter's start is not counted).
void BM_NumpyDense2000(benchmark::State& s)
{
    const LevellingNetwork net = LevellingNetwork::make(2000, 4, 2024);
    TempFolder folder;
    const QString input = folder.path(QStringLiteral("network.txt"));
    net.writeReference(input, false);
    double solve = 0, invert = 0;
    for (auto _ : s) {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QString(BRELKO_SOURCE_DIR) + "/bench/network/levelling/numpy_dense_solve.py", input});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            s.SkipWithError("python3 with numpy did not answer");
            return;
        }
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList f = line.split(u' ');
            if (f[0] == QStringLiteral("SOLVE"))
                solve = f[1].toDouble();
            else if (f[0] == QStringLiteral("INVERT"))
                invert = f[1].toDouble();
        }
        s.SetIterationTime(solve + invert);
    }
    s.counters["solve_s"] = solve;
    s.counters["invert_s"] = invert;
}
BENCHMARK(BM_NumpyDense2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
