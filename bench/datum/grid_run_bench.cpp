// Speed of a same-system run (BL -> XY, packed angles, marked-text cells
// among them) over 10^5 rows: on plain rows and on the page's grid model,
// which the conversion page reads and writes directly.

#include "datum/engines.h"
#include "platform/grid/grid_model.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace datum;

namespace {

// Both benchmarks fill a table of their own with the same cells through the TCellTable interface
// and pass it to one shared timed loop, so their times differ only by the storage behind that
// interface.
constexpr int kRows = 100000;

QStringList headerRow()
{
    QStringList h{"TT", kHeaderName};
    h << kindHeaders(kKindBL, kSourcePacked) << kHeaderName << kindHeaders(kKindXY, kSourcePacked) << kHeaderNote;
    return h;
}

void fill(TCellTable& t)
{
    // The fixed seed gives both tables the same points, and repeated runs the same input.
    std::mt19937_64 rng(20261216);
    std::uniform_int_distribution<int> minutes(0, 59), centiSeconds(0, 5999);
    t.setCell(1, 0, "old");
    const QStringList h = headerRow();
    for (int c = 0; c < h.size(); ++c)
        t.setCell(c, 1, h[c]);
    // Rows 0 and 1 hold the headings, so point k sits in row k + 1.
    for (int r = 2; r < kRows + 2; ++r) {
        // Packed as ddmmss.ss: minutes 34 and 5678 hundredths give 200000 + 3400 + 56.78 =
        // 203456.78, that is 20°34'56.78"; the draws stop at 59 and 5999, so neither part carries
        // into the next.
        const double B = 200000 + minutes(rng) * 100 + centiSeconds(rng) / 100.0;
        const double L = 1050000 + minutes(rng) * 100 + centiSeconds(rng) / 100.0;
        t.setCell(0, r, QString::number(r - 1));
        t.setCell(1, r, QStringLiteral("P%1").arg(r - 1));
        t.setCell(2, r, QString::number(B, 'f', 2));
        // Every tenth longitude typed as marked text.
        t.setCell(3, r, r % 10 ? QString::number(L, 'f', 2) : QStringLiteral("105˚%1'30.25\"").arg(r % 60));
    }
}

TEngineContext context()
{
    TConversionControls c;
    c.CBoxKieuTDcu = kKindBL;
    c.CBoxKieuTDmoi = kKindXY;
    c.RGroupMuichieuCu = c.RGroupMuichieuMoi = 0;
    TEngineContext ctx;
    ctx.code = GetMatinh(c, ctx.settings);
    return ctx;
}

void run(benchmark::State& state, TCellTable& table)
{
    TEngineContext ctx = context();
    for (auto _ : state) {
        // Marks and run state start fresh in each pass, while the table and context are set up
        // once, outside the timing.
        TCellMarks marks;
        TRunState r;
        benchmark::DoNotOptimize(TinhChuyenCungHe(table, ctx, marks, r));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}

void BM_SameSystemRunOnRows(benchmark::State& state)
{
    TPointTable rows;
    fill(rows);
    run(state, rows);
}
BENCHMARK(BM_SameSystemRunOnRows)->Unit(benchmark::kMillisecond);

void BM_SameSystemRunOnGridModel(benchmark::State& state)
{
    // Two rows beyond kRows make room for the headings that fill() writes.
    platform::GridModel grid(10, kRows + 2);
    TGridTable table(grid);
    fill(table);
    run(state, table);
}
BENCHMARK(BM_SameSystemRunOnGridModel)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
