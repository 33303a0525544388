// Levelling tables of 10^4 rows: a detail run (loops of two set-ups with six
// side shots, the ".cdo" and ".ktr" written) and a general run (sections of
// two set-ups between benchmarks, some measured back again, the ".dc" and
// ".khc" written), and the fixed-width table read and saved.
#include "profile/editor/levelling.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace profile;
using platform::GridModel;

namespace {

constexpr int kRows = 10000;

void put(GridModel& g, int r, const QStringList& cells)
{
    for (int c = 0; c < cells.size(); ++c)
        g.setCell(c + 1, r, cells[c]);
}

// name, back, side, fore, height; a loop of 10 rows from benchmark to benchmark.
void detailTable(GridModel& g)
{
    g.setColumnCount(7);
    g.setRowCount(kRows + 1);
    ShowDCCT(g);
    double h = 10;
    int loop = 0;
    for (int r = 1; r + 9 <= kRows; r += 10, ++loop) {
        const QString a = QStringLiteral("M%1").arg(loop), b = QStringLiteral("M%1").arg(loop + 1);
        put(g, r, {a, "1500", "", "", QString::number(h, 'f', 3)});
        for (int p = 1; p <= 3; ++p)
            put(g, r + p, {QStringLiteral("P%1_%2").arg(loop).arg(p), "", QString::number(1200 + 10 * p)});
        put(g, r + 4, {"", "1400", "", "1300"});
        for (int p = 4; p <= 6; ++p)
            put(g, r + 1 + p, {QStringLiteral("P%1_%2").arg(loop).arg(p), "", QString::number(900 + 10 * p)});
        h += 0.5;
        put(g, r + 8, {b, "", "", "1100", QString::number(h + 0.002, 'f', 3)});
        put(g, r + 9, {b, "1500"}); // the next loop starts here
    }
}

// name, back, fore, known height; sections of three rows, benchmarks every
// fourth point, every tenth section measured back.
void generalTable(GridModel& g)
{
    g.setColumnCount(8);
    g.setRowCount(kRows + 1);
    ShowDCTQ(g);
    int point = 0;
    for (int r = 1; r + 3 <= kRows; r += 4, ++point) {
        const bool back = point % 10 == 9;
        const int from = point, to = back ? point - 1 : point + 1;
        const QString a = QStringLiteral("D%1").arg(from), b = QStringLiteral("D%1").arg(to);
        const QString ha = from % 4 == 0 ? QString::number(100 + 0.7 * from, 'f', 3) : QString();
        const QString hb = to % 4 == 0 ? QString::number(100 + 0.7 * to, 'f', 3) : QString();
        put(g, r, {a, "1500", "", ha});
        put(g, r + 1, {"", "1400", "1300"});
        put(g, r + 2, {b, "", back ? "2300" : "900", hb});
    }
}

struct Tables {
    QTemporaryDir dir;
    GridModel detail{7, 2}, general{8, 2};
    Tables()
    {
        detailTable(detail);
        generalTable(general);
        SaveFileDCCT(detail, dir.filePath(QStringLiteral("detail.prn")));
    }
};

Tables& tables()
{
    static Tables t;
    return t;
}

void BM_DetailRun(benchmark::State& state)
{
    Tables& t = tables();
    LevellingHooks none;
    for (auto _ : state)
        TinhDCCT(t.detail, t.dir.filePath(QStringLiteral("detail.prn")), none);
}

void BM_GeneralRun(benchmark::State& state)
{
    Tables& t = tables();
    LevellingHooks none;
    for (auto _ : state)
        TinhDCTQ(t.general, t.dir.filePath(QStringLiteral("general.prn")), none);
}

void BM_ReadDetailTable(benchmark::State& state)
{
    Tables& t = tables();
    for (auto _ : state) {
        GridModel g(7, 2);
        LoadFileDCCT(g, t.dir.filePath(QStringLiteral("detail.prn")));
        benchmark::DoNotOptimize(g.rowCount());
    }
}

void BM_SaveDetailTable(benchmark::State& state)
{
    Tables& t = tables();
    for (auto _ : state)
        SaveFileDCCT(t.detail, t.dir.filePath(QStringLiteral("saved.prn")));
}

} // namespace

BENCHMARK(BM_DetailRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneralRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDetailTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDetailTable)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    tables(); // the tables are made before any timing
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
