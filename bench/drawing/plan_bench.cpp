// The plan tools on large drawings: a kind conversion of 10^5 point blocks,
// and a double slope between two road edges of 10^4 vertices, beside
// shapely finding the same crossings.

#include "drawing/plan_crossings.h"
#include "drawing/point_editing.h"
#include "drawing/point_export.h"

#include "platform/cad/document.h"
#include "platform/core/shell_ops.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

// Used both to fill the drawing and to count items processed, so the reported rate stays in points
// per second if this is changed.
constexpr int kPoints = 100000;
constexpr int kVertices = 10000;
const QString kSupport = QString(BRELKO_SOURCE_DIR) + "/resources/Support";

// Converting changes the drawing, so each iteration builds and fills a document of its own with
// the timer paused. The timed part is the ConvertPointKind call alone; the scope is also collected
// beforehand.
void BM_ConvertPointKind(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<platform::cad::CadDocument>();
        doc->AddBlockFile(kSupport + QStringLiteral("/POINT.dxf"));
        // Points lie on a grid 400 wide with a step of 2.5. For i = 401 the remainder and the
        // quotient are both 1, giving 2345002.5 and 545002.5. Heights cycle through 97 values from
        // 10 to 11.248.
        for (int i = 0; i < kPoints; ++i)
            drawing::InsertSurveyPointBlock(*doc, QStringLiteral("POINT"), 2345000 + (i % 400) * 2.5,
                                            545000 + (i / 400) * 2.5, 10 + (i % 97) * 0.013, 1, 0,
                                            QString::number(i + 1), QStringLiteral("cột điện"), 2);
        drawing::PlanPointOptions o;
        o.supportFolder = kSupport;
        o.blockFile = QStringLiteral("pointx.dwg");
        o.layer = QStringLiteral("DiemBD1");
        const auto scope = drawing::AllEntities(*doc);
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            drawing::ConvertPointKind(*doc, scope, drawing::PointKind::Point, drawing::PointKind::Pointx, o).changed);
        state.PauseTiming();
        // Freed while the timer is paused, so tearing down 10^5 blocks is not counted. The timer
        // must run again before the iteration ends, because the next PauseTiming expects a running
        // timer.
        doc.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_ConvertPointKind)->Unit(benchmark::kMillisecond)->Iterations(3);

// Vertices are 3 apart in x, and y swings by at most 3 about the offset. With offsets 0 and 8 the
// two edges stay within -3..3 and 5..11, so they never meet, whatever the wave.
std::vector<drawing::PlanPoint> edge(double offset, double wave)
{
    std::vector<drawing::PlanPoint> v;
    for (int i = 0; i < kVertices; ++i)
        v.push_back({3.0 * i, offset + 3 * std::sin(i * wave)});
    return v;
}

void BM_DoubleSlopeBetweenPolylines(benchmark::State& state)
{
    const auto a = edge(0, 0.01), b = edge(8, 0.013);
    for (auto _ : state) {
        // A new document per iteration keeps the results of one run out of the next. Its
        // construction and destruction fall inside the measured time.
        platform::cad::CadDocument doc;
        benchmark::DoNotOptimize(drawing::DoubleSlopeBetweenPolylines(doc, a, b, drawing::DoubleSlopeSettings{}));
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_DoubleSlopeBetweenPolylines)->Unit(benchmark::kMillisecond)->Iterations(3);

// Only the crossings, as shapely is timed on them.
void BM_CrossingsOnly(benchmark::State& state)
{
    const auto a = edge(0, 0.01), b = edge(8, 0.013);
    for (auto _ : state) {
        // Built inside the loop, so the cost of preparing edge b is part of the time, together
        // with the queries.
        const drawing::PolylineCrossings crossings(b);
        int found = 0;
        for (size_t k = 0; k + 1 < a.size(); ++k) {
            const double len = std::hypot(a[k + 1].x - a[k].x, a[k + 1].y - a[k].y);
            // Dividing by len is sound here because consecutive vertices differ by 3 in x, so len
            // is at least 3.
            const double ux = (a[k + 1].x - a[k].x) / len, uy = (a[k + 1].y - a[k].y) / len;
            // Stations are 2 apart along the segment. These segments are barely longer than 3, so
            // int(len) is 3 and i takes the single value 2: one query per segment, 9999 in all.
            for (int i = 2; i <= int(len); i += 2) {
                const drawing::PlanPoint q{a[k].x + i * ux, a[k].y + i * uy};
                drawing::PlanPoint hit;
                // The second point is one unit from q along the left normal (-uy, ux). Edge a runs
                // towards growing x, so this points up, to the side where b lies.
                found += crossings.nearest(q, {q.x - uy, q.y + ux}, &hit);
            }
        }
        benchmark::DoNotOptimize(found);
        state.counters["crossings"] = found;
    }
}
BENCHMARK(BM_CrossingsOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ShapelyCrossings(benchmark::State& state)
{
    using namespace std::chrono_literals;
    for (auto _ : state) {
        // The script prints two numbers separated by a space: its own time in seconds, then its
        // crossing count. Taking the time from there leaves the start of Python out of the result.
        const auto r = platform::runProgram(
            QStringLiteral("/usr/bin/python3"),
            {QString(BRELKO_SOURCE_DIR) + "/bench/drawing/shapely_crossings.py", QString::number(kVertices)}, {},
            600s);
        const QStringList out = QString::fromUtf8(r.standardOutput).split(QLatin1Char(' '));
        state.SetIterationTime(out.value(0).toDouble());
        state.counters["crossings"] = out.value(1).toDouble();
    }
}
// UseManualTime makes the library use the value given to SetIterationTime instead of its own
// clock. The fixed iteration count limits this to two runs of the script.
BENCHMARK(BM_ShapelyCrossings)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
