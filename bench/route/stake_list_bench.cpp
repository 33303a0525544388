// The cross-section run of a long stake list: 5,000 named stakes, 100
// curves with transitions, 20 section entries a side; the .tdt, .tdcn and
// .lbd written, without and with the drawing (stake points, names, ticks,
// centreline, grid, apex table, boundary and road edges).
#include "route/alignment/side_points.h"
#include "route/alignment/stake_run.h"

#include "platform/cad/document.h"
#include "platform/core/dialogs.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace route_alignment;

namespace {

// The benches time two calls in a row, ComputeCenterlineStakes and then
// ComputeSectionPointCoordinates, which share one StakeRun and one stake list. makeStakes()
// supplies the list and makeRun() the run with its curve table. A null document pointer switches
// off the three drawing options, and this is all that separates the two benchmarks.
StakeList makeStakes()
{
    // Entry 0 is left as constructed; the named stakes fill 1 to 5000.
    StakeList stakes(5001);
    std::vector<QStringList> side{{"TT", "K/cách", "Độ cao", "Mô tả"}};
    for (int k = 1; k <= 20; ++k)
        side.push_back({QString::number(k), "1.5", "10.25", k == 3 ? "MT" : k == 4 ? "MP" : ""});
    for (int i = 1; i <= 5000; ++i) {
        StakeEntry& s = stakes[size_t(i)];
        s.Ten = QStringLiteral("C%1").arg(i);
        // C1 lies at 0 and C5000 at 99980, so the last apex, at 99500, still falls within the
        // stakes.
        s.LT = 20.0 * (i - 1);
        s.H = 12.5;
        s.LIT = s.LIP = side;
    }
    return stakes;
}

StakeRun makeRun(platform::cad::CadDocument* doc)
{
    StakeRun run;
    // The run only borrows the document, which must outlive it.
    run.doc = doc;
    run.supportFolder = QString(BRELKO_SOURCE_DIR) + "/resources/Support";
    run.start1 = {2100000, 500000};
    run.start2 = {2100100, 500020};
    run.options.plotAllPoints = false;
    run.options.createDrawing = run.options.drawStakeNames = run.options.drawStakePoints = doc != nullptr;
    for (int j = 0; j < 100; ++j) {
        RouteApexEntry e;
        e.ApexName = QStringLiteral("D%1").arg(j + 1);
        e.MidChainage = 500 + 1000.0 * j;
        e.Radius = 400;
        e.TransitionLength = 50;
        // In radians: 160 degrees between the legs, a turn of 20. At radius 400 that is about 140
        // of arc, well short of the 1000 between apexes, so curves do not run into each other.
        e.VertexAngle = kPi - 20 * kPi / 180;
        e.TurnSide = j % 2 ? QStringLiteral("P") : QStringLiteral("T");
        run.st.table.apexes.push_back(e);
    }
    return run;
}

void crossSection(benchmark::State& state, bool drawing)
{
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does.
    // All are static because both benchmarks come through here and a process may hold only one
    // application.
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    const StakeList base = makeStakes();
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("Road.dcfx"));
    for (auto _ : state) {
        platform::cad::CadDocument doc;
        doc.FileNew();
        StakeRun run = makeRun(drawing ? &doc : nullptr);
        // Each pass starts from an untouched copy, so nothing an earlier pass left in the stakes
        // can carry over.
        StakeList stakes = base;
        ComputeCenterlineStakes(run, project, stakes);
        ComputeSectionPointCoordinates(run, project, stakes);
        benchmark::DoNotOptimize(doc.CountBlocks());
    }
}

void BM_CrossSectionRun(benchmark::State& state) { crossSection(state, false); }
void BM_CrossSectionRunDrawn(benchmark::State& state) { crossSection(state, true); }

} // namespace

BENCHMARK(BM_CrossSectionRun)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CrossSectionRunDrawn)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
