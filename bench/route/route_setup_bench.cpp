// Route set-up on a long road: a 100 km centreline of 10^4 drawn lines
// picked, chained and built (beside shapely's linemerge of the same lines),
// 5,000 stakes with their section ends (regular stakes only), names, labels and ticks drawn, and
// the alignment file written and read.
#include "route/setup/aline_file.h"
#include "route/setup/alignment_build.h"
#include "route/setup/centreline_pick.h"
#include "route/setup/route_annotation.h"
#include "route/setup/route_stakes.h"
#include "route/setup/stake_naming.h"

#include "platform/cad/document.h"
#include "platform/core/shell_ops.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

using namespace route_setup;

namespace {

// Each benchmark here works on one synthetic road, made on the first call of road() and kept for
// the whole process. builtRoute() turns its shuffled lines back into a single AlineList, and that
// call is itself what BM_PickChainBuild10k measures. The other three call it once before their
// loops, so picking and building stay out of their figures. The two stake benches hand the route
// to TinhtoadochitietDTM with equal settings, and the last one sends it through SaveAline and
// LoadAline. Shapely runs in a separate Python process that gets the same coordinates as text.
const QString kSupport = QString(BRELKO_SOURCE_DIR) + "/resources/Support";

// 10^4 lines of 10 m winding gently, drawn in shuffled order, every other
// one backwards; the start point's easting and northing.
struct Road {
    platform::cad::CadDocument doc;
    std::vector<platform::cad::EntityId> ids;
    QString python;   // the same lines for shapely
};

Road& road()
{
    static Road o;
    // The static initialiser runs the lambda once and fills o in place; o is static too, so the
    // lambda needs no capture.
    static const bool made = [] {
        struct Seg { double x1, y1, x2, y2; };
        std::vector<Seg> segs;
        double x = 500000, y = 2100000, h = 0.3;
        for (int i = 0; i < 10000; ++i) {
            // The heading h, in radians from the y axis, swings between about 0.3 and 2.3. Its
            // sine stays positive there, so x keeps growing and the road never crosses itself. The
            // first line keeps h at 0.3 and ends about 2.96 east and 9.55 north of the start.
            h += 0.02 * std::sin(i / 50.0);
            const double nx = x + 10 * std::sin(h), ny = y + 10 * std::cos(h);
            segs.push_back({x, y, nx, ny});
            // The next line starts from the very same doubles, so neighbouring ends match exactly,
            // even after the swap below.
            x = nx, y = ny;
        }
        // The fixed seed gives the same drawing order on every run, which keeps runs comparable.
        std::mt19937 rng(3);
        std::vector<Seg> drawn = segs;
        std::shuffle(drawn.begin(), drawn.end(), rng);
        QString py = QStringLiteral("L=[");
        for (size_t i = 0; i < drawn.size(); ++i) {
            Seg s = drawn[i];
            // i counts places in the shuffled order, so the reversed lines are scattered along the
            // road.
            if (i % 2)
                std::swap(s.x1, s.x2), std::swap(s.y1, s.y2);
            o.ids.push_back(o.doc.AddLine(s.x1, s.y1, 0, s.x2, s.y2, 0));
            // Seventeen significant digits carry a double through text unchanged, so shapely sees
            // ends that still meet exactly.
            py += QStringLiteral("((%1,%2),(%3,%4)),").arg(s.x1, 0, 'g', 17).arg(s.y1, 0, 'g', 17).arg(s.x2, 0, 'g', 17).arg(s.y2, 0, 'g', 17);
        }
        o.python = py + QStringLiteral("]\n");
        return true;
    }();
    (void)made;
    return o;
}

AlineList builtRoute()
{
    PickedPieces p;
    SelectAliment(road().doc, road().ids, 3, &p);
    // The start point goes in as northing, then easting, the reverse of the x, y order in road(),
    // and must stay the road's first point.
    return LytrinhdauAliment(std::move(p), 2100000, 500000, 0).route;
}

// shapely's linemerge of the same lines, in milliseconds (best of three).
double shapelyMs()
{
    using namespace std::chrono_literals;
    const QString code = road().python + QStringLiteral(
        "import time\nfrom shapely.geometry import MultiLineString\nfrom shapely.ops import linemerge\n"
        "best=1e9\nfor k in range(3):\n  t=time.perf_counter(); m=linemerge(MultiLineString(L)); best=min(best,time.perf_counter()-t)\n"
        "print(best*1000)\n");
    // the script is too long for one argument: it goes through a file
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("merge.py"));
    QFile f(file);
    // Zero stands for "no figure" here and for a failed script below; the caller then reports a
    // ratio of 0.
    if (!f.open(QIODevice::WriteOnly))
        return 0;
    f.write(code.toUtf8());
    // Closing flushes the text to disk before Python opens the script.
    f.close();
    const auto r = platform::runProgram(QStringLiteral("/usr/bin/python3"), {file}, {}, 120s);
    return r.exitCode == 0 ? QString::fromLatin1(r.standardOutput).trimmed().toDouble() : 0;
}

void BM_PickChainBuild10k(benchmark::State& state)
{
    size_t n = 0;
    QElapsedTimer t;
    double ms = 0;
    for (auto _ : state) {
        t.start();
        const AlineList r = builtRoute();
        // Overwritten on each pass, so the ratio below uses the last pass only.
        ms = t.nsecsElapsed() / 1e6;
        n = r.size();
        benchmark::DoNotOptimize(r.data());
    }
    // Called after the loop, so the Python run is not counted in the benchmark's time.
    const double shapely = shapelyMs();
    state.counters["elements"] = double(n);
    state.counters["shapely_linemerge_ms"] = shapely;
    state.counters["ratio_to_shapely"] = shapely > 0 ? ms / shapely : 0;
}
BENCHMARK(BM_PickChainBuild10k)->Unit(benchmark::kMillisecond);

void BM_Stakes5000(benchmark::State& state)
{
    const AlineList r = builtRoute();
    size_t n = 0;
    for (auto _ : state) {
        const StakeList s = TinhtoadochitietDTM(r, {50, 50, 70, 20, false});
        n = s.size();
        benchmark::DoNotOptimize(s.data());
    }
    state.counters["stakes"] = double(n);
}
BENCHMARK(BM_Stakes5000)->Unit(benchmark::kMillisecond);

void BM_NamesLabelsTicks(benchmark::State& state)
{
    const AlineList r = builtRoute();
    StakeList s = TinhtoadochitietDTM(r, {50, 50, 70, 20, false});
    RouteSettings settings;
    settings.SetInFValue();
    for (auto _ : state) {
        // A new document for each pass keeps the drawing from piling up; making and destroying it
        // is part of the time.
        platform::cad::CadDocument doc;
        Ganten(s, true);
        Raitencoc(doc, s, settings, kSupport);
        Railytrinh(doc, s, settings, 2, kSupport);
        benchmark::DoNotOptimize(doc.CountEntities());
    }
    state.counters["stakes"] = double(s.size());
}
BENCHMARK(BM_NamesLabelsTicks)->Unit(benchmark::kMillisecond);

void BM_AlineWriteRead(benchmark::State& state)
{
    const AlineList r = builtRoute();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("road.Aline"));
    for (auto _ : state) {
        // Each pass overwrites the one file and reads it into an empty list, so the figure is for
        // the round trip.
        SaveAline(r, path);
        AlineList back;
        LoadAline(path, &back);
        benchmark::DoNotOptimize(back.data());
    }
    state.counters["elements"] = double(r.size());
}
BENCHMARK(BM_AlineWriteRead)->Unit(benchmark::kMillisecond);

} // namespace
