// A grid of 10^5 rows on screen: filling the model under its view, the
// status read-out of a whole selected column (what every click computes),
// the angle sum over an angle column, and a row appended by the Down key.

#include "shell/core/grid_edits.h"

#include "platform/grid/ui/grid_view.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

// The benches fill a GridView's model with identical text rows, then time either the filling
// itself or one operation on the full grid. The two read-out benches select their cells before the
// loop and repeat only selectionReadout, whose flag switches from plain numbers to angles. main()
// sets up an offscreen QApplication first, since the views need one.
constexpr int kRows = 100000;

void fill(platform::GridModel& g)
{
    // One row more than kRows, because row 0 holds the headings and data runs from 1 to kRows.
    g.setRowCount(kRows + 1);
    g.setRowCells(0, {QStringLiteral("TT"), QStringLiteral("Tên điểm"), QStringLiteral("Góc bằng"), QStringLiteral("X"),
                      QStringLiteral("Y")});
    for (int r = 1; r <= kRows; ++r)
        g.setRowCells(r, {QString::number(r), QStringLiteral("P%1").arg(r), QStringLiteral("1203015"),
                          QStringLiteral("2345678.123"), QStringLiteral("567890.456")});
}

void BM_FillUnderTheView(benchmark::State& state)
{
    for (auto _ : state) {
        // Built inside the loop, so each pass fills an empty grid; the view's construction and
        // destruction are timed with it.
        platform::GridView view(5, 1);
        fill(view.grid());
        benchmark::DoNotOptimize(view.tableModel()->rowCount());
    }
}
BENCHMARK(BM_FillUnderTheView)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadoutOfASelectedColumn(benchmark::State& state)
{
    platform::GridView view(5, 1);
    fill(view.grid());
    view.selectCells({3, 1, 4, kRows});
    for (auto _ : state)
        benchmark::DoNotOptimize(shell::selectionReadout(view.grid(), false).sumAvg);
    // Columns 3 and 4 are both selected, which makes 200000 cells a pass, hence the factor of 2.
    state.SetItemsProcessed(state.iterations() * 2 * kRows);
}
BENCHMARK(BM_ReadoutOfASelectedColumn)->Unit(benchmark::kMillisecond);

void BM_AngleSumOfASelectedColumn(benchmark::State& state)
{
    platform::GridView view(5, 1);
    fill(view.grid());
    view.selectCells({2, 1, 2, kRows});
    for (auto _ : state)
        benchmark::DoNotOptimize(shell::selectionReadout(view.grid(), true).sumAvg);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_AngleSumOfASelectedColumn)->Unit(benchmark::kMillisecond);

void BM_DownOnTheLastRow(benchmark::State& state)
{
    platform::GridView view(5, 1);
    fill(view.grid());
    for (auto _ : state) {
        // The last row is looked up again on each pass because the grid is kept and grows as rows
        // are appended. The fixed count of 200 iterations bounds that growth.
        view.grid().setCurrentCell(1, view.grid().rowCount() - 1);
        shell::AppendGridRow(view.grid(), false);
    }
}
BENCHMARK(BM_DownOnTheLastRow)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which reads the variable when it picks its platform plugin;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
