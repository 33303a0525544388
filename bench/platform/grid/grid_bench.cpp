// The grid model with a million rows: filling, selection statistics over a
// whole column, and inserting a row at the top.

#include "platform/grid/grid_model.h"

#include <benchmark/benchmark.h>

namespace {

void fill(platform::GridModel& g, int rows)
{
    // One row more than asked for, because the data goes into rows 1 to rows and row 0 is left
    // untouched.
    g.setRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r)
        g.setRowCells(r, {QString::number(r), QStringLiteral("P%1").arg(r), QStringLiteral("2345678.123"),
                          QStringLiteral("567890.456"), QStringLiteral("12.5")});
}

void BM_FillMillionRows(benchmark::State& state)
{
    for (auto _ : state) {
        platform::GridModel g(6, 1);
        fill(g, 1000000);
        benchmark::DoNotOptimize(g.rowCount());
    }
}
BENCHMARK(BM_FillMillionRows)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SelectionStatsMillionRows(benchmark::State& state)
{
    platform::GridModel g(6, 1);
    fill(g, 1000000);
    // Columns 2 to 4 over rows 1 to 1000000, which is the 3 x 1000000 cells counted as items
    // below.
    g.setSelection({2, 1, 4, g.rowCount() - 1});
    for (auto _ : state)
        benchmark::DoNotOptimize(g.selectionStats().sum);
    state.SetItemsProcessed(state.iterations() * 3000000);
}
BENCHMARK(BM_SelectionStatsMillionRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InsertRowAtTopUndoable(benchmark::State& state)
{
    platform::GridModel g(6, 1);
    fill(g, 1000000);
    for (auto _ : state) {
        {
            // The inner braces end the undo group before undo is called. The undo is timed with
            // the insertion, and it takes the row out again so that the grid does not grow from
            // one pass to the next.
            platform::GridModel::UndoGroup step(g);
            g.insertRows(1, 1);
        }
        g.undo();
    }
}
BENCHMARK(BM_InsertRowAtTopUndoable)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
